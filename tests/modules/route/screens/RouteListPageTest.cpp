/*
 * Runs the route list page inside a real Navigator and stack, with the PIN prompt and the backup
 * and server calls replaced by fakes that record what was asked. From the list the tests go on to
 * the form and the run page, come back, and check what the list then shows. Creating, editing and
 * deleting a route need the PIN first, and deleting also a confirmation. Backup and server
 * operations end asynchronously in a message. Scripted dialog answers must be queued before the
 * action that opens the dialog.
 */
#include "modules/route/screens/RouteListPage.h"

#include "app/Navigator.h"
#include "modules/route/controllers/ExecuteRouteController.h"
#include "modules/route/controllers/RouteFormController.h"
#include "modules/route/screens/ExecuteRoutePage.h"
#include "modules/route/screens/RouteFormPage.h"
#include "modules/route/screens/RouteHistoryPage.h"
#include "modules/route/widgets/ClientesRotaDelegate.h"
#include "modules/route/widgets/ClientesRotaModel.h"
#include "modules/route/widgets/RouteDialog.h"
#include "modules/route/widgets/RouteListDialogs.h"
#include "modules/route/widgets/RouteTitleBar.h"
#include "platform/RecordingUrlOpener.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "widgets/MessageBar.h"

#include "support/MessageHistory.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "support/route/RotaSeed.h"
#include "support/route/ScriptedOrderFormLauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

const QDate kHoje(2025, 3, 5);

class RouteListPageTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        MessageBar::clearHistory();
        stack.resize(480, 860);
        stack.show();
        // It gives the stack a page below the list, so the depth is 1 once the list is gone and
        // there is something to return to.
        navigator.push(new QWidget); // the home screen's place
    }
    void TearDown() override {
        // Pages are popped while the database, clock and fakes they were given still exist;
        // members are destroyed after this method.
        while (navigator.canPop())
            navigator.pop();
        // Leaving a run page saves the run in the background. A round waits for the pool, then for
        // the saves, then delivers events, and an event can start work that the next round has to
        // wait for, hence more than one.
        for (int i = 0; i < 4; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            ExecuteRouteController::aguardarGravacoes();
            QCoreApplication::processEvents();
        }
    }

    // Opens a list page on top of the stack with fakes in place of the outside world. The lambdas
    // read pinAceito, resposta and falha when they are called, so a test can change these while
    // the page is open.
    RouteListPage *abrir() {
        RouteListPage::Contexto contexto{
            navigator,
            *seed.state,
            seed.helper(),
            clock,
            opener,
            formulario,
            [this](QWidget *, const QString &titulo) {
                pins << titulo;
                return pinAceito;
            },
            [this](qint64 v, qint64 l) { return chamar(QStringLiteral("salvar %1 %2").arg(v).arg(l)); },
            [this](qint64 v, qint64 l) { return chamar(QStringLiteral("recuperar %1 %2").arg(v).arg(l)); },
            [this](const RouteListController::ParametrosServidor &p) {
                // Writes the parameters in a fixed order, so a swapped pair shows in the text. In
                // the operations test it reads "enviar 1", then the store's id, 501 and the
                // seller's id.
                return chamar(QStringLiteral("enviar %1 %2 %3 %4")
                                  .arg(p.codFilial)
                                  .arg(p.idLoja)
                                  .arg(p.idPessoaVendedor)
                                  .arg(p.idVendedor));
            },
            [this](const RouteListController::ParametrosServidor &p) {
                return chamar(QStringLiteral("baixar %1").arg(p.codFilial));
            },
        };
        auto *page = new RouteListPage(std::move(contexto));
        QObject::connect(page, &RouteListPage::backRequested, [this, page] {
            fechadas++;
            // This handler pops the list just when it is the current page; an unconditional pop
            // would take off whatever page lies on top of it.
            if (navigator.currentPage() == page)
                navigator.pop();
        });
        navigator.push(page);
        return page;
    }

    // Shared end of the four fake operations. The call is noted before the failure is thrown, so a
    // failing operation still appears in chamadas. rethrow_exception keeps the exception's own
    // type, which the page needs to tell a request for the password from another error.
    QVariantMap chamar(const QString &chamada) {
        chamadas << chamada;
        if (falha)
            std::rethrow_exception(falha);
        return resposta;
    }

    // Reads one label, named by campo, from the visible rows in the order findChildren gives them.
    // With "statusChip", for one, the result is the status text of the rows.
    static QStringList linhas(RouteListPage *page, const char *campo = "rotaNome") {
        QStringList textos;
        for (QWidget *linha : page->findChildren<QWidget *>("rotaLinha"))
            if (linha->isVisibleTo(page))
                textos << linha->findChild<QLabel *>(campo)->text();
        return textos;
    }
    // Gives null when no visible row has that name, and the callers use the result at once, so the
    // route must be on the list by then.
    static QWidget *linha(RouteListPage *page, const QString &nome) {
        for (QWidget *l : page->findChildren<QWidget *>("rotaLinha"))
            if (l->isVisibleTo(page) && l->findChild<QLabel *>("rotaNome")->text() == nome)
                return l;
        return nullptr;
    }
    // The action is triggered directly, so the menu does not open and no popup loop holds the
    // test.
    static void acionarMenu(QWidget *linha, const char *acao) {
        auto *menu = linha->findChild<QToolButton *>("rotaMenuButton")->menu();
        menu->findChild<QAction *>(acao)->trigger();
    }
    // Waits in an event loop, since the outcome comes back after the triggering call has returned.
    // It returns void because ASSERT_TRUE does not compile in a function with a result.
    void esperarOperacao(RouteListPage *page) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->processando(); }, 60000));
    }

    // Declared first, so destroyed last: a run page the stack still holds saves its run when it
    // is destroyed with the stack, after TearDown, and the process must not end under that write.
    struct AguardaGravacoes {
        ~AguardaGravacoes() { ExecuteRouteController::aguardarGravacoes(); }
    } aguardaGravacoes;
    RotaSeed seed;
    ManualClock clock{QDateTime(kHoje, QTime(10, 0))};
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<ScriptedOrderFormLauncher> formulario = std::make_shared<ScriptedOrderFormLauncher>();
    QStackedWidget stack;
    Navigator navigator{&stack, nullptr};
    QStringList pins;
    bool pinAceito = true;
    QStringList chamadas;
    QVariantMap resposta;
    std::exception_ptr falha;
    int fechadas = 0;
};

