/*
 * Gathers what a product card displays beyond the product itself and answers the card's questions
 * about it. carregar() does all the database reading, while the other methods work on values
 * already in memory.
 */
#include "modules/product/ProdutoCardDetalhes.h"

#include "database/DatabaseHelper.h"
#include "modules/product/ProductListController.h"

#include <QHash>
#include <QLocale>
#include <QSet>

// A product without an id gives empty details and no query. Database errors are not caught here
// and reach the caller.
ProdutoCardDetalhes ProdutoCardDetalhes::carregar(DatabaseHelper &database, const Produto &produto) {
    ProdutoCardDetalhes detalhes;
    if (!produto.id)
        return detalhes;
    const qint64 id = *produto.id;
    const QList<ProdutoTabelaPreco> linhas = database.getPrecosTabelaByProduto(id);
    const QList<TabelaPreco> tabelas = database.getAllTabelasPreco();
    detalhes.lojas = database.getAllLojas();
    detalhes.estoques = database.getEstoqueByProduto(id);
    detalhes.embalagens = database.getEmbalagensByProduto(id);
    detalhes.precosTabelas = montarPrecos(produto, linhas, tabelas);
    if (const std::optional<ProdutoFoto> foto = database.getProdutoFotoPadrao(id))
        detalhes.foto = foto->foto.value_or(QByteArray());
    return detalhes;
}

// Stored rows come first, in their own order, then the tables without a row, priced from the
// product's base price. With tables 1, 2 and 3 and a row for 2 alone, the result is 2, 1, 3.
QList<ProdutoCardDetalhes::Preco> ProdutoCardDetalhes::montarPrecos(const Produto &produto,
                                                                    const QList<ProdutoTabelaPreco> &linhas,
                                                                    const QList<TabelaPreco> &tabelas) {
    QHash<qint64, QString> nomes;
    for (const TabelaPreco &tabela : tabelas)
        if (tabela.id)
            nomes.insert(*tabela.id, tabela.nome);
    QList<Preco> precos;
    QSet<qint64> comLinha;
    for (const ProdutoTabelaPreco &linha : linhas) {
        comLinha.insert(linha.idTabelaPreco);
        const auto nome = nomes.constFind(linha.idTabelaPreco);
        precos.append(
            {nome != nomes.constEnd() ? *nome : QStringLiteral("Tabela %1").arg(linha.idTabelaPreco),
             linha.preco});
    }
    // Without a base price above zero nothing can be calculated, so only the stored rows are
    // listed.
    if (produto.preco && *produto.preco > 0) {
        for (const TabelaPreco &tabela : tabelas)
            if (!tabela.id || !comLinha.contains(*tabela.id))
                precos.append({tabela.nome, tabela.calcularPreco(*produto.preco)});
    }
    return precos;
}

// Returns 0 both for a store without a numeric code and for a branch without a stock record;
// callers cannot tell these from a real balance of 0.
double ProdutoCardDetalhes::estoqueDaLoja(const Loja &loja) const {
    const std::optional<qint64> filial = ProductListController::codFilial(loja);
    if (!filial)
        return 0;
    for (const ProdutoEstoque &estoque : estoques)
        if (estoque.codFilial == *filial)
            return estoque.saldoAtual;
    return 0;
}

bool ProdutoCardDetalhes::usarPrecoEstoqueInline(const Produto &produto) const {
    return produto.preco.has_value() && precosTabelas.isEmpty() && lojas.size() == 1;
}

// The shortest form drops needless zeros: 12.0 gives "12" and 0.5 gives "0.5".
QString ProdutoCardDetalhes::unidadesEmbalagem(double embalagem) {
    return QString::number(embalagem, 'f', QLocale::FloatingPointShortest);
}
