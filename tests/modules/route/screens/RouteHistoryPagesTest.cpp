/*
 * Follows one route's runs from the history list to a run's details, on a seeded database with
 * today at 5 March 2025. The history page filters runs by date and hands the chosen one on through
 * verDetalhes; the details page built from it spreads visits and orders over three tabs and opens
 * an order through the launcher. Both pages load in the background, so a test shows a page, waits
 * until carregando is false, then calls assentar before it reads the loaded data. The second test
 * renders both pages and their dialogs in light and dark.
 */
#include "modules/route/controllers/RouteExecutionDetailsController.h"
#include "modules/route/controllers/RouteHistoryController.h"
#include "modules/route/screens/RouteExecutionDetailsPage.h"
#include "modules/route/screens/RouteHistoryPage.h"
#include "modules/route/widgets/FiltroDatasDialog.h"
#include "modules/route/widgets/RouteDialog.h"
#include "modules/route/widgets/RouteTitleBar.h"

#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "support/route/RotaSeed.h"
#include "support/route/ScriptedOrderFormLauncher.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

const QDate kHoje(2025, 3, 5);

// Takes the visible labels at any depth below w. isVisibleTo also looks at the parents up to w, so
// a label on a hidden tab is left out.
QStringList textos(const QWidget &w) {
    QStringList lista;
    for (const QLabel *l : w.findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(&w))
            lista << l->text();
    return lista;
}