TEST_F(RouteListPageTest, MainPathCreatesARouteAndRunsIt) {
    const qint64 a = seed.cliente("A"), b = seed.cliente("B"), c = seed.cliente("C");
    RouteListPage *lista = abrir();
    EXPECT_EQ(lista->findChild<QLabel *>("vazioTexto")->text(), "Nenhuma rota cadastrada");

    lista->findChild<QToolButton *>("adicionarRotaButton")->click();
    EXPECT_EQ(pins, QStringList{"Senha para criar rota"});
    auto *form = qobject_cast<RouteFormPage *>(navigator.currentPage());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->titleBar()->title(), "Nova Rota");
    form->findChild<QLineEdit *>("nomeRotaEdit")->setText("Rota Centro");
    auto *tipo = form->findChild<QComboBox *>("tipoFrequenciaCombo");
    tipo->setCurrentIndex(tipo->findText("Todo dia da semana"));
    emit tipo->activated(tipo->currentIndex());
    auto *dia = form->findChild<QComboBox *>("diaSemanaCombo");
    dia->setCurrentIndex(dia->findText("Sexta-feira"));
    emit dia->activated(dia->currentIndex());
    EXPECT_EQ(form->findChild<QLabel *>("previaTexto")->text(), "Próxima execução: 07/03/2025");

    // Switch on B, C, A through the box, then move A up once: B, A, C.
    QListView *view = form->clientesView();
    // Clicks the middle of one part of a row, chosen by area from the delegate's own layout. The
    // row is measured anew at each click and events are processed after it, as the form handles a
    // click later and rebuilds the rows; without that the next click would meet the old order.
    const auto clicar = [&](int row, auto area) {
        const QRect r = view->visualRect(form->clientesModel()->index(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          area(ClientesRotaDelegate::areas(r)).center());
        QCoreApplication::processEvents();
    };
    const auto interruptor = [](const ClientesRotaDelegate::Areas &x) { return x.interruptor; };
    const auto subir = [](const ClientesRotaDelegate::Areas &x) { return x.subir; };
    clicar(1, interruptor); // B; the rows become B, A, C
    clicar(2, interruptor); // C; B, C, A
    clicar(2, interruptor); // A
    clicar(2, subir);       // A up: B, A, C
    EXPECT_EQ(form->controller().clientesNaRota(), (QList<qint64>{b, a, c}));
    EXPECT_EQ(form->clientesModel()->data(form->clientesModel()->index(0), ClientesRotaModel::BadgeRole),
              "1");

    form->findChild<QPushButton *>("salvarRotaButton")->click();
    EXPECT_EQ(MessageHistory::last().text, "Rota salva com sucesso!");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::successColor());
    // A successful save closes the form by itself, and the list under it reloads without a call
    // from the test.
    ASSERT_EQ(navigator.currentPage(), lista);
    EXPECT_EQ(linhas(lista), QStringList{"Rota Centro"});
    EXPECT_EQ(linhas(lista, "rotaClientes"), QStringList{"3 cliente(s)"});
    EXPECT_EQ(linhas(lista, "statusChip"), QStringList{"Não Iniciada"});

    linha(lista, "Rota Centro")->findChild<QToolButton *>("executarButton")->click();
    auto *execucao = qobject_cast<ExecuteRoutePage *>(navigator.currentPage());
    ASSERT_NE(execucao, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !execucao->controller().carregando(); }, 60000));
    EXPECT_EQ(execucao->titulo(), "Rota Centro (1/3)");
    // The return to the list is awaited, as it need not happen within the signal.
    emit execucao->sair();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.currentPage() == lista; }, 60000));
    // The run is saved in the background; reloading before that write ends could still show the
    // old status.
    ExecuteRouteController::aguardarGravacoes();
    lista->controller().carregarRotas();
    EXPECT_EQ(linhas(lista, "statusChip"), QStringList{"Em Rota"}) << "today's run shows after returning";
    EXPECT_FALSE(linhas(lista, "rotaUltima").isEmpty());
}

