#include "modules/route/screens/ExecuteRoutePage.h"

#include "modules/route/widgets/BarraProgressoWidget.h"
#include "modules/route/widgets/BotoesAcaoWidget.h"
#include "modules/route/widgets/ClientesPuladosSheet.h"
#include "modules/route/widgets/RodapeResumosWidget.h"
#include "modules/route/widgets/RouteTitleBar.h"
#include "modules/route/widgets/SemPedidoDialog.h"
#include "platform/RecordingUrlOpener.h"
#include "widgets/MessageBar.h"

#include "support/MessageHistory.h"
#include "support/ModalScript.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/route/RotaSeed.h"
#include "support/route/ScriptedExecuteRouteDialogs.h"
#include "support/route/ScriptedOrderFormLauncher.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

const QDate kHoje(2025, 3, 5);

class ExecuteRoutePageTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed style keeps the sampled colours independent of the platform's own style. The
        // message history outlives a test, so it is emptied here.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        MessageBar::clearHistory();
    }
    void TearDown() override {
        // The pages go first, while the database, clock and launchers they were given still exist.
        // Work they left behind is then drained before those members are destroyed.
        paginas.clear();
        assentar();
    }

    static void assentar() {
        // One pass is not enough: delivering an event can start another load or write, which needs
        // a further wait and delivery. Six rounds cover such chains; a longer chain would need
        // more.
        for (int i = 0; i < 6; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            ExecuteRouteController::aguardarGravacoes();
            QCoreApplication::processEvents();
        }
    }

    // A route of clients named A..(A+n-1).
    qint64 rotaCom(int n) {
        // clientes[i] is the id of the client whose letter is 'A' + i, so index 3 is D with the
        // trade name "Loja 3". A second call replaces the ids of the first.
        clientes.clear();
        for (int i = 0; i < n; ++i)
            clientes << seed.cliente(QString(QChar('A' + i)),
                                     {{"nome_fantasia", QStringLiteral("Loja %1").arg(i)}});
        return seed.rota("Rota Centro", clientes);
    }

    // Opens a page and returns once it has loaded. The title check fixes the name, so the route
    // must be called "Rota Centro". Without dialogs the page uses the real ones. The reference
    // stays valid when another page is opened, because the vector holds pointers and not the pages
    // themselves.
    ExecuteRoutePage &abrir(qint64 idRota, ExecuteRouteDialogs *comDialogos = nullptr) {
        auto pagina = std::make_unique<ExecuteRoutePage>(*seed.helper().getRota(idRota), seed.helper(),
                                                         *seed.state, clock, opener, formulario, comDialogos);
        pagina->resize(480, 860);
        pagina->show();
        QObject::connect(pagina.get(), &ExecuteRoutePage::voltarAoInicio, [this] { noInicio = true; });
        // Checked before the event loop runs again, while the load cannot have been delivered yet.
        EXPECT_EQ(pagina->apresentacao(), "carregando");
        EXPECT_EQ(pagina->titulo(), "Executar: Rota Centro");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pagina->controller().carregando(); }, 60000));
        paginas.push_back(std::move(pagina));
        return *paginas.back();
    }

    // The tooltips of the title bar's buttons in order, without the back button.
    static QStringList acoes(ExecuteRoutePage &p) {
        QStringList nomes;
        for (const QToolButton *b : p.titleBar()->findChildren<QToolButton *>())
            if (b->objectName() != "backButton")
                nomes << b->toolTip();
        return nomes;
    }
    // Looked up again on each call, and null when the page has no such widget, as with the footer
    // of an empty route.
    static BotoesAcaoWidget *botoes(ExecuteRoutePage &p) { return p.findChild<BotoesAcaoWidget *>(); }
    static RodapeResumosWidget *rodape(ExecuteRoutePage &p) { return p.findChild<RodapeResumosWidget *>(); }

    RotaSeed seed;
    ManualClock clock{QDateTime(kHoje, QTime(10, 0))};
    RecordingUrlOpener opener;
    ScriptedExecuteRouteDialogs dialogs;
    // Records each opening in aberturas. A test that needs a result sets the formulario function
    // to play the user's part.
    ScriptedOrderFormLauncher formulario;
    QList<qint64> clientes;
    std::vector<std::unique_ptr<ExecuteRoutePage>> paginas;
    // Set by the page's voltarAoInicio signal, which ends a whole run.
    bool noInicio = false;
};

