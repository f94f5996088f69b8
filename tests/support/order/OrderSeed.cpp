/*
 * Fills the local database with linked rows and keeps their ids in public fields for the tests.
 * The constructor writes the catalogue, prepararPedidos() adds what an order needs using the
 * catalogue's ids, and pedidoFinalizado() builds on both, so they must run in that order. Nearly
 * all inserts pass through row(), which supplies the creation date; the store and the order item
 * go through the database helper instead.
 */
#include "support/order/OrderSeed.h"

#include "utils/DateTimeCodec.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

OrderSeed::OrderSeed() {
    // The reset and the handle come before the first insert: row() works through db_, and rows
    // written earlier would not belong to a fresh set.
    helper().resetLocalDatabase();
    db_ = helper().database();
    cliente1 = cliente(QStringLiteral("Mercado Central Ltda"),
                       {{"nome_fantasia", "Mercado Central"}, {"cnpj", "12345678000190"}});
    tabela10 = row("tabelas_preco", {{"nome", "Tabela Varejo"}, {"tipo", "+"}, {"percentual", 10.0}});
    produtoUnidade =
        produto(QStringLiteral("Arroz Tipo 1 5kg"),
                {{"codigo", "A100"}, {"codigo_barras", "7891000100103"}, {"unidade", "UN"}, {"preco", 25.9}});
    fotoPadrao(produtoUnidade, pngSolido(QColor(0xC6, 0x28, 0x28)));
    produtoCaixa = produto(QString::fromUtf8("Óleo de Soja 900ml"), {{"codigo", "B200"},
                                                                     {"codigo_barras", "7891000200209"},
                                                                     {"unidade", "UN"},
                                                                     {"preco", 2.5},
                                                                     {"fracao_qtde", 12.0}});
    // The pack price is stored as given, not worked out: six units at 2.50 would come to 15.00,
    // not 30.00.
    embalagem6 = embalagem(produtoCaixa, 6, 30.0);
    // The explicit price agrees with the table's percentage: 2.50 plus 10 % is 2.75.
    precoTabela(produtoCaixa, tabela10, 2.75);
}

// The map is taken by value, so filling in the date leaves the caller's copy alone. A data_criacao
// given by the caller is kept, and the table is asked about the column only when none was given.
qint64 OrderSeed::row(const QString &table, QVariantMap values) {
    if (!values.contains("data_criacao") && db_->columnExists(table, "data_criacao"))
        values.insert("data_criacao", kCriacao);
    return db_->insertRow(table, values);
}

qint64 OrderSeed::produto(const QString &descricao, QVariantMap values) {
    // The argument wins over a "descricao" already in the map.
    values.insert("descricao", descricao);
    return row("produtos", values);
}

qint64 OrderSeed::cliente(const QString &razaoSocial, QVariantMap values) {
    // As with products, the argument replaces a "razao_social" in the map.
    values.insert("razao_social", razaoSocial);
    return row("clientes", values);
}

void OrderSeed::precoTabela(qint64 idProduto, qint64 idTabela, double preco) {
    row("produtos_tabelas_preco",
        {{"id_produto", idProduto}, {"id_tabela_preco", idTabela}, {"preco", preco}});
}

qint64 OrderSeed::embalagem(qint64 idProduto, double unidades, std::optional<double> precoPacote,
                            const QString &etiqueta) {
    QVariantMap values = {{"id_produto", idProduto}, {"embalagem", unidades}};
    // Without a price or a label the key is left out of the row altogether, so "no price" stays
    // distinct from a price of 0.
    if (precoPacote)
        values.insert("preco_pacote", *precoPacote);
    if (!etiqueta.isEmpty())
        values.insert("descricao_etiqueta", etiqueta);
    return row("produto_embalagens", values);
}

void OrderSeed::fotoPadrao(qint64 idProduto, const QByteArray &png) {
    row("produtos_fotos", {{"id_produto", idProduto}, {"foto", png}, {"padrao", 1}});
}