// A click on the box is handled after the view is done with it: a second click queued behind the
// first acts on the client clicked, though the first rebuilds the box under it (a client switched
// on moves up, and another takes its row).
TEST_F(RouteListPageTest, AClickQueuedBehindARebuildActsOnTheClientClicked) {
    const qint64 a = seed.cliente("A"), b = seed.cliente("B"), c = seed.cliente("C");
    RouteListPage *lista = abrir();
    lista->findChild<QToolButton *>("adicionarRotaButton")->click();
    auto *form = qobject_cast<RouteFormPage *>(navigator.currentPage());
    ASSERT_NE(form, nullptr);
    QListView *view = form->clientesView();
    // Gives the centre of a row's switch as the rows lie now. Nothing is processed between the two
    // clicks, so both points are taken from the first layout A, B, C.
    const auto interruptor = [&](int row) {
        return ClientesRotaDelegate::areas(view->visualRect(form->clientesModel()->index(row)))
            .interruptor.center();
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, interruptor(2)); // C
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, interruptor(1)); // B, while C's waits
    // C is switched on first and moves to the top: C, A, B. Row 1 now holds A, so a handler that
    // looked the row up this late would switch on A; the result C, B shows that the client was
    // fixed at the click.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->controller().clientesNaRota(), (QList<qint64>{c, b}));
    EXPECT_FALSE(form->controller().clientesNaRota().contains(a));
}

