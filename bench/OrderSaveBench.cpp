// Saves an order of 200 items through the order form's state: the checks against the
// database, the row and the 200 items in one transaction. New orders each round, then the same
// stored order saved again (its items replaced).
//
// Usage: OrderSaveBench [rounds]   (default 20)
// Prints the mean time of one save of each kind.

#include "database/DatabaseHelper.h"
#include "modules/order/OrderFormController.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    Database &db = *helper.database();
    const QString criacao = QStringLiteral("2024-03-05T14:07:09.120");
    const qint64 loja =
        db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Loja")},
                                               {QStringLiteral("codigo"), QStringLiteral("2")},
                                               {QStringLiteral("data_criacao"), criacao}});
    const qint64 vendedor =
        db.insertRow(QStringLiteral("vendedores"), {{QStringLiteral("nome"), QStringLiteral("Ana")},
                                                    {QStringLiteral("id_pessoa"), 501},
                                                    {QStringLiteral("data_criacao"), criacao}});
    db.insertRow(QStringLiteral("usuarios"), {{QStringLiteral("nome"), QStringLiteral("Ana")},
                                              {QStringLiteral("usuario"), QStringLiteral("ana")},
                                              {QStringLiteral("senha_hash"), QStringLiteral("x")},
                                              {QStringLiteral("id_pessoa"), 501},
                                              {QStringLiteral("ativo"), 1},
                                              {QStringLiteral("data_criacao"), criacao}});
    const qint64 cliente = db.insertRow(QStringLiteral("clientes"),
                                        {{QStringLiteral("razao_social"), QStringLiteral("Mercado Central")},
                                         {QStringLiteral("data_criacao"), criacao}});
    db.insertRow(QStringLiteral("formas_pagamento"), {{QStringLiteral("id_forma"), 2},
                                                      {QStringLiteral("descricao"), QStringLiteral("Boleto")},
                                                      {QStringLiteral("data_criacao"), criacao}});
    db.insertRow(QStringLiteral("condicoes_pagamento"),
                 {{QStringLiteral("id_condicao"), 10},
                  {QStringLiteral("descricao"), QStringLiteral("30 dias")},
                  {QStringLiteral("parcelas"), 1},
                  {QStringLiteral("data_criacao"), criacao}});
    QList<PedidoItem> itens;
    for (int i = 0; i < 200; ++i) {
        const qint64 produto = db.insertRow(
            QStringLiteral("produtos"), {{QStringLiteral("descricao"), QStringLiteral("Produto %1").arg(i)},
                                         {QStringLiteral("preco"), 1.0 + i},
                                         {QStringLiteral("data_criacao"), criacao}});
        PedidoItem item;
        item.idProduto = produto;
        item.quantidade = 1 + i % 7;
        item.precoUnitario = 1.0 + i;
        item.descontoPercentual = i % 3 == 0 ? std::optional<double>(5) : std::nullopt;
        item.valorTotal = item.quantidade * item.precoUnitario;
        itens.append(item);
    }

    InMemoryPreferenceStore preferences;
    AppStateProvider appState(preferences, helper, Clock::system());
    appState.setUsuarioLogado(helper.getUsuarioByUsuario(QStringLiteral("ana")), false);
    appState.setLoja(helper.getLoja(loja));
    appState.setVendedor(helper.getVendedor(vendedor));

    QElapsedTimer timer;
    qint64 novos = 0;
    std::optional<qint64> ultimo;
    for (int r = 0; r < rounds; ++r) {
        OrderFormController c({.clienteInicial = helper.getCliente(cliente)}, appState, helper,
                              Clock::system());
        c.carregarDados();
        c.setItens(itens);
        timer.start();
        ultimo = c.salvarPedido();
        novos += timer.nsecsElapsed();
        if (!ultimo) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
    }
    qint64 armazenados = 0;
    for (int r = 0; r < rounds; ++r) {
        OrderFormController c({.pedido = helper.getPedido(*ultimo)}, appState, helper, Clock::system());
        c.carregarDados();
        timer.start();
        c.salvarPedido();
        armazenados += timer.nsecsElapsed();
    }
    if (rounds > 0)
        std::printf("200 items: %.2f ms per new order, %.2f ms per stored order saved again\n",
                    novos / 1e6 / rounds, armazenados / 1e6 / rounds);
    helper.closeAndReset();
    return 0;
}
