// Saves an order of 200 items through the order form's state: the checks against the
// database, the row and the 200 items in one transaction. New orders first; then, round by round
// side by side, a stored draft saved again (its items replaced) and an order the ERP holds, with
// what was sent of it recorded, saved again: as loaded, and with one quantity changed (the seller's
// change met with what is stored, value by value).
//
// Usage: OrderSaveBench [rounds]   (default 20)
// Prints the median time of one save of each kind.

#include "database/DatabaseHelper.h"
#include "modules/order/OrderFormController.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/sync/services/SyncPedidosLado.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Median in milliseconds of times given in nanoseconds. The vector is taken by value, so sorting
// leaves the caller's list in its order. An even count averages the two middle values: 1, 2, 4 and
// 9 million ns give (2 + 4) / 2 = 3 ms. An empty list gives 0.
double mediana(std::vector<qint64> tempos) {
    if (tempos.empty())
        return 0;
    std::sort(tempos.begin(), tempos.end());
    const size_t m = tempos.size() / 2;
    const double ns = tempos.size() % 2 ? double(tempos[m]) : (tempos[m - 1] + tempos[m]) / 2.0;
    return ns / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0: then just the one untimed order is saved and no times
    // are printed.
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    QTemporaryDir dir;
    // Set before DatabaseHelper is first asked for, so that the database is created in the
    // temporary directory.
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
    // The user carries the same id_pessoa as the seller above, 501, and is looked up again below
    // by its login "ana".
    db.insertRow(QStringLiteral("usuarios"), {{QStringLiteral("nome"), QStringLiteral("Ana")},
                                              {QStringLiteral("usuario"), QStringLiteral("ana")},
                                              {QStringLiteral("senha_hash"), QStringLiteral("x")},
                                              {QStringLiteral("id_pessoa"), 501},
                                              {QStringLiteral("ativo"), 1},
                                              {QStringLiteral("data_criacao"), criacao}});
    const qint64 cliente = db.insertRow(QStringLiteral("clientes"),
                                        {{QStringLiteral("razao_social"), QStringLiteral("Mercado Central")},
                                         {QStringLiteral("id_pessoa"), 7001},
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
    // Quantities cycle through 1 to 7 and every third item has a 5 percent discount, 67 of the
    // 200. Item 3, for instance, is 4 units at 4.00 with the discount, item 4 is 5 units at 5.00
    // without.
    for (int i = 0; i < 200; ++i) {
        const qint64 produto = db.insertRow(
            QStringLiteral("produtos"), {{QStringLiteral("descricao"), QStringLiteral("Produto %1").arg(i)},
                                         {QStringLiteral("preco"), 1.0 + i},
                                         {QStringLiteral("id_produto_hadrel"), 90000 + i},
                                         {QStringLiteral("data_criacao"), criacao}});
        PedidoItem item;
        item.idProduto = produto;
        item.quantidade = 1 + i % 7;
        item.precoUnitario = 1.0 + i;
        // No discount is an empty optional, not a discount of 0.
        item.descontoPercentual = i % 3 == 0 ? std::optional<double>(5) : std::nullopt;
        // The total is worked out last, from the quantity, price and discount already set on the
        // item.
        item.valorTotal =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(item));
        itens.append(item);
    }

    InMemoryPreferenceStore preferences;
    AppStateProvider appState(preferences, helper, Clock::system());
    appState.setUsuarioLogado(helper.getUsuarioByUsuario(QStringLiteral("ana")), false);
    appState.setLoja(helper.getLoja(loja));
    appState.setVendedor(helper.getVendedor(vendedor));

    QElapsedTimer timer;
    std::vector<qint64> novos;
    // Stays empty when there are no rounds; it is dereferenced only inside the round loop further
    // down, which then does not run either.
    std::optional<qint64> ultimo;
    std::optional<qint64> enviado;
    // One save more than the rounds: with 20 rounds, saves 0 to 19 are timed and the last of them
    // becomes the stored draft, while save 20 is left out of the times and becomes the order the
    // ERP holds. The two kinds thus work on different orders.
    for (int r = 0; r < rounds + 1; ++r) {
        // A new controller without an order each time, so that each save creates an order instead
        // of replacing the previous one.
        OrderFormController c({.clienteInicial = helper.getCliente(cliente)}, appState, helper,
                              Clock::system());
        c.carregarDados();
        c.setItens(itens);
        // Started only now, so that loading the form and setting the items stay out of the time.
        timer.start();
        const std::optional<qint64> id = c.salvarPedido();
        if (r < rounds)
            novos.push_back(timer.nsecsElapsed());
        if (!id) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        (r < rounds ? ultimo : enviado) = id;
    }
    // An order the ERP holds, with what was sent of it recorded as a run records it.
    {
        Pedido p = *helper.getPedido(*enviado);
        // The items are read back from the database rather than taken from the list above, so the
        // recorded content describes the rows as stored.
        const QList<PedidoItem> itensEnviados = helper.getPedidoItensByPedido(*enviado);
        p.status = QStringLiteral("sincronizado");
        p.sincronizado = true;
        p.idPedVendaHadrel = 880001;
        p.codPedVendaHadrel = QStringLiteral("880001");
        SyncPedidosRegistro::Consultas consultas(helper);
        // Built after the status and the ERP's ids are set on the order, and written together with
        // them by the update below.
        p.conteudoEnviado = SyncPedidosLado::doPedido(consultas, p, itensEnviados, std::nullopt).texto();
        helper.updatePedido(p);
    }
    // One save of each kind per round, side by side, so that what else the machine does weighs on
    // each kind alike.
    std::vector<qint64> armazenados;
    std::vector<qint64> enviadosIguais;
    std::vector<qint64> enviadosAlterados;
    // Loads the order afresh, lets mudar change the form, and times the save alone. The time is
    // appended even when the save fails; the false returned then ends the program.
    const auto salvar = [&](qint64 id, std::vector<qint64> &tempos,
                            const std::function<void(OrderFormController &)> &mudar) {
        OrderFormController c({.pedido = helper.getPedido(id)}, appState, helper, Clock::system());
        c.carregarDados();
        mudar(c);
        timer.start();
        const bool salvo = c.salvarPedido().has_value();
        tempos.push_back(timer.nsecsElapsed());
        return salvo;
    };
    for (int r = 0; r < rounds; ++r) {
        // The && stops at the first save that fails, so the later kinds are not tried in that
        // round.
        const bool salvos = salvar(*ultimo, armazenados, [](OrderFormController &) {}) &&
                            salvar(*enviado, enviadosIguais, [](OrderFormController &) {}) &&
                            salvar(*enviado, enviadosAlterados, [r](OrderFormController &c) {
                                QList<PedidoItem> alterados = c.itens();
                                // Alternates between 11 and 12, so the quantity differs from the
                                // one the round before saved; a fixed value would be a real change
                                // in the first round only. The item starts with quantity 1, which
                                // neither value equals.
                                alterados[0].quantidade = 11 + r % 2;
                                // The total depends on the quantity, so it is recalculated before
                                // the items go back to the form.
                                alterados[0].valorTotal = PedidoCalculosHelper::recalcularValorTotalItem(
                                    PedidoCalculosHelper::valoresDe(alterados[0]));
                                c.setItens(alterados);
                            });
        if (!salvos) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
    }
    // Without rounds the medians would be 0 and the ratios to the draft a division by zero.
    if (rounds > 0) {
        const double draft = mediana(armazenados);
        std::printf("200 items, median of %d: %.2f ms per new order, %.2f ms per stored draft saved again\n",
                    rounds, mediana(novos), draft);
        std::printf("sent order the ERP holds saved again: %.2f ms as loaded (%.2fx the draft), "
                    "%.2f ms with a quantity changed (%.2fx)\n",
                    mediana(enviadosIguais), mediana(enviadosIguais) / draft, mediana(enviadosAlterados),
                    mediana(enviadosAlterados) / draft);
    }
    // Closed before the temporary directory goes out of scope and deletes the database files.
    helper.closeAndReset();
    return 0;
}
