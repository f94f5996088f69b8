// Opens the screen that orders payment forms and conditions over a large synchronised set:
// N form rows and N condition rows spread over 5 branches (N / 5 distinct items, each on every
// branch), and drops rows.
//
// Usage: OrdemFormasCondicoesBench [N] [drops]   (defaults 2000 and 20)
// Prints the time of the two reads alone, the time until a screen is ready (built, read, merged,
// painted; a first screen is opened before, so that Qt's one-time start costs are not counted),
// and the mean time of one drop (move, repaint, save of the whole order) and of its save alone.

#include "database/DatabaseHelper.h"
#include "screens/ConfigOrdemFormasCondicoesPagamentoPage.h"
#include "widgets/ReorderableList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kBranches = 5;

void fill(Database &db, int rows) {
    const int distinct = rows / kBranches;
    const QString criacao = QStringLiteral("2024-03-05T14:07:09.120");
    db.transaction([&] {
        for (int i = 0; i < distinct; ++i) {
            for (int filial = 1; filial <= kBranches; ++filial) {
                QVariantMap values = {{QStringLiteral("codigo"), QString::number(i)},
                                      {QStringLiteral("cod_filial"), filial},
                                      {QStringLiteral("descricao"), QStringLiteral("Item %1").arg(i)},
                                      {QStringLiteral("ordem_exibicao"), i},
                                      {QStringLiteral("data_criacao"), criacao},
                                      {QStringLiteral("sincronizado"), 1}};
                QVariantMap forma = values;
                forma.insert(QStringLiteral("id_forma"), i * 10 + filial);
                db.insertRow(QStringLiteral("formas_pagamento"), forma);
                values.insert(QStringLiteral("id_condicao"), i * 10 + filial);
                values.insert(QStringLiteral("parcelas"), 1 + i % 4);
                db.insertRow(QStringLiteral("condicoes_pagamento"), values);
            }
        }
    });
}

void drop(ReorderableList *list, int from, int gap) {
    QWidget *viewport = list->viewport();
    const QPoint start = list->handleRect(from).center();
    const QPoint end(start.x(), gap * ReorderableList::kRowHeight);
    for (const auto &[type, pos, buttons] :
         {std::tuple{QEvent::MouseButtonPress, start, Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseMove, end, Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseButtonRelease, end, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int drops = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    DatabaseHelper &helper = DatabaseHelper::instance();
    fill(*helper.database(), rows);

    QElapsedTimer timer;
    timer.start();
    helper.getAllFormasPagamento();
    helper.getAllCondicoesPagamento();
    const double readMs = timer.nsecsElapsed() / 1e6;

    {
        ConfigOrdemFormasCondicoesPagamentoPage warmUp(helper);
        warmUp.resize(720, 900);
        warmUp.show();
        while (warmUp.isLoading())
            QApplication::processEvents();
        QApplication::processEvents();
    }

    QElapsedTimer ready;
    ready.start();
    ConfigOrdemFormasCondicoesPagamentoPage page(helper);
    page.resize(720, 900);
    page.show();
    while (page.isLoading())
        QApplication::processEvents();
    QApplication::processEvents(); // the paint of the loaded lists
    const double readyMs = ready.nsecsElapsed() / 1e6;

    auto *formas = page.findChild<ReorderableList *>(QStringLiteral("formasList"));
    timer.restart();
    for (int i = 0; i < drops; ++i) {
        drop(formas, 0, 2);
        QApplication::processEvents(); // repaint
    }
    const double dropMs = drops > 0 ? timer.nsecsElapsed() / 1e6 / drops : 0;

    timer.restart();
    for (int i = 0; i < drops; ++i)
        drop(formas, 0, 2);
    const double dropOnlyMs = drops > 0 ? timer.nsecsElapsed() / 1e6 / drops : 0;
    QApplication::processEvents();
    timer.restart();
    for (int i = 0; i < drops; ++i) {
        page.update();
        QApplication::processEvents();
    }
    const double paintMs = drops > 0 ? timer.nsecsElapsed() / 1e6 / drops : 0;
    std::printf("drop without paint %.2f, full repaint %.2f\n", dropOnlyMs, paintMs);

    QList<qint64> ids;
    for (const FormaPagamento &f : page.formas())
        ids << *f.id;
    timer.restart();
    for (int i = 0; i < drops; ++i) {
        ids.swapItemsAt(0, 1); // unchanged rows would cost SQLite no write at all
        helper.updateFormasPagamentoOrdem(ids);
    }
    const double saveMs = drops > 0 ? timer.nsecsElapsed() / 1e6 / drops : 0;

    std::printf("shown forms %lld, conditions %lld (of %d rows each)\n", qlonglong(page.formas().size()),
                qlonglong(page.condicoes().size()), rows);
    std::printf("both reads: %.1f ms\nready: %.1f ms\none drop with save: %.2f ms\nsave alone: %.2f ms\n",
                readMs, readyMs, dropMs, saveMs);
    return 0;
}