class RouteHistoryPagesTest : public testing::Test {
protected:
    void SetUp() override { QApplication::setStyle(QStyleFactory::create("Fusion")); }
    // Background tasks may still use the database, which is destroyed with the fixture after this
    // method, so they are finished here first.
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    // A round waits for the worker threads and then delivers what they posted. A handler run that
    // way may start a new task, so one round can be too few; four is a fixed limit, not a test for
    // idleness.
    static void assentar() {
        for (int i = 0; i < 4; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    RotaSeed seed;
    ManualClock clock{QDateTime(kHoje, QTime(10, 0))};
    ScriptedOrderFormLauncher formulario;
};

TEST_F(RouteHistoryPagesTest, HistoryRowsFilterDialogAndDetails) {
    const qint64 a = seed.cliente("Mercearia Alfa", {{"nome_fantasia", "Alfa"}, {"cnpj", "12345678000190"}});
    const qint64 b = seed.cliente("Bazar Beta");
    const qint64 rota = seed.rota("Rota Norte", {a, b});
    const qint64 aberta = seed.execucao(rota, kHoje, 1, false);
    seed.execucao(rota, QDate(2025, 3, 1), 0, true);
    seed.status(aberta, a, "com_pedido");
    seed.status(aberta, b, "sem_pedido", QStringLiteral("Fechado"));
    const qint64 pedido =
        seed.pedido(a, rota, QDateTime(QDate(2025, 3, 5), QTime(9, 30)), 150.5, "finalizado");
    // A later draft of the same client and route, one day after the run: it belongs in the order
    // list but must not replace the order of 150.50 shown for the visit.
    seed.pedido(a, rota, QDateTime(QDate(2025, 3, 6), QTime(9, 30)), 20, "rascunho",
                {{"tipo", "bonificacao"}});

    RouteHistoryPage historico(seed.helper(), clock);
    historico.resize(480, 760);
    historico.show();
    EXPECT_EQ(historico.titleBar()->title(), "Histórico de Execuções");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !historico.controller().carregando(); }, 60000));
    assentar();
    const QStringList linhas = textos(historico);
    EXPECT_TRUE(linhas.contains("Em Rota"));
    EXPECT_TRUE(linhas.contains("Finalizada"));
    EXPECT_TRUE(linhas.contains("Data: 05/03/2025 00:00"));
    EXPECT_TRUE(historico.findChild<QLabel *>("circuloFinalizada"));
    EXPECT_TRUE(historico.findChild<QLabel *>("circuloEmRota"));

    // "Cancelar" after changing both dates changes nothing.
    ModalScript script;
    // The answer is queued before mostrarFiltros, because a modal dialog holds the caller until it
    // is closed.
    script.then<FiltroDatasDialog>([](FiltroDatasDialog *d) {
        EXPECT_EQ(d->findChild<QLabel *>("inicioLabel")->text(), "Data Inicial: Não definida");
        d->setInicio(QDate(2025, 3, 1));
        d->setFim(QDate(2025, 3, 2));
        EXPECT_EQ(d->findChild<QLabel *>("inicioLabel")->text(), "Data Inicial: 01/03/2025");
        d->findChild<QPushButton *>("cancelButton")->click();
    });
    historico.mostrarFiltros();
    EXPECT_FALSE(historico.controller().temFiltro());
    script.then<FiltroDatasDialog>([](FiltroDatasDialog *d) {
        d->setInicio(QDate(2025, 3, 1));
        d->findChild<QPushButton *>("aplicarButton")->click();
    });
    historico.mostrarFiltros();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !historico.controller().carregando(); }, 60000));
    assentar();
    // With no end date the chip names just the start; with both it shows the range, as the
    // rendering test expects.
    EXPECT_EQ(historico.findChild<QLabel *>("chipTexto")->text(), "A partir de 01/03/2025");

    std::optional<RotaExecucao> aberto;
    QObject::connect(&historico, &RouteHistoryPage::verDetalhes, [&](const RotaExecucao &e) { aberto = e; });
    // findChild returns the first match, here the button of the row on top: the run of 5 March
    // comes before that of 1 March.
    historico.findChild<QToolButton *>("verDetalhesButton")->click();
    ASSERT_TRUE(aberto);
    EXPECT_EQ(aberto->id, aberta);

    RouteExecutionDetailsPage detalhes(*aberto, seed.helper(), formulario);
    detalhes.resize(480, 860);
    detalhes.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detalhes.controller().carregando(); }, 60000));
    assentar();
    EXPECT_EQ(detalhes.titleBar()->title(), "Rota Norte");
    ASSERT_TRUE(detalhes.abas());
    EXPECT_EQ(detalhes.abas()->tabText(0), "Dashboard");
    // A visit without an order counts as attended too, so a with its order and b with its reason
    // make 2 of 2.
    EXPECT_EQ(detalhes.findChild<QLabel *>("progressoTexto")->text(), "2 de 2 clientes atendidos");
    EXPECT_EQ(detalhes.findChild<QLabel *>("clientePedido")->text(),
              "Pedido #" + QString::number(pedido) + " - R$ 150.50");
    // Labels on hidden tabs are found as well, so the current tab does not matter. The draft of 6
    // March comes before the order of 5 March: newest first.
    QStringList status;
    for (const QLabel *l : detalhes.findChildren<QLabel *>("pedidoStatus"))
        status << l->text();
    EXPECT_EQ(status, (QStringList{"RASCUNHO", "FINALIZADO"}));

    std::unique_ptr<RouteDialog> dialog(RouteExecutionDetailsPage::detalhesClienteDialog(
        *seed.helper().getCliente(b), StatusVisita::semPedido, QStringLiteral("Fechado"), std::nullopt,
        nullptr));
    EXPECT_TRUE(textos(*dialog).contains("Justificativa: Fechado"));

    detalhes.abas()->setCurrentIndex(2);
    // value(1) gives a null pointer when there are fewer than two cards, which the next check
    // catches. Index 1 is the finished order, as the newer draft is at 0.
    QWidget *card = detalhes.findChildren<QWidget *>("pedidoCard").value(1);
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(formulario.aberturas.size(), 1);
    EXPECT_EQ(formulario.aberturas[0].pedido->id, pedido);
    EXPECT_EQ(formulario.aberturas[0].clienteInicial->razaoSocial, "Mercearia Alfa");
    EXPECT_EQ(formulario.aberturas[0].idRota, rota);
    // An order opened from the details page carries no callback for after saving.
    EXPECT_FALSE(formulario.aberturas[0].onSaved);
}