TEST_F(RouteListPageTest, FinishedRunShowsAndAFinishedRunClosesTheList) {
    const qint64 a = seed.cliente("A");
    seed.execucao(seed.rota("Feita", {a}), kHoje, 0, true);
    const qint64 livre = seed.rota("Livre", {a});
    RouteListPage *lista = abrir();
    EXPECT_EQ(linhas(lista, "statusChip"), (QStringList{"Finalizada", "Não Iniciada"}));
    lista->executarRota(*seed.helper().getRota(livre));
    auto *execucao = qobject_cast<ExecuteRoutePage *>(navigator.currentPage());
    ASSERT_NE(execucao, nullptr);
    // The stack holds the first screen, the list and the run. The signal takes off two of them,
    // the run page and the list, and the list's backRequested counts 1 in fechadas.
    emit execucao->voltarAoInicio();
    EXPECT_EQ(fechadas, 1);
    EXPECT_EQ(navigator.depth(), 1) << "back on the first screen";
}

TEST_F(RouteListPageTest, GuardedActionsNeedThePinAndDeleteNeedsTheConfirmation) {
    const qint64 a = seed.cliente("A");
    seed.rota("Livre", {a});
    const qint64 usada = seed.rota("Usada", {a});
    // An older run is enough to keep the route: the delete then hides it in place of removing it,
    // so the run does not lose its route.
    seed.execucao(usada, kHoje.addDays(-2), 0, true);
    RouteListPage *lista = abrir();

    // No dialog answer is queued here, because a refused PIN must stop the action before its
    // dialog; the three prompts have titles of their own.
    pinAceito = false;
    lista->findChild<QToolButton *>("adicionarRotaButton")->click();
    acionarMenu(linha(lista, "Livre"), "editar");
    acionarMenu(linha(lista, "Livre"), "excluir");
    EXPECT_EQ(pins,
              (QStringList{"Senha para criar rota", "Senha para editar rota", "Senha para excluir rota"}));
    EXPECT_EQ(navigator.currentPage(), lista);
    EXPECT_EQ(linhas(lista), (QStringList{"Livre", "Usada"}));

    pinAceito = true;
    ModalScript script;
    QString pergunta;
    // Three answers for the three deletes below, used in the order they are queued: cancel for
    // Livre, then confirm for Livre and for Usada.
    script
        .then<RouteDialog>("exclusaoDialog",
                           [&](RouteDialog *d) {
                               pergunta = d->titulo();
                               for (const QLabel *l : d->findChildren<QLabel *>())
                                   if (l->text().startsWith("Deseja"))
                                       pergunta += " | " + l->text();
                               d->findChild<QPushButton *>("cancelButton")->click();
                           })
        .then<RouteDialog>("exclusaoDialog",
                           [](RouteDialog *d) { d->findChild<QPushButton *>("confirmButton")->click(); })
        .then<RouteDialog>("exclusaoDialog",
                           [](RouteDialog *d) { d->findChild<QPushButton *>("confirmButton")->click(); });
    acionarMenu(linha(lista, "Livre"), "excluir");
    EXPECT_EQ(pergunta, "Confirmar exclusão | Deseja realmente excluir a rota Livre?");
    EXPECT_EQ(linhas(lista), (QStringList{"Livre", "Usada"})) << "Cancelar deletes nothing";
    acionarMenu(linha(lista, "Livre"), "excluir");
    acionarMenu(linha(lista, "Usada"), "excluir");
    // Zero left proves that the three dialogs did open; otherwise an untouched list could pass for
    // a cancelled delete.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(linhas(lista).isEmpty());
    EXPECT_EQ(seed.count("rotas"), 1) << "the route with a run stays, inactive";
    EXPECT_EQ(seed.count("rota_execucao"), 1);
}

