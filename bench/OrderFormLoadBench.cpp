// Loads the order form's state over a store with 10,000 linked clients, each with its
// authorised payment forms, conditions and price tables. Two set-ups: with master payment forms
// (the usual case), and without them, where the load builds the forms from the authorisations
// of every client.
//
// Usage: OrderFormLoadBench [loads]   (default 20; 0 times the set-up alone)
// Prints the mean time of one load for each set-up, and of reading the store's clients alone.

#include "database/DatabaseHelper.h"
#include "modules/order/OrderFormController.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Every per-client figure scales with this: nine rows a client make 90,000 inserts, next to 81 for
// the store, price tables, forms and conditions.
constexpr int kClientes = 10000;
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

// Returns the row id of the one store, which the transaction's lambda sets through its reference
// capture. Expects an empty database, since the client rows refer to price tables by the ids a
// first fill gives them.
qint64 fill(Database &db) {
    qint64 loja = 0;
    // One transaction around all the inserts, as SQLite would otherwise commit each row by itself
    // and the set-up would take far longer.
    db.transaction([&] {
        loja = db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Loja Centro")},
                                                      {QStringLiteral("codigo"), QStringLiteral("2")},
                                                      {QStringLiteral("data_criacao"), kCriacao}});
        // No id is given here, so the links made below count on row ids 1 to 20 in insertion
        // order: "Tabela 0" is id 1.
        for (int t = 0; t < 20; ++t)
            db.insertRow(QStringLiteral("tabelas_preco"),
                         {{QStringLiteral("nome"), QStringLiteral("Tabela %1").arg(t)},
                          {QStringLiteral("data_criacao"), kCriacao}});
        // Every third form has a null branch (10 of the 30); the other 20 carry branch 2, the same
        // number as the store's code.
        for (int f = 0; f < 30; ++f) {
            db.insertRow(QStringLiteral("formas_pagamento"),
                         {{QStringLiteral("id_forma"), f + 1},
                          {QStringLiteral("descricao"), QStringLiteral("Forma %1").arg(f)},
                          {QStringLiteral("cod_filial"), f % 3 == 0 ? QVariant() : QVariant(2)},
                          {QStringLiteral("data_criacao"), kCriacao}});
            db.insertRow(QStringLiteral("condicoes_pagamento"),
                         {{QStringLiteral("id_condicao"), f + 1},
                          {QStringLiteral("descricao"), QStringLiteral("%1 dias").arg(f * 7)},
                          {QStringLiteral("parcelas"), 1 + f % 4},
                          {QStringLiteral("data_criacao"), kCriacao}});
        }
        for (int i = 0; i < kClientes; ++i) {
            // The number is padded to five digits, as in "Cliente 00042 Ltda", so text order and
            // numeric order agree.
            const qint64 cliente = db.insertRow(
                QStringLiteral("clientes"), {{QStringLiteral("razao_social"),
                                              QStringLiteral("Cliente %1 Ltda").arg(i, 5, 10, QChar(u'0'))},
                                             {QStringLiteral("data_criacao"), kCriacao}});
            db.insertRow(QStringLiteral("clientes_lojas"), {{QStringLiteral("id_cliente"), cliente},
                                                            {QStringLiteral("id_loja"), loja},
                                                            {QStringLiteral("data_vinculacao"), kCriacao}});
            for (int a = 0; a < 3; ++a) {
                // The offsets 0, 7 and 14 stay distinct modulo 30, so a client never gets the same
                // form twice. Client 25 gets ids 26, 3 and 10. The description uses id - 1 because
                // master form 26 is named "Forma 25"; conditions follow the same rule.
                const int id = 1 + (i + a * 7) % 30;
                db.insertRow(QStringLiteral("clientes_formas_pagamento"),
                             {{QStringLiteral("id_cliente"), cliente},
                              {QStringLiteral("id_forma"), id},
                              {QStringLiteral("desc_forma"), QStringLiteral("Forma %1").arg(id - 1)}});
                db.insertRow(
                    QStringLiteral("clientes_condicoes_pagamento"),
                    {{QStringLiteral("id_cliente"), cliente},
                     {QStringLiteral("id_condicao"), id},
                     {QStringLiteral("desc_condicao"), QStringLiteral("%1 dias").arg((id - 1) * 7)}});
            }
            db.insertRow(QStringLiteral("clientes_tabelas_preco"),
                         {{QStringLiteral("id_cliente"), cliente},
                          {QStringLiteral("id_tabela"), 1 + i % 20},
                          {QStringLiteral("desc_tabela"), QStringLiteral("Tabela %1").arg(i % 20)}});
        }
    });
    return loja;
}

// Builds a new controller for each load, so its construction and destruction are part of the mean
// and no state carries over from the load before. `clientes` receives the count of the last load
// and stays as it was when `loads` is 0.
double timeLoads(AppStateProvider &appState, DatabaseHelper &helper, int loads, qsizetype &clientes) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < loads; ++i) {
        OrderFormController controller({}, appState, helper, Clock::system());
        controller.carregarDados();
        clientes = controller.clientes().size();
    }
    return loads > 0 ? timer.nsecsElapsed() / 1e6 / loads : 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0, which runs the set-up and skips the loads.
    const int loads = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    QTemporaryDir dir;
    // Has to be set before the first call to DatabaseHelper::instance() below.
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    DatabaseHelper &helper = DatabaseHelper::instance();
    const qint64 loja = fill(*helper.database());
    InMemoryPreferenceStore preferences;
    AppStateProvider appState(preferences, helper, Clock::system());
    // timeLoads gets no store id, only appState, so the store must be chosen before the first
    // load.
    appState.setLoja(helper.getLoja(loja));

    qsizetype clientes = 0;
    QElapsedTimer leitura;
    leitura.start();
    for (int i = 0; i < loads; ++i)
        clientes = helper.getClientesByLoja(loja).size();
    const double soClientes = loads > 0 ? leitura.nsecsElapsed() / 1e6 / loads : 0;
    const double comFormas = timeLoads(appState, helper, loads, clientes);
    // Must follow the first timing, because nothing puts the master forms back. The conditions
    // keep their master rows.
    helper.database()->execute(QStringLiteral("DELETE FROM formas_pagamento"));
    const double semFormas = timeLoads(appState, helper, loads, clientes);
    if (loads > 0)
        std::printf("%lld clients: %.2f ms per load with master forms, %.2f ms building them from the "
                    "authorisations; reading the clients alone %.2f ms\n",
                    static_cast<long long>(clientes), comFormas, semFormas, soClientes);
    // Closes the database while `dir` still exists; its destructor removes the directory on
    // return.
    helper.closeAndReset();
    return 0;
}