TEST_F(ExecuteRoutePageTest, PresentationFollowsThePositionAndTheFilter) {
    const qint64 rota = rotaCom(5);
    // The stored position counts from zero, so 2 opens the third client and the title reads 3/5.
    const qint64 execucao = seed.execucao(rota, kHoje, 2);
    seed.status(execucao, clientes[0], "sem_pedido", QStringLiteral("Fechado"));
    seed.status(execucao, clientes[1], "visitado");
    // An order with no status row and from an earlier day. It still makes D attended, which leaves
    // C and E as the two pending clients.
    seed.pedido(clientes[3], rota, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    ExecuteRoutePage &p = abrir(rota, &dialogs);

    EXPECT_EQ(p.apresentacao(), "cartao");
    EXPECT_EQ(p.titulo(), "Rota Centro (3/5)");
    EXPECT_EQ(acoes(p), (QStringList{"Resumo da rota", "Encerrar rota"}));
    EXPECT_EQ(p.findChild<BarraProgressoWidget *>()->texto(), "3/5");
    EXPECT_FALSE(botoes(p)->botao("encerrarButton")) << "only on the last client";
    EXPECT_EQ(botoes(p)->botao("pedidoButton")->text(), "Iniciar Pedido");
    EXPECT_TRUE(botoes(p)->botao("semPedidoButton")->isEnabled());

    p.controller().irParaCliente(3);
    EXPECT_EQ(botoes(p)->botao("pedidoButton")->text(), "Ver/Editar Pedido") << "D has an order";
    p.controller().irParaCliente(4);
    EXPECT_EQ(p.titulo(), "Rota Centro (5/5)");
    ASSERT_TRUE(botoes(p)->botao("encerrarButton"));
    EXPECT_EQ(botoes(p)->botao("encerrarButton")->text(), "Encerrar Rota");

    // "atendido" from card mode: D has an order, so the card moves to it and a list shows.
    rodape(p)->tile("atendido")->tap();
    EXPECT_EQ(p.apresentacao(), "lista");
    EXPECT_EQ(p.titulo(), "Rota Centro - Atendidos (1)");
    EXPECT_EQ(acoes(p), (QStringList{"Limpar filtro", "Resumo da rota", "Encerrar rota"}));
    // The card was on E, index 4, and moved to D, the one client in the filter. The next tap
    // starts from a list, so the position stays at 3 although the first pending client is C, index
    // 2.
    EXPECT_EQ(p.controller().indiceAtual(), 3);
    rodape(p)->tile("pendente")->tap();
    EXPECT_EQ(p.titulo(), "Rota Centro - Pendentes (2)") << "the visited client is not pending";
    EXPECT_EQ(p.controller().indiceAtual(), 3) << "from a list the position stays";
    p.titleBar()->action("limparFiltroAction")->click();
    EXPECT_EQ(p.titulo(), "Rota Centro (4/5)");

    // A filter that lists nobody.
    p.controller().irParaCliente(2);
    // The move to the third client must be written before the next page opens, because that page
    // reads its position from the database. It also keeps a late write from restoring a row
    // deleted below.
    assentar();
    // Both the orders and the com_pedido rows go, so that no client counts as attended when the
    // route is opened again.
    seed.db->execute("DELETE FROM pedidos");
    seed.db->execute("DELETE FROM rota_execucao_status WHERE status = 'com_pedido'");
    ExecuteRoutePage &q = abrir(rota, &dialogs);
    rodape(q)->tile("atendido")->tap();
    EXPECT_EQ(q.apresentacao(), "filtroVazio");
    // An empty filter shows its name without a count, and clearing it is the one action offered.
    EXPECT_EQ(q.titulo(), "Rota Centro - Atendidos");
    EXPECT_EQ(acoes(q), QStringList{"Limpar filtro"});
    EXPECT_EQ(q.findChild<QLabel *>("filtroVazioTexto")->text(),
              "Nenhum cliente encontrado para \"Atendidos\"");
    q.findChild<QPushButton *>("verTodosButton")->click();
    EXPECT_EQ(q.titulo(), "Rota Centro (3/5)") << "back on the same client";

    // Has the same name as the other route because abrir() checks the title.
    const qint64 vazia = seed.rota("Rota Centro", {});
    ExecuteRoutePage &v = abrir(vazia, &dialogs);
    EXPECT_EQ(v.apresentacao(), "vazia");
    EXPECT_EQ(v.titulo(), "Executar: Rota Centro");
    EXPECT_FALSE(rodape(v));
}

// A client's order on the route that can only be looked at (Pedido::somenteConsulta: the ERP
// closed or cancelled it, a dismissed change waits for the ERP's copy, or the seller's own
// cancellation waits to be sent) offers "Consultar
// Pedido"; one the form edits, "Ver/Editar Pedido". Either button opens that order.
TEST_F(ExecuteRoutePageTest, AnOrderThatCannotBeChangedOffersConsultarPedido) {
    const qint64 rota = rotaCom(5);
    const QDateTime quando(QDate(2025, 3, 1), QTime(9, 0));
    // Case i belongs to client i and to pedidos[i], so the table must stay as long as the route.
    // The two cancelled orders differ in sincronizado, and both can only be looked at.
    const struct {
        const char *nome;
        QString status;
        QVariantMap valores;
        QString rotulo;
    } casos[] = {
        {"finished here", "finalizado", {}, "Ver/Editar Pedido"},
        {"closed by the ERP",
         "fechado",
         {{"id_ped_venda_hadrel", 902}, {"sincronizado", 1}},
         "Consultar Pedido"},
        {"dismissed change waiting for the ERP's copy",
         "enviado",
         {{"id_ped_venda_hadrel", 904}, {"erro_tipo", "dispensado"}, {"erro_envio", "Pedido já faturado."}},
         "Consultar Pedido"},
        {"cancelled by the ERP",
         "cancelado",
         {{"id_ped_venda_hadrel", 905}, {"sincronizado", 1}},
         "Consultar Pedido"},
        {"cancelled here, waiting to be sent",
         "cancelado",
         {{"id_ped_venda_hadrel", 906}, {"sincronizado", 0}},
         "Consultar Pedido"},
    };
    QList<qint64> pedidos;
    // The orders carry the route's id, which is how the page finds them for its clients.
    for (int i = 0; i < 5; ++i)
        pedidos << seed.pedido(clientes[i], rota, quando, 10, casos[i].status, casos[i].valores);
    ExecuteRoutePage &p = abrir(rota, &dialogs);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(casos[i].nome);
        // The position is set on each pass, so it does not matter where the previous click left
        // the page.
        p.controller().irParaCliente(i);
        assentar();
        QPushButton *botao = botoes(p)->botao("pedidoButton");
        EXPECT_EQ(botao->text(), casos[i].rotulo);
        if (i == 1)
            Screenshots::renderLightAndDark(p, "route-run-consultar-pedido");
        botao->click();
        assentar();
        ASSERT_FALSE(formulario.aberturas.isEmpty());
        ASSERT_TRUE(formulario.aberturas.last().pedido);
        EXPECT_EQ(formulario.aberturas.last().pedido->id, pedidos[i]);
        // Ties the label to the order itself: the button must say "Consultar Pedido" exactly when
        // somenteConsulta() is true.
        EXPECT_EQ(formulario.aberturas.last().pedido->somenteConsulta(),
                  casos[i].rotulo == "Consultar Pedido");
        // Emptied so that the next pass proves its own click opened the form.
        formulario.aberturas.clear();
    }
}