TEST_F(RouteHistoryPagesTest, RendersInLightAndDark) {
    const qint64 a = seed.cliente("Mercearia Alfa", {{"nome_fantasia", "Alfa"}, {"cnpj", "12345678000190"}});
    const qint64 b = seed.cliente("Bazar Beta");
    // Casa Gama gets no visit status, so the progress reads 2 of 3.
    const qint64 c = seed.cliente("Casa Gama");
    const qint64 rota = seed.rota("Rota Norte", {a, b, c});
    const qint64 e = seed.execucao(rota, kHoje, 1, false);
    seed.execucao(rota, QDate(2025, 3, 1), 0, true);
    seed.status(e, a, "com_pedido");
    seed.status(e, b, "sem_pedido", QStringLiteral("Fechado"));
    const qint64 p = seed.pedido(a, rota, QDateTime(kHoje, QTime(9, 30)), 150.5, "finalizado");

    RouteHistoryPage historico(seed.helper(), clock);
    historico.resize(480, 620);
    historico.show();
    // Both bounds fall on the date of a run, and both runs are expected below, so the filter
    // includes its ends.
    historico.controller().aplicarFiltros(QDate(2025, 3, 1), QDate(2025, 3, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !historico.controller().carregando(); }, 60000));
    assentar();
    Screenshots::renderLightAndDark(historico, "route-history");
    EXPECT_THAT(Screenshots::shownTexts(historico),
                testing::ElementsAre("Histórico de Execuções", "01/03/2025 - 05/03/2025", "Rota Norte",
                                     "Em Rota", "Data: 05/03/2025 00:00",
                                     "Última atualização: 05/03/2025 08:30", "Rota Norte", "Finalizada",
                                     "Data: 01/03/2025 00:00", "Última atualização: 01/03/2025 08:30"));

    // A start without an end gives the start a button to remove it, while the end has none.
    FiltroDatasDialog filtro(QDate(2025, 3, 1), std::nullopt, kHoje, kHoje.addDays(365));
    filtro.show();
    Screenshots::renderLightAndDark(filtro, "route-history-filter");
    EXPECT_THAT(Screenshots::shownTexts(filtro),
                testing::ElementsAre("Filtros de Data", "Data Inicial: 01/03/2025", "Remover data inicial",
                                     "Data Final: Não definida", "Cancelar", "Aplicar"));

    const DbRow row = seed.rows("SELECT * FROM rota_execucao WHERE id = ?", {e}).value(0);
    RouteExecutionDetailsPage detalhes(RotaExecucao::fromMap(row), seed.helper(), formulario);
    detalhes.resize(480, 900);
    detalhes.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detalhes.controller().carregando(); }, 60000));
    assentar();
    // Each tab shows its own part of the run, and none of the others'.
    const std::vector<std::string> abas[] = {
        {"Informações da Execução", "Em Rota", "Estatísticas", "Total de Clientes", "R$ 150.50",
         "2 de 3 clientes atendidos"},
        {"Mercearia Alfa", "Alfa", "Pedido #1 - R$ 150.50", "Bazar Beta", "Casa Gama"},
        {"Mercearia Alfa", "R$ 150.50", "Pedido #1  05/03/2025 09:30", "FINALIZADO", "VENDA"},
    };
    for (int i = 0; i < 3; ++i) {
        detalhes.abas()->setCurrentIndex(i);
        Screenshots::renderLightAndDark(detalhes, QStringLiteral("route-details-tab%1").arg(i));
        const auto textos = Screenshots::shownTexts(detalhes);
        EXPECT_THAT(textos, testing::IsSupersetOf(abas[i])) << i;
        // Texts such as "Mercearia Alfa" stand on more than one tab, so three texts that belong to
        // a single tab serve as markers: once on their own tab, zero times on the others.
        EXPECT_EQ(std::count(textos.begin(), textos.end(), "Estatísticas"), i == 0 ? 1 : 0) << i;
        EXPECT_EQ(std::count(textos.begin(), textos.end(), "Bazar Beta"), i == 1 ? 1 : 0) << i;
        EXPECT_EQ(std::count(textos.begin(), textos.end(), "FINALIZADO"), i == 2 ? 1 : 0) << i;
    }
    // No parent is passed, so the unique_ptr is the sole owner. With an order and no reason the
    // dialog shows the order's lines and no "Justificativa".
    std::unique_ptr<RouteDialog> dialog(RouteExecutionDetailsPage::detalhesClienteDialog(
        *seed.helper().getCliente(a), StatusVisita::comPedido, std::nullopt, seed.helper().getPedido(p),
        nullptr));
    dialog->show();
    Screenshots::renderLightAndDark(*dialog, "route-details-client-dialog");
    EXPECT_THAT(Screenshots::shownTexts(*dialog),
                testing::ElementsAre("Mercearia Alfa", "Nome Fantasia: Alfa", "CNPJ: 12345678000190",
                                     "Pedido Realizado:", "Pedido #1", "Valor: R$ 150.50",
                                     "Data: 05/03/2025 09:30", "Fechar"));
}

} // namespace