TEST_F(RouteListPageTest, BackupAndServerOperationsReportTheirOutcome) {
    RouteListPage *lista = abrir();
    const qint64 v = seed.vendedor, l = seed.loja;
    // One operation with its fake outcome and what the user must see. When falha is set, resposta
    // is not used. recarrega tells whether the list must have read the database again.
    struct Case {
        const char *what;
        std::function<void()> acionar;
        QVariantMap resposta;
        std::exception_ptr falha;
        QString chamada;
        QString progresso;
        QString texto;
        QColor cor;
        int duracao;
        bool recarrega;
        const char *pergunta = nullptr; // the question answered "yes" first, if one is asked
    };
    const auto ok = [](const QString &m) { return QVariantMap{{"success", true}, {"message", m}}; };
    const auto nok = [](const QString &m) { return QVariantMap{{"success", false}, {"message", m}}; };
    const QString envio = QStringLiteral("enviar 1 %1 501 %2").arg(l).arg(v);
    // The colour follows the outcome: success, refusal or failure, or the request for a new login
    // as a warning. A plain error gets the prefix "Exception: ", the login request does not, and a
    // missing message gives an empty text. A successful restore and a successful fetch reload the
    // list, since they change the local routes; a refused fetch does not. Fetch messages last 5000
    // ms, the others 4000.
    const Case cases[] = {
        {"save",
         [&] { lista->salvarBackup(); },
         ok("Backup salvo"),
         {},
         QStringLiteral("salvar %1 %2").arg(v).arg(l),
         "Salvando backup...",
         "Backup salvo",
         MessageBar::successColor(),
         4000,
         false},
        {"save refused",
         [&] { lista->salvarBackup(); },
         nok("Sem rotas"),
         {},
         QStringLiteral("salvar %1 %2").arg(v).arg(l),
         "Salvando backup...",
         "Sem rotas",
         MessageBar::errorColor(),
         4000,
         false},
        {"restore",
         [&] { lista->confirmarRecuperarBackup(); },
         ok("Restaurado"),
         {},
         QStringLiteral("recuperar %1 %2").arg(v).arg(l),
         "Recuperando backup...",
         "Restaurado",
         MessageBar::successColor(),
         4000,
         true,
         "recuperarBackupDialog"},
        {"send",
         [&] { lista->enviarRotasServidor(); },
         ok("Enviadas"),
         {},
         envio,
         "Enviando rotas ao servidor...",
         "Enviadas",
         MessageBar::successColor(),
         4000,
         false},
        {"send without message",
         [&] { lista->enviarRotasServidor(); },
         QVariantMap{{"success", false}},
         {},
         envio,
         "Enviando rotas ao servidor...",
         "",
         MessageBar::errorColor(),
         4000,
         false},
        {"send needs the password",
         [&] { lista->enviarRotasServidor(); },
         {},
         std::make_exception_ptr(DrevantReauthRequiredException("Faça login novamente")),
         envio,
         "Enviando rotas ao servidor...",
         "Faça login novamente",
         MessageBar::warningColor(),
         4000,
         false},
        {"send fails",
         [&] { lista->enviarRotasServidor(); },
         {},
         std::make_exception_ptr(PlainError("Servidor não configurado")),
         envio,
         "Enviando rotas ao servidor...",
         "Exception: Servidor não configurado",
         MessageBar::errorColor(),
         4000,
         false},
        {"fetch",
         [&] { lista->confirmarBaixarRotasServidor(); },
         ok("Baixadas"),
         {},
         "baixar 1",
         "Baixando rotas...",
         "Baixadas",
         MessageBar::successColor(),
         5000,
         true,
         "baixarServidorDialog"},
        {"fetch refused",
         [&] { lista->confirmarBaixarRotasServidor(); },
         nok("Nada no servidor"),
         {},
         "baixar 1",
         "Baixando rotas...",
         "Nada no servidor",
         MessageBar::errorColor(),
         5000,
         false,
         "baixarServidorDialog"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        chamadas.clear();
        resposta = c.resposta;
        falha = c.falha;
        MessageBar::clearHistory();
        // A route that appears meanwhile shows only when the list reloads.
        const qint64 nova = seed.rota("Nova", {});
        QString progresso;
        QPointer<QWidget> dialogo;
        ModalScript script;
        if (c.pergunta)
            script.then<RouteDialog>(
                c.pergunta, [](RouteDialog *d) { d->findChild<QPushButton *>("confirmButton")->click(); });
        // A question is asked and answered inside this call; the operation itself still counts as
        // running when it returns.
        c.acionar();
        EXPECT_EQ(script.pending(), 0);
        // The text is read now, as the dialog is gone once the operation ends.
        if (lista->progresso())
            progresso = lista->progresso()->text();
        // A QPointer turns null when the dialog is deleted, so the check below holds whether the
        // page deletes it or hides it.
        dialogo = lista->progresso();
        EXPECT_TRUE(lista->processando());
        EXPECT_FALSE(lista->titleBar()->action("backupMenu")->isEnabled());
        esperarOperacao(lista);
        EXPECT_EQ(progresso, c.progresso);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!dialogo || !dialogo->isVisible()) << "the progress dialog closes";
        EXPECT_TRUE(lista->titleBar()->action("backupMenu")->isEnabled());
        EXPECT_EQ(chamadas, QStringList{c.chamada});
        ASSERT_EQ(MessageBar::history().size(), 1);
        EXPECT_EQ(MessageHistory::last().text, c.texto);
        EXPECT_EQ(MessageHistory::last().background, c.cor);
        EXPECT_EQ(MessageHistory::last().durationMs, c.duracao);
        EXPECT_EQ(linhas(lista).contains("Nova"), c.recarrega);
        // Removes the route and reloads, so the next case starts from a list without Nova; left
        // there, it would make a case without reload fail.
        seed.db->remove("DELETE FROM rotas WHERE id = ?", {nova});
        lista->controller().carregarRotas();
    }
}