TEST_F(ExecuteRoutePageTest, NoOrderDialogKeepsTheLastChoice) {
    // An empty esperado means that the dialog gives no reason at all.
    struct Caso {
        const char *nome;
        std::function<void(SemPedidoDialog &)> passos;
        std::optional<QString> esperado;
    };
    const auto chip = [](SemPedidoDialog &d, const char *rotulo) { d.chip(rotulo)->click(); };
    const auto digitar = [](SemPedidoDialog &d, const QString &texto) { d.campo()->setPlainText(texto); };
    // A chip and typed text replace each other, and the last one used counts. Text is returned as
    // typed, trailing space included. Emptying the field does not bring back the earlier chip:
    // "Ausente", then "abc", then nothing gives no reason. A second click on a chip takes the
    // choice back.
    const QList<Caso> casos = {
        {"a chip", [&](SemPedidoDialog &d) { chip(d, "Fechado"); }, QStringLiteral("Fechado")},
        {"typed after a chip",
         [&](SemPedidoDialog &d) {
             chip(d, "Ausente");
             digitar(d, "Portão trancado ");
         },
         QStringLiteral("Portão trancado ")},
        {"typed then emptied",
         [&](SemPedidoDialog &d) {
             chip(d, "Ausente");
             digitar(d, "abc");
             digitar(d, "");
         },
         std::nullopt},
        {"a chip after text",
         [&](SemPedidoDialog &d) {
             digitar(d, "abc");
             chip(d, "Sem necessidade");
         },
         QStringLiteral("Sem necessidade")},
        {"a chip un-chosen",
         [&](SemPedidoDialog &d) {
             chip(d, "Fechado");
             chip(d, "Fechado");
         },
         std::nullopt},
        {"nothing", [](SemPedidoDialog &) {}, std::nullopt},
    };
    Cliente cliente;
    cliente.razaoSocial = "Mercearia";
    for (const Caso &caso : casos) {
        SemPedidoDialog d(cliente);
        caso.passos(d);
        EXPECT_EQ(d.resposta().justificativa, caso.esperado) << caso.nome;
        // Only a reason from the standard list has a chip to check; typed text has none.
        if (caso.esperado && SemPedidoDialog::justificativasPadrao().contains(*caso.esperado)) {
            EXPECT_TRUE(d.chip(*caso.esperado)->isChecked()) << caso.nome;
            EXPECT_TRUE(d.campo()->toPlainText().isEmpty()) << caso.nome;
        }
        // The chips exclude one another, yet none at all is allowed, hence at most one.
        int marcados = 0;
        for (const QString &rotulo : SemPedidoDialog::justificativasPadrao())
            marcados += d.chip(rotulo)->isChecked() ? 1 : 0;
        EXPECT_LE(marcados, 1) << caso.nome;
    }
}

