/*
 * Takes one visit from the run's page to the order form and back, with the real launcher and both
 * pages on one navigator. The form receives the stop's client and route, and the value it is
 * popped with comes back to the run as that visit's status. Loading and recording are waited for,
 * because their results are not there as soon as the click or the pop returns.
 */
#include "app/NavigatorOrderFormLauncher.h"

#include "app/Navigator.h"
#include "modules/order/screens/OrderFormPage.h"
#include "modules/route/controllers/ExecuteRouteController.h"
#include "modules/route/screens/ExecuteRoutePage.h"
#include "modules/route/widgets/BotoesAcaoWidget.h"
#include "platform/RecordingUrlOpener.h"

#include "support/route/RotaSeed.h"
#include "support/route/ScriptedExecuteRouteDialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

TEST(NavigatorOrderFormLauncherTest, RouteStopOpensTheRealOrderFormAndHearsHowItClosed) {
    RotaSeed seed;
    ManualClock clock(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    QStackedWidget stack;
    stack.resize(480, 860);
    stack.show();
    Navigator navigator(&stack, nullptr);
    // A blank page holds the bottom of the stack, because the navigator never pops its first page
    // and the run's page must be popped at the end. With the form open the stack is three deep:
    // blank, run, form.
    navigator.push(new QWidget);
    const qint64 a = seed.cliente("Mercado A"), b = seed.cliente("Mercado B");
    const qint64 rota = seed.rota("Rota Centro", {a, b});
    RecordingUrlOpener opener;
    ScriptedExecuteRouteDialogs dialogs;
    NavigatorOrderFormLauncher launcher(navigator, *seed.state, seed.helper(), clock);
    auto *execucao = new ExecuteRoutePage(*seed.helper().getRota(rota), seed.helper(), *seed.state, clock,
                                          opener, launcher, &dialogs);
    navigator.push(execucao);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !execucao->controller().carregando(); }, 60000));

    execucao->findChild<BotoesAcaoWidget *>()->botao("pedidoButton")->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qobject_cast<OrderFormPage *>(navigator.currentPage()); }, 60000));
    auto *form = qobject_cast<OrderFormPage *>(navigator.currentPage());
    const OrderFormController::Argumentos &args = form->controller().argumentos();
    // The client is optional, so its presence is asserted before it is dereferenced on the next
    // line.
    ASSERT_TRUE(args.clienteInicial);
    EXPECT_EQ(args.clienteInicial->id, a);
    EXPECT_EQ(args.idRota, rota);
    EXPECT_FALSE(args.pedido);

    // The form's "Sem Pedido" closes it with that word: the visit is recorded without an order.
    navigator.pop(QStringLiteral("sem_pedido"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return execucao->controller().temStatus(a); }, 60000));
    EXPECT_EQ(execucao->controller().statusVisitas().value(a), StatusVisita::semPedido);
    EXPECT_EQ(navigator.currentPage(), execucao);

    navigator.pop();
    // The run's page saves the run as it goes: let it go now, so that its save is waited for
    // below and cannot still be writing while the process ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Handling events can start further work on the pool, and that work can post events again, so
    // the waits and the event handling are repeated for four rounds.
    for (int i = 0; i < 4; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        ExecuteRouteController::aguardarGravacoes();
        QCoreApplication::processEvents();
    }
}

} // namespace