TEST_F(RouteListPageTest, ServerChecksAndMissingSelectionStopBeforeAnyCall) {
    RouteListPage *lista = abrir();
    Loja loja = *seed.state->loja();
    // A branch code has to be a whole number, so "1.5" is refused. The store is changed after the
    // list has opened, which shows that sending goes by the current selection.
    loja.codigo = "1.5";
    seed.state->setLoja(loja);
    lista->enviarRotasServidor();
    EXPECT_EQ(MessageHistory::last().text, "Loja sem código de filial válido.");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    // The question comes before the branch code is looked at: the code is still "1.5", yet the
    // dialog opens.
    ModalScript script;
    script.then<RouteDialog>("baixarServidorDialog",
                             [](RouteDialog *d) { d->findChild<QPushButton *>("cancelButton")->click(); });
    lista->confirmarBaixarRotasServidor();
    EXPECT_EQ(script.pending(), 0);

    seed.semSelecao();
    MessageBar::clearHistory();
    lista->salvarBackup();
    lista->confirmarRecuperarBackup();
    lista->enviarRotasServidor();
    ASSERT_EQ(MessageBar::history().size(), 2);
    EXPECT_EQ(MessageBar::history().at(0).text, "Selecione um vendedor e uma loja primeiro");
    EXPECT_TRUE(chamadas.isEmpty());

    // A second list, opened with no selection, shows the hint in place of its controls: the button
    // and the menu are not created, rather than disabled.
    RouteListPage *semSelecao = abrir();
    EXPECT_EQ(semSelecao->findChild<QLabel *>("semSelecaoTexto")->text(),
              "Selecione um vendedor e uma loja primeiro");
    EXPECT_FALSE(semSelecao->findChild<QToolButton *>("adicionarRotaButton"));
    EXPECT_FALSE(semSelecao->titleBar()->action("backupMenu"));
}