TEST_F(ExecuteRoutePageTest, AWholeRunFromTheFirstClientToTheFinish) {
    const qint64 rota = rotaCom(3);
    // Plays the order form: it stores an order for the client and route it was opened with and
    // reports it as saved. The page then has a real row to find.
    formulario.formulario = [&](const OrderFormLauncher::Abertura &a) {
        seed.pedido(a.clienteInicial->id.value(), *a.idRota, QDateTime(kHoje, QTime(11, 0)));
        return OrderFormLauncher::Resultado::salvo;
    };
    ExecuteRoutePage &p = abrir(rota); // the real dialogs
    // No run was seeded, so opening the page must have created one. The id is kept now because it
    // is needed after the run has ended.
    const qint64 execucao = *p.controller().execucao()->id;

    // A saved order moves the page on to the next client by itself.
    botoes(p)->botao("pedidoButton")->click();
    assentar();
    ASSERT_EQ(p.titulo(), "Rota Centro (2/3)");

    ModalScript script;
    // The answer is queued before the click that opens the dialog.
    script.then<SemPedidoDialog>([](SemPedidoDialog *d) {
        d->chip("Fechado")->click();
        d->findChild<QPushButton *>("confirmButton")->click();
    });
    botoes(p)->botao("semPedidoButton")->click();
    assentar();
    ASSERT_EQ(p.titulo(), "Rota Centro (3/3)");

    // C is the last client without an outcome, so there is nobody to move on to. The page warns
    // and stays, but the skip is still counted.
    botoes(p)->botao("pularButton")->click();
    assentar();
    EXPECT_EQ(MessageHistory::last().text, "Este é o único cliente pendente na rota.");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
    EXPECT_EQ(p.titulo(), "Rota Centro (3/3)");
    EXPECT_EQ(rodape(p)->tile("pulado")->contagem(), 1);

    // The order matters: the sheet starts C's order, the saved order leaves nobody pending and
    // brings up finalizarDialog, and confirming that leads to encerrarDialog. Accepting the last
    // one sends the page back to the start.
    script
        .then<ClientesPuladosSheet>([](ClientesPuladosSheet *sheet) {
            EXPECT_EQ(sheet->findChild<QLabel *>("sheetTitle")->text(), "Clientes Pulados (1)");
            sheet->linha(0)->findChild<QToolButton *>("iniciarPedidoButton")->click();
        })
        .then<RouteDialog>("finalizarDialog",
                           [](RouteDialog *d) { d->findChild<QPushButton *>("confirmButton")->click(); })
        .then<RouteDialog>("encerrarDialog",
                           [](RouteDialog *d) { d->findChild<QPushButton *>("confirmButton")->click(); });
    rodape(p)->tile("pulado")->tap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return noInicio; }, 60000));
    assentar();
    // Zero means that every scripted dialog really appeared.
    EXPECT_EQ(script.pending(), 0);

    QStringList linhas;
    // Sorted by client, which matches A, B, C because they were inserted in that order.
    for (const DbRow &row : seed.rows("SELECT * FROM rota_execucao_status ORDER BY id_cliente"))
        linhas << row["status"].toString() + ":" +
                      (row["justificativa"].isNull() ? QStringLiteral("-") : row["justificativa"].toString());
    // Three rows for three clients: C's skip was replaced by com_pedido and did not stay beside
    // it.
    EXPECT_EQ(linhas, (QStringList{"com_pedido:-", "sem_pedido:Fechado", "com_pedido:-"}));
    EXPECT_EQ(seed.rows("SELECT finalizada FROM rota_execucao WHERE id = ?", {execucao})[0]["finalizada"], 1);
    // The orders of A and C; B gave a reason instead.
    EXPECT_EQ(seed.count("pedidos"), 2);
    for (const DbRow &row : seed.rows("SELECT id_rota FROM pedidos"))
        EXPECT_EQ(row["id_rota"], rota);
}

