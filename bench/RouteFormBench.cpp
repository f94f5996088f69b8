// The route form's client search over the 5,000 clients of one store: each keystroke filters
// the clients, rebuilds the box's model and paints the visible rows. Twenty clients are in the
// route, so the route's own clients come first. Typing narrows the list letter by letter, then
// deleting widens it again.
//
// Usage: RouteFormBench [rounds]   (default 10; run with QT_QPA_PLATFORM=offscreen)
// Prints the mean and the slowest time of one keystroke.

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "modules/route/screens/RouteFormPage.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    const QDateTime criacao(QDate(2025, 1, 10), QTime(9, 0));
    Vendedor vendedor{.idPessoa = 501, .nome = QStringLiteral("Ana"), .dataCriacao = criacao};
    vendedor.id = helper.insertVendedor(vendedor);
    Loja loja{.nome = QStringLiteral("Centro"), .codigo = QStringLiteral("1"), .dataCriacao = criacao};
    loja.id = helper.insertLoja(loja);

    const QStringList palavras = {QStringLiteral("Mercado"),       QStringLiteral("Padaria"),
                                  QStringLiteral("Farmácia"),      QStringLiteral("Açougue"),
                                  QStringLiteral("Distribuidora"), QStringLiteral("Loja")};
    const std::shared_ptr<Database> db = helper.database();
    QList<qint64> naRota;
    db->transaction([&] {
        for (int i = 0; i < 5000; ++i) {
            const qint64 id = db->insertRow(
                QStringLiteral("clientes"),
                {{"razao_social", QStringLiteral("%1 %2 Ltda").arg(palavras[i % palavras.size()]).arg(i)},
                 {"nome_fantasia", QStringLiteral("Fantasia %1").arg(i * 7)},
                 {"cnpj", QStringLiteral("%1.%2.%3/0001-%4")
                              .arg(10 + i % 89)
                              .arg(100 + i % 899)
                              .arg(100 + (i * 13) % 899)
                              .arg(10 + i % 89)},
                 {"data_criacao", QStringLiteral("2025-01-10T09:00:00.000")}});
            db->insertRow(QStringLiteral("clientes_lojas"),
                          {{"id_cliente", id},
                           {"id_loja", *loja.id},
                           {"data_vinculacao", QStringLiteral("2025-01-10T09:00:00.000")},
                           {"ativo", 1}});
            if (i % 250 == 0)
                naRota << id;
        }
    });
    Rota rota{.nome = QStringLiteral("Rota Centro"),
              .idVendedor = *vendedor.id,
              .idLoja = *loja.id,
              .dataCriacao = criacao};
    rota.id = helper.insertRota(rota);
    int ordem = 0;
    for (const qint64 id : naRota)
        helper.insertRotaCliente(
            {.idRota = *rota.id, .idCliente = id, .ordem = ++ordem, .dataCriacao = criacao});

    InMemoryPreferenceStore preferences;
    ManualClock clock(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    AppStateProvider state(preferences, helper, clock);
    state.setUsuarioLogado(Usuario{.nome = QStringLiteral("Ana"),
                                   .usuario = QStringLiteral("ana"),
                                   .senhaHash = QStringLiteral("x"),
                                   .idPessoa = 501,
                                   .dataCriacao = criacao,
                                   .ativo = true},
                           true);
    state.setLoja(loja);
    state.setVendedor(vendedor);

    RouteFormPage page(helper.getRota(*rota.id), helper, state, clock);
    page.resize(480, 1100);
    page.show();
    QApplication::processEvents();
    auto *busca = page.findChild<QLineEdit *>(QStringLiteral("buscaEdit"));
    QListView *lista = page.clientesView();

    const QString termo = QStringLiteral("mercado 12");
    qint64 total = 0;
    qint64 pior = 0;
    int teclas = 0;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        for (int n = 1; n <= termo.size() * 2; ++n) {
            const int tamanho = n <= termo.size() ? n : termo.size() * 2 - n;
            timer.start();
            busca->setText(termo.left(tamanho));
            lista->viewport()->repaint();
            const qint64 ns = timer.nsecsElapsed();
            total += ns;
            pior = std::max(pior, ns);
            ++teclas;
        }
    }
    if (teclas > 0)
        std::printf("%d keystrokes over %d clients: %.2f ms mean, %.2f ms slowest\n", teclas, 5000,
                    total / 1e6 / teclas, pior / 1e6);
    helper.closeAndReset();
    return 0;
}