TEST_F(RouteListPageTest, RendersInLightAndDark) {
    const qint64 a = seed.cliente("Mercado Bom Preço"), b = seed.cliente("Padaria Central");
    const qint64 semanal =
        seed.rota("Rota Segunda", {a, b}, {{"tipo_frequencia", "diaSemana"}, {"dia_semana", 1}});
    seed.rota("Rota Mensal", {a}, {{"tipo_frequencia", "diaMes"}, {"dia_mes", 5}});
    seed.rota("Rota dia 20", {b}, {{"tipo_frequencia", "diaMes"}, {"dia_mes", 20}});
    seed.execucao(semanal, kHoje);
    RouteListPage *lista = abrir();
    // Monday's route is not due on Wednesday, 5 March; it passes the filter through its run of
    // that day. The monthly route is due on day 5, and the one for day 20 stays out.
    lista->controller().setFiltroAtivo(true);
    EXPECT_EQ(linhas(lista), (QStringList{"Rota Mensal", "Rota Segunda"}));
    Screenshots::renderLightAndDark(*lista, "route-list-filtered");
    EXPECT_THAT(
        Screenshots::shownTexts(*lista),
        testing::IsSupersetOf({"05/03/2025", "Rota Mensal", "1 cliente(s)", "Não Iniciada", "Rota Segunda",
                               "2 cliente(s)", "Em Rota", "Última: 05/03/2025 08:30"}));
    // Inactive routes are not listed. The period is then 6 March alone, which neither day 5 nor
    // day 20 meets, so nothing is left and the text differs from that of a list without routes.
    seed.db->update("UPDATE rotas SET ativa = 0 WHERE id = ?", {semanal});
    lista->controller().carregarRotas();
    lista->controller().setDataInicial(kHoje.addDays(1));
    lista->controller().setDataFinal(kHoje.addDays(1));
    ASSERT_TRUE(lista->findChild<QLabel *>("vazioTexto"));
    EXPECT_EQ(lista->findChild<QLabel *>("vazioTexto")->text(),
              "Nenhuma rota encontrada no período selecionado");
    Screenshots::renderLightAndDark(*lista, "route-list-empty");
    EXPECT_THAT(Screenshots::shownTexts(*lista),
                testing::ElementsAre("Rotas", "Filtrar por Período", "Data Inicial", "Data Final",
                                     "06/03/2025", "06/03/2025",
                                     "Nenhuma rota encontrada no período selecionado"));
    // The route icon sits centred right above its text.
    const QRect icone = lista->findChild<QLabel *>("vazioIcone")->geometry();
    const QRect texto = lista->findChild<QLabel *>("vazioTexto")->geometry();
    EXPECT_NEAR(icone.center().x(), texto.center().x(), 2);
    // Its picture is drawn centred in its label: 40 px above the label's middle at most.
    EXPECT_LE(texto.top() - icone.center().y(), 40 + 24);

    std::unique_ptr<RouteDialog> exclusao(RouteListDialogs::exclusao("Rota Segunda", nullptr));
    exclusao->show();
    // The answer that deletes is the red one.
    QPushButton *excluir = nullptr;
    // Found by its text, so the colour is checked on the button the user reads as the one that
    // deletes.
    for (QPushButton *b : exclusao->findChildren<QPushButton *>())
        if (b->text() == "Excluir")
            excluir = b;
    ASSERT_NE(excluir, nullptr);
    for (const auto &r : Screenshots::renderLightAndDark(*exclusao, "route-list-delete-dialog"))
        EXPECT_TRUE(Screenshots::anyPixel(r, *exclusao, *excluir, Screenshots::isRed)) << r.dark;
    EXPECT_THAT(Screenshots::shownTexts(*exclusao),
                testing::ElementsAre("Confirmar exclusão", "Deseja realmente excluir a rota Rota Segunda?",
                                     "Cancelar", "Excluir"));
    std::unique_ptr<RouteDialog> recuperar(RouteListDialogs::recuperarBackup(nullptr));
    recuperar->show();
    Screenshots::renderLightAndDark(*recuperar, "route-list-restore-dialog");
    EXPECT_THAT(Screenshots::shownTexts(*recuperar),
                testing::ElementsAre("Atenção!",
                                     "Ao recuperar o backup:", "TODAS as rotas atuais serão APAGADAS",
                                     "Serão substituídas pelas rotas do backup", "Deseja continuar?",
                                     "Cancelar", "Sim, Recuperar Backup"));
    std::unique_ptr<RouteDialog> baixar(RouteListDialogs::baixarServidor(nullptr));
    baixar->show();
    Screenshots::renderLightAndDark(*baixar, "route-list-fetch-dialog");
    // The long warning is checked by its beginning alone; the other texts must match in full and
    // in this order.
    EXPECT_THAT(Screenshots::shownTexts(*baixar),
                testing::ElementsAre("Baixar do servidor?",
                                     testing::StartsWith("Todas as rotas locais deste vendedor"), "Cancelar",
                                     "Baixar"));
}

} // namespace