TEST_F(ExecuteRoutePageTest, RendersInLightAndDark) {
    const qint64 rota = rotaCom(4);
    // One client for each look: A untouched, B without an order, C skipped and D with an order.
    const qint64 execucao = seed.execucao(rota, kHoje, 0);
    seed.status(execucao, clientes[1], "sem_pedido", QStringLiteral("Fechado"));
    seed.status(execucao, clientes[2], "pulado");
    seed.pedido(clientes[3], rota, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    ExecuteRoutePage &p = abrir(rota, &dialogs);
    assentar();
    const auto botao = [&p](const char *nome) { return p.findChild<QWidget *>(nome); };
    // Accepts a range of blues, since the two themes need not share a shade. (30, 100, 220) passes
    // because 220 is over 110 and 120; (120, 120, 190) fails because 190 is not over 200.
    const auto azul = [](const QColor &c) { return c.blue() > c.red() + 80 && c.blue() > c.green() + 20; };
    for (const auto &r : Screenshots::renderLightAndDark(p, "route-run-first")) {
        EXPECT_TRUE(azul(Screenshots::fillOf(r, p, *botao("pedidoButton"), 8))) << r.dark;
        EXPECT_TRUE(Screenshots::anyPixel(r, p, *botao("semPedidoButton"), Screenshots::isRed)) << r.dark;
    }
    const auto primeiro = Screenshots::shownTexts(p);
    EXPECT_THAT(primeiro, testing::IsSupersetOf({"Rota Centro (1/4)", "1/4", "A", "Loja 0",
                                                 "Pular (voltar depois)", "Sem Pedido", "Iniciar Pedido"}));
    // The finishing button belongs to the last client, so it must be missing on the first.
    EXPECT_THAT(primeiro, testing::Not(testing::Contains("Encerrar Rota")));
    p.controller().irParaCliente(3);
    assentar();
    for (const auto &r : Screenshots::renderLightAndDark(p, "route-run-last"))
        EXPECT_TRUE(Screenshots::isGreen(Screenshots::fillOf(r, p, *botao("encerrarButton"), 8))) << r.dark;
    EXPECT_THAT(Screenshots::shownTexts(p), testing::IsSupersetOf({"Rota Centro (4/4)", "4/4", "D",
                                                                   "Ver/Editar Pedido", "Encerrar Rota"}));
    rodape(p)->tile("nao_atendido")->tap();
    assentar();
    // The chosen counter is framed in its colour; the others are not framed.
    const auto borda = [](const Screenshots::Rendered &r, QWidget &tela, QWidget &tile) {
        // Reads the pixel one step in from the left edge at half height, where the frame runs and
        // no text lies.
        return Screenshots::colourAt(r, tela, tile, {1, tile.height() / 2});
    };
    for (const auto &r : Screenshots::renderLightAndDark(p, "route-run-list")) {
        EXPECT_TRUE(Screenshots::isOrange(borda(r, p, *rodape(p)->tile("nao_atendido")))) << r.dark;
        EXPECT_FALSE(Screenshots::isOrange(borda(r, p, *rodape(p)->tile("atendido")))) << r.dark;
    }
    const auto lista = Screenshots::shownTexts(p);
    EXPECT_THAT(lista, testing::IsSupersetOf(
                           {"Toque em um cliente para visualizar detalhes e ações", "B", "Loja 1"}));
    // Only B has the sem_pedido status, so A's name must be gone from the list.
    EXPECT_THAT(lista, testing::Not(testing::Contains("A")));
    p.controller().limparFiltro();
    rodape(p)->tile("atendido")->tap();
    // Chooses a filter name that none of the counters used here has. Nothing is expected of it
    // beyond the page carrying on until the filter is cleared.
    p.controller().escolherFiltro(QStringLiteral("x"));
    p.controller().limparFiltro();
    // Pending writes end before the rows are deleted, so that none of them is put back.
    assentar();
    seed.db->execute("DELETE FROM pedidos");
    seed.db->execute("DELETE FROM rota_execucao_status WHERE status = 'com_pedido'");
    ExecuteRoutePage &q = abrir(rota, &dialogs);
    rodape(q)->tile("atendido")->tap();
    Screenshots::renderLightAndDark(q, "route-run-empty-filter");
    EXPECT_THAT(
        Screenshots::shownTexts(q),
        testing::IsSupersetOf({"Rota Centro - Atendidos", "Nenhum cliente encontrado para \"Atendidos\"",
                               "Ver todos os clientes"}));

    Cliente cliente = *seed.helper().getCliente(clientes[0]);
    SemPedidoDialog semPedido(cliente);
    semPedido.chip("Fechado")->click();
    semPedido.show();
    semPedido.adjustSize();
    // The chosen reason is the filled chip.
    for (const auto &r : Screenshots::renderLightAndDark(semPedido, "route-no-order-dialog"))
        EXPECT_NE(Screenshots::fillOf(r, semPedido, *semPedido.chip("Fechado"), 6),
                  Screenshots::fillOf(r, semPedido, *semPedido.chip("Ausente"), 6))
            << r.dark;
    EXPECT_TRUE(semPedido.chip("Fechado")->isChecked());
    EXPECT_THAT(Screenshots::shownTexts(semPedido),
                testing::IsSupersetOf({"Sem Pedido", "Cliente: A", "Ausente", "Fechado",
                                       "Recusou atendimento", "Cancelar", "Confirmar"}));

    // Declared before the sheet, so the sheet is destroyed first. The other way round, the parent
    // would delete a child that lives on the stack.
    QWidget janela;
    janela.resize(480, 860);
    ClientesPuladosSheet sheet(
        {*seed.helper().getCliente(clientes[0]), *seed.helper().getCliente(clientes[2])}, &janela);
    sheet.resize(480, 516);
    sheet.show();
    Screenshots::renderLightAndDark(sheet, "route-skipped-sheet");
    // ElementsAre asks for exactly these texts in this order, so any extra label on the sheet
    // fails the test.
    EXPECT_THAT(Screenshots::shownTexts(sheet),
                testing::ElementsAre("Clientes Pulados (2)", "A", "Loja 0", "C", "Loja 2"));
}

} // namespace