QByteArray OrderSeed::pngSolido(const QColor &color, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The link date is the fixed kCriacao, so it does not depend on when a test runs; the flag is
// stored as 1 or 0.
qint64 OrderSeed::vincular(qint64 idCliente, qint64 idLoja, bool ativo) {
    return row("clientes_lojas", {{"id_cliente", idCliente},
                                  {"id_loja", idLoja},
                                  {"data_vinculacao", kCriacao},
                                  {"ativo", ativo ? 1 : 0}});
}

// Uses cliente1 and tabela10 from the constructor. The ids it sets are 0 until it has run.
void OrderSeed::prepararPedidos() {
    loja = helper().insertLoja({.nome = "Loja Centro",
                                .codigo = QString("2"),
                                .cnpj = QString("11.222.333/0001-81"),
                                .dataCriacao = QDateTime(QDate(2024, 3, 5), QTime(14, 7))});
    // The seller and the user below share id_pessoa 501, which is what ties them together; the ids
    // kept in vendedor and usuario are those of their own rows.
    vendedor = row("vendedores", {{"nome", "Ana Souza"}, {"id_pessoa", kPessoaVendedor}, {"codigo", "501"}});
    usuario = row("usuarios", {{"nome", "Ana Souza"},
                               {"usuario", "ana"},
                               {"senha_hash", "x"},
                               {"id_pessoa", kPessoaVendedor},
                               {"ativo", 1}});
    cliente2 = cliente("Padaria Sol", {{"nome_fantasia", "Sol"}, {"cpf", "12345678901"}});
    vincular(cliente1, loja);
    vincular(cliente2, loja);
    formaDinheiro =
        row("formas_pagamento", {{"id_forma", 1}, {"descricao", "Dinheiro"}, {"ordem_exibicao", 0}});
    formaBoleto =
        row("formas_pagamento",
            {{"id_forma", 2}, {"descricao", QString::fromUtf8("Boleto Bancário")}, {"ordem_exibicao", 1}});
    condicao3060 = row("condicoes_pagamento",
                       {{"id_condicao", 10}, {"descricao", "30/60"}, {"parcelas", 2}, {"ordem_exibicao", 0}});
    condicaoVista = row("condicoes_pagamento", {{"id_condicao", 11},
                                                {"descricao", QString::fromUtf8("À Vista")},
                                                {"parcelas", 1},
                                                {"ordem_exibicao", 1}});
    // These links carry the id_forma and id_condicao values written above (2 and 10), not the ids
    // that row() returned. The table link does use the returned id, tabela10.
    row("clientes_formas_pagamento", {{"id_cliente", cliente2}, {"id_forma", 2}, {"desc_forma", "Boleto"}});
    row("clientes_condicoes_pagamento",
        {{"id_cliente", cliente2}, {"id_condicao", 10}, {"desc_condicao", "30/60"}});
    row("clientes_tabelas_preco",
        {{"id_cliente", cliente2}, {"id_tabela", tabela10}, {"desc_tabela", "Tabela Varejo"}});
}

// The order row goes in first because its item needs the new id. The totals are written by hand
// and must match the item: 2 x 25.90 = 51.80. Changing the quantity or the price means changing
// valor_total and subtotal too.
qint64 OrderSeed::pedidoFinalizado(const QString &codigo, const QDateTime &dataPedido) {
    const qint64 id = row("pedidos", {{"codigo", codigo},
                                      {"id_vendedor", vendedor},
                                      {"id_loja", loja},
                                      {"id_cliente", cliente1},
                                      {"cod_filial", 2},
                                      {"data_pedido", DateTimeCodec::toIso(dataPedido)},
                                      {"valor_total", 51.8},
                                      {"subtotal", 51.8},
                                      {"status", "finalizado"}});
    helper().insertPedidoItem({.idPedido = id,
                               .idProduto = produtoUnidade,
                               .quantidade = 2,
                               .precoUnitario = 25.9,
                               .valorTotal = 51.8});
    return id;
}
