#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "database/Database.h"
#include "database/modules/DatabaseSyncControl.h"
#include "modules/auth/screens/LoginPage.h"
#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/screens/SelecionarProdutoPage.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "modules/sync/services/SyncServiceRunner.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "screens/ConfigBackupRestorePage.h"
#include "screens/HomePage.h"
#include "services/BackupRestoreService.h"
#include "support/LogFileCapture.h"
#include "support/MessageHistory.h"
#include "support/ModalScript.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpReferenceData.h"
#include "support/order/OrderSeed.h"
#include "support/sync/SyncRunOutcome.h"
#include "widgets/ActionTile.h"
#include "widgets/Animations.h"
#include "widgets/BusyDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/SyncProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// Closing the window (or quitting) with an order form open goes through the form's own leave
// question, as its back button does.
class MainWindowLeaveTest : public testing::Test {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        SecureStore::setInstance(std::make_shared<InMemorySecureStore>());
        PreferenceStore::setInstance(std::make_shared<InMemoryPreferenceStore>());
        seed.prepararPedidos();
        appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), false);
        appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
        appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
        window = std::make_unique<MainWindow>();
        window->show();
        auto *login = qobject_cast<LoginPage *>(window->navigator().currentPage());
        ASSERT_NE(login, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([login] { return !login->isBusy(); }, 60000));
    }
    void TearDown() override {
        window.reset();
        SecureStore::setInstance(nullptr);
        PreferenceStore::setInstance(nullptr);
    }

    OrderFormPage *abrirPedido(bool comCliente = true) {
        OrderFormController::Argumentos args;
        if (comCliente)
            args.clienteInicial = OrderSeed::helper().getCliente(seed.cliente2);
        auto *form = new OrderFormPage(args, {appState, OrderSeed::helper(), clock, &window->navigator()});
        window->navigator().push(form);
        QApplication::processEvents(); // the form loads once it is up
        return form;
    }
    void adicionarItem(OrderFormPage *form) {
        form->controller().adicionarOuAtualizarProduto(*OrderSeed::helper().getProduto(seed.produtoUnidade),
                                                       2, 25.9, false, std::nullopt);
    }
    // Closes the window as the user does; true when it went.
    bool fechar() {
        window->close();
        QApplication::processEvents();
        return !window->isVisible();
    }
    static void responder(OrderFormPage *form, const QString &texto) {
        QDialog *dialog = form->dialogoAberto();
        ASSERT_NE(dialog, nullptr) << texto.toStdString();
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == texto) {
                b->click();
                QApplication::processEvents();
                return;
            }
        FAIL() << "no button " << texto.toStdString();
    }
    int pedidos() { return seed.db().query("SELECT id FROM pedidos").size(); }

    OrderSeed seed;
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(9, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowLeaveTest, AnOrderWithNothingToLoseLetsTheWindowGo) {
    OrderFormPage *form = abrirPedido(false);
    EXPECT_TRUE(fechar());
    EXPECT_EQ(form->dialogoAberto(), nullptr);
}

TEST_F(MainWindowLeaveTest, TheFormsQuestionDecidesWhetherTheWindowCloses) {
    OrderFormPage *form = abrirPedido();
    adicionarItem(form);
    EXPECT_FALSE(fechar());
    ASSERT_NE(form->dialogoAberto(), nullptr);
    EXPECT_EQ(form->dialogoAberto()->windowTitle(), QString::fromUtf8("Pedido não salvo"));
    responder(form, "Cancelar");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->navigator().currentPage(), form);
    EXPECT_EQ(form->controller().itens().size(), 1) << "the form keeps what was entered";

    EXPECT_FALSE(fechar());
    responder(form, "Sair sem salvar");
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(pedidos(), 0);
}

TEST_F(MainWindowLeaveTest, SaveAndLeaveSavesThenClosesTheWindowEvenUnderThePicker) {
    OrderFormPage *form = abrirPedido();
    adicionarItem(form);
    form->adicionarItem(); // the picker opens over the form
    ASSERT_NE(qobject_cast<SelecionarProdutoPage *>(window->navigator().currentPage()), nullptr);
    EXPECT_FALSE(fechar());
    responder(form, "Salvar e sair");
    QApplication::processEvents();
    EXPECT_EQ(pedidos(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->navigator().depth(), 1) << "the picker went with the form";
}

// The home screen in the window, its synchronisation runs against the fake ERP, whose users
// page the server holds until the test lets it go.
class MainWindowSyncCloseTest : public MainWindowLeaveTest {
protected:
    void SetUp() override {
        MainWindowLeaveTest::SetUp();
        rig.signIn();
        fakeerp::serveUsuarios(rig.erp, fakeerp::usuarios());
        rig.erp.onRequest([this](const LoggedRequest &r) {
            if (r.path.endsWith(QStringLiteral("/users")))
                FakeErpServer::waitUntil([this] { return liberado.load(); });
        });
        ops.sincronizarUsuarios = SyncOperations::standard().sincronizarUsuarios;
        home = new HomePage(
            {window->navigator(),
             appState,
             syncRateLimit,
             OrderSeed::helper(),
             clock,
             [](qint64) { return UsuarioPermissaoService::FiliaisDisponiveis{}; },
             [] {},
             preferences,
             [this] {
                 return std::make_unique<SyncServiceRunner>(std::make_unique<SyncService>(
                     SyncService::Services{OrderSeed::helper(), rig.api, rig.auth, rateLimitService,
                                           rig.clock, [] { return false; },
                                           [] { return PivraManagedAppUpdateDecision{}; }, ops}));
             },
             {},
             {}});
        QSignalSpy carregado(home, &HomePage::dadosCarregados);
        window->navigator().push(home);
        ASSERT_TRUE(carregado.wait(60000));
    }
    void TearDown() override {
        liberado = true;
        MainWindowLeaveTest::TearDown(); // the home screen goes with the window, before its services
        rig.erp.onRequest({});
    }

    // Starts a manual run and waits until the server holds its users page.
    void sincronizar() {
        liberado = false;
        rig.erp.http().clearLog();
        home->findChild<QPushButton *>(QStringLiteral("syncButton"))->click();
        ASSERT_TRUE(home->progressoDialog() && home->progressoDialog()->isVisible());
        ASSERT_TRUE(FakeErpServer::waitUntil([this] { return !rig.erp.appRequests("users").isEmpty(); }));
    }
    void responder(const char *botao) {
        MessageDialog *pergunta = home->perguntaParada();
        ASSERT_NE(pergunta, nullptr) << botao;
        pergunta->findChild<QPushButton *>(QString::fromLatin1(botao))->click();
        QApplication::processEvents();
    }
    bool completa() {
        return OrderSeed::helper().getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta).has_value();
    }
    // A user only the ERP's list brings.
    int bruno() { return seed.db().scalar("SELECT COUNT(*) FROM usuarios WHERE usuario = 'bruno'").toInt(); }

    ErpClientRig rig;
    std::atomic_bool liberado{true};
    SyncOperations ops;
    SyncRateLimitService rateLimitService{preferences, clock};
    SyncRateLimitProvider syncRateLimit{rateLimitService, preferences};
    HomePage *home = nullptr;
};

// Closing the window while a synchronisation shows its progress, by the title bar or by the
// progress dialog's own close, asks whether to stop it: "Continuar sincronizando" keeps the
// window and the run, which finishes as usual; "Interromper e fechar" stops the run at its next
// safe point (incomplete, no completion recorded, its dialog closed) and closes the window. A
// close while the question is open asks nothing more. The dialog is no modal window: a modal
// one keeps the system's close request from the window, which then does nothing at all.
TEST_F(MainWindowSyncCloseTest, ClosingDuringASynchronisationAsksWhetherToStopIt) {
    // The dialog's close, then the window's while the question is open; the run goes on.
    sincronizar();
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the system's close reaches the window";
    QWidget *sair = home->findChild<QWidget *>(QStringLiteral("logoutButton"));
    EXPECT_FALSE(sair->isEnabled()) << "the screen under the dialog takes no input";
    home->progressoDialog()->close();
    QApplication::processEvents();
    MessageDialog *pergunta = home->perguntaParada();
    ASSERT_TRUE(pergunta && pergunta->isVisible());
    EXPECT_EQ(pergunta->windowTitle(), QString::fromUtf8("Sincronização em andamento"));
    EXPECT_EQ(
        pergunta->text(),
        QString::fromUtf8("A sincronização ainda não terminou. O que já foi sincronizado fica guardado, e "
                          "o restante fica para a próxima sincronização.\n\nDeseja interromper a "
                          "sincronização e fechar?"));
    Screenshots::renderLightAndDark(*pergunta, "home-sync-parar-pergunta");
    EXPECT_THAT(Screenshots::shownTexts(*pergunta),
                testing::IsSupersetOf({"Interromper e fechar", "Continuar sincronizando"}));
    EXPECT_FALSE(fechar());
    EXPECT_EQ(home->findChildren<MessageDialog *>(QStringLiteral("pararSincronizacaoPergunta")).size(), 1)
        << "asked once";
    responder("continuarSincronizandoButton");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(home->sincronizando());
    EXPECT_TRUE(home->progressoDialog() && home->progressoDialog()->isVisible());
    liberado = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !home->sincronizando(); }, 60000));
    EXPECT_EQ(MessageHistory::last().text, QString::fromUtf8("Sincronização concluída"));
    EXPECT_TRUE(completa());
    EXPECT_EQ(bruno(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(sair->isEnabled());

    // The window's close, answered yes: the run stops at once and the window goes.
    seed.db().execute("DELETE FROM usuarios WHERE usuario = 'bruno'");
    seed.db().execute("DELETE FROM sync_control");
    clock.setNow(clock.now().addSecs(HomePage::kCooldownSecs));
    home->tickCooldownManual();
    sincronizar();
    const QPointer<SyncProgressDialog> dialog = home->progressoDialog();
    EXPECT_FALSE(fechar());
    QElapsedTimer relogio;
    relogio.start();
    responder("interromperEFecharButton");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(dialog && dialog->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([] { return !SyncService::emAndamento(); }, 60000));
    // About a second; room for a busy machine, far short of the page the server holds (a minute).
    EXPECT_LT(relogio.elapsed(), 20000);
    EXPECT_FALSE(completa());
    EXPECT_TRUE(syncRateLimit.sincronizacaoParcialPendente());
    EXPECT_EQ(bruno(), 0) << "nothing of the page held when the stop came";
    EXPECT_EQ(rig.erp.appRequests("users").size(), 1) << "nothing asked for after the stop";

    // Nothing lost: the next run brings it all.
    liberado = true;
    EXPECT_EQ(syncRunOutcome(rig, rateLimitService, ops), QString());
    EXPECT_EQ(bruno(), 1);
}

// The close question, asked over a run's progress by the dialog's own close or by the window's,
// sits inside the progress dialog, light and dark: no wider than it and within its edges, with its
// text and both answers whole. Pictured alone and over the progress dialog, as they show.
TEST_F(MainWindowSyncCloseTest, TheCloseQuestionFitsInsideTheProgressDialog) {
    sincronizar();
    const QPointer<SyncProgressDialog> progresso = home->progressoDialog();
    const QSize tamanho = progresso->size();
    for (const bool peloDialogo : {true, false}) {
        SCOPED_TRACE(peloDialogo ? "the progress dialog's close" : "the window's close");
        if (peloDialogo) {
            progresso->close();
            QApplication::processEvents();
        } else {
            EXPECT_FALSE(fechar());
        }
        MessageDialog *pergunta = home->perguntaParada();
        ASSERT_TRUE(pergunta && pergunta->isVisible());
        ASSERT_TRUE(progresso && progresso->isVisible());
        const auto confere = [&](const char *look) {
            SCOPED_TRACE(look);
            const QRect dentro = progresso->geometry();
            const QRect questao = pergunta->frameGeometry();
            EXPECT_TRUE(dentro.contains(questao))
                << "question " << questao.left() << "," << questao.top() << " " << questao.width() << "x"
                << questao.height() << " over progress " << dentro.left() << "," << dentro.top() << " "
                << dentro.width() << "x" << dentro.height();
            EXPECT_LE(questao.width(), dentro.width());
            const QLabel *texto = pergunta->findChild<QLabel *>("dialogText");
            EXPECT_GE(texto->height(), texto->heightForWidth(texto->width())) << "the text is cut";
            for (const char *nome : {"interromperEFecharButton", "continuarSincronizandoButton"}) {
                const auto *botao = pergunta->findChild<QPushButton *>(nome);
                const QRect onde(botao->mapTo(pergunta, QPoint(0, 0)), botao->size());
                EXPECT_TRUE(pergunta->rect().contains(onde)) << nome << " cut off by the question's edge";
                EXPECT_GE(botao->width(), botao->minimumSizeHint().width()) << nome << " squeezed";
            }
        };
        confere("as it opened");
        if (!peloDialogo)
            continue;
        Screenshots::renderLightAndDark(
            *pergunta, "home-sync-parar-pergunta-dentro-do-progresso", [&](bool dark) {
                confere(dark ? "dark" : "light");
                // Both windows as they sit on the screen, the question's edge outlined (the platform's
                // frame and shadow are not pictured).
                QImage tela = progresso->grab().toImage();
                QPainter pintor(&tela);
                const QRect onde(pergunta->geometry().topLeft() - progresso->geometry().topLeft(),
                                 pergunta->size());
                pintor.drawImage(onde.topLeft(), pergunta->grab().toImage());
                pintor.setPen(QPen(dark ? Qt::white : Qt::black, 1, Qt::DashLine));
                pintor.drawRect(onde.adjusted(0, 0, -1, -1));
                pintor.end();
                Screenshots::keep(tela, QStringLiteral("home-sync-parar-pergunta-sobre-progresso-") +
                                            (dark ? "dark" : "light"));
            });
        responder("continuarSincronizandoButton");
        ASSERT_TRUE(home->sincronizando());
        EXPECT_EQ(progresso->size(), tamanho) << "the progress kept the room it took for the question";
    }
    responder("continuarSincronizandoButton");
    EXPECT_EQ(progresso->size(), tamanho) << "the progress kept the room it took for the question";
    liberado = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !home->sincronizando(); }, 60000));
}

// A run that ends on its own while the close question is up: the question no longer says that
// it is running, but that it has ended, and offers to close now or keep the window open. The
// same question serves whoever asked (the window's close or the progress dialog's own), its
// answer theirs: "Fechar" closes the window with the run complete (nothing was stopped),
// "Manter aberta" keeps it, and a later close is taken at once, with nothing left to ask.
struct FimDuranteAPergunta {
    const char *nome;
    bool peloDialogo; // asked by the progress dialog's close, else by the window's
    bool fechar;      // the answer
    friend void PrintTo(const FimDuranteAPergunta &caso, std::ostream *os) { *os << caso.nome; }
};

class MainWindowSyncEndCloseTest : public MainWindowSyncCloseTest,
                                   public testing::WithParamInterface<FimDuranteAPergunta> {};

TEST_P(MainWindowSyncEndCloseTest, ARunThatEndsWhileTheCloseQuestionIsUpIsToldAsEndedAndTheAnswerDecides) {
    const FimDuranteAPergunta caso = GetParam();
    sincronizar();
    if (caso.peloDialogo) {
        home->progressoDialog()->close();
        QApplication::processEvents();
    } else {
        EXPECT_FALSE(fechar());
    }
    ASSERT_TRUE(home->perguntaParada() && home->perguntaParada()->isVisible());
    ASSERT_EQ(home->perguntaParada()->objectName(), "pararSincronizacaoPergunta");

    liberado = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !home->sincronizando(); }, 60000));
    QApplication::processEvents();
    EXPECT_EQ(MessageHistory::last().text, QString::fromUtf8("Sincronização concluída"));
    EXPECT_FALSE(home->progressoDialog());

    QString titulo, texto;
    std::vector<std::string> mostrados;
    ModalScript pergunta;
    pergunta.then<MessageDialog>("fecharAposSincronizacaoPergunta", [&](MessageDialog *d) {
        titulo = d->windowTitle();
        texto = d->text();
        mostrados = Screenshots::shownTexts(*d);
        if (!caso.peloDialogo && !caso.fechar)
            Screenshots::renderLightAndDark(*d, "home-sync-encerrada-pergunta");
        d->findChild<QPushButton *>(caso.fechar ? "fecharAgoraButton" : "manterAbertaButton")->click();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pergunta.answered() == 1; }, 60000))
        << "no question of an ended run in front";
    QApplication::processEvents();
    EXPECT_EQ(titulo, QString::fromUtf8("Sincronização encerrada"));
    EXPECT_EQ(texto, QString::fromUtf8("A sincronização terminou e não há mais nada a interromper.\n\nDeseja "
                                       "fechar agora ou manter a janela aberta?"));
    EXPECT_THAT(mostrados, testing::IsSupersetOf({"Fechar", "Manter aberta"}));
    EXPECT_THAT(mostrados, testing::Not(testing::Contains(testing::HasSubstr("ainda não terminou"))));
    EXPECT_THAT(mostrados, testing::Not(testing::Contains("Continuar sincronizando")));
    EXPECT_TRUE(home->findChildren<MessageDialog *>(QStringLiteral("pararSincronizacaoPergunta")).isEmpty())
        << "the question of a running synchronisation stays";

    EXPECT_EQ(window->isVisible(), !caso.fechar);
    EXPECT_TRUE(completa()) << "the ended run was stopped";
    EXPECT_FALSE(syncRateLimit.sincronizacaoParcialPendente()) << "the ended run reads as incomplete";
    EXPECT_TRUE(QTest::qWaitFor([this] { return !home->perguntaParada(); }, 60000)) << "the question stays";
    if (!caso.fechar) {
        EXPECT_TRUE(fechar()) << "a later close, with no run, is not taken at once";
    }
}

INSTANTIATE_TEST_SUITE_P(Pedidos, MainWindowSyncEndCloseTest,
                         testing::Values(FimDuranteAPergunta{"WindowKeptOpen", false, false},
                                         FimDuranteAPergunta{"WindowClosed", false, true},
                                         FimDuranteAPergunta{"DialogKeptOpen", true, false},
                                         FimDuranteAPergunta{"DialogClosed", true, true}),
                         [](const testing::TestParamInfo<FimDuranteAPergunta> &info) {
                             return std::string(info.param.nome);
                         });

// With nothing to ask (no synchronisation under way), the home screen lets the window go within
// the close itself: the system, closing the windows at a logout, reads a close put off as
// refused.
TEST_F(MainWindowSyncCloseTest, WithNothingToAskTheCloseIsTakenAtOnce) {
    QCloseEvent fechamento;
    QApplication::sendEvent(window.get(), &fechamento);
    EXPECT_TRUE(fechamento.isAccepted());
    EXPECT_EQ(home->perguntaParada(), nullptr);
}

// The backup screen in the window, its restores held at their copy until the test lets them go.
class MainWindowRestoreCloseTest : public MainWindowLeaveTest {
protected:
    void SetUp() override {
        MainWindowLeaveTest::SetUp();
        ScriptedFileDialogs save;
        backup = QDir(dir.path()).filePath("backup.db");
        save.answerSave(backup);
        ASSERT_EQ(service.salvarBackup(save).value("success"), true);
        // Written after the backup: the restored data does not hold it.
        OrderSeed::helper().database()->insertRow(
            "clientes", {{"razao_social", "Depois do backup"}, {"data_criacao", "x"}});
        service.setRestoreStepHook([this](BackupRestoreService::RestoreStep s) {
            if (s == BackupRestoreService::RestoreStep::Copy) {
                copiando = true;
                portao.acquire();
                if (falhar)
                    throw std::runtime_error("o disco do backup foi removido");
            }
        });
        page = new ConfigBackupRestorePage({&service, dialogs, [this] { ++reinicios; }});
        window->navigator().push(page);
    }
    void TearDown() override {
        portao.release(10);
        QThreadPool::globalInstance()->waitForDone();
        MainWindowLeaveTest::TearDown();
        for (const QString &copia : service.copiasAnteriores().all())
            service.copiasAnteriores().remove(copia);
        OrderSeed::helper().closeAndReset();
    }
    // Read from the database file itself: what the next start opens.
    int depoisDoBackup() {
        const std::shared_ptr<Database> arquivo = Database::open(OrderSeed::helper().getDatabaseFilePath());
        const int n =
            arquivo->scalar("SELECT COUNT(*) FROM clientes WHERE razao_social = 'Depois do backup'").toInt();
        arquivo->close();
        return n;
    }

    QTemporaryDir dir;
    QString backup;
    ManualClock relogio{QDateTime(QDate(2025, 3, 10), QTime(9, 15))};
    BackupRestoreService service{OrderSeed::helper(), preferences, relogio};
    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
    QSemaphore portao;
    std::atomic_bool copiando{false};
    ConfigBackupRestorePage *page = nullptr;
    int reinicios = 0;
    std::atomic_bool falhar{false}; // the restore fails at its copy, once let go
    // Starts a restore of the backup and waits until it holds at its copy.
    void restaurar(ModalScript &pergunta) {
        pergunta.then<MessageDialog>("restoreQuestionDialog", [](MessageDialog *d) {
            d->findChild<QPushButton *>("confirmButton")->click();
        });
        dialogs->answerOpenPath(backup);
        page->findChild<ActionTile *>("restoreBackupTile")->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return copiando.load(); }, 60000));
        ASSERT_TRUE(page->isRestoring());
    }
};

// Closing the window while a restore replaces the data waits for it, saying so on screen (a
// second close asks nothing more); once it is done, the restore is in the log as any restore,
// what the next start reads of it is recorded, and the window goes without the restart the
// restore's message would offer.
TEST_F(MainWindowRestoreCloseTest, ACloseDuringARestoreWaitsForItLogsItAndThenCloses) {
    LogFileCapture log;
    ModalScript pergunta;
    restaurar(pergunta);

    EXPECT_FALSE(fechar()) << "closed in the midst of the restore";
    auto *aviso = window->findChild<BusyDialog *>("restauracaoAoFechar");
    ASSERT_TRUE(aviso && aviso->isVisible()) << "nothing on screen says why the window stays";
    EXPECT_EQ(aviso->text(), QString::fromUtf8("Terminando a restauração; o aplicativo fecha em seguida."));
    for (const Screenshots::Rendered &r : Screenshots::renderLightAndDark(*aviso, "restauracao-ao-fechar"))
        EXPECT_EQ(Screenshots::colourAt(r, *aviso, *aviso, {2, 2}).lightness() < 128, r.dark);
    EXPECT_FALSE(fechar());
    EXPECT_EQ(window->findChildren<BusyDialog *>("restauracaoAoFechar").size(), 1) << "said once";
    EXPECT_EQ(depoisDoBackup(), 1) << "nothing replaced yet";

    portao.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 60000)) << "the window stays";
    const QStringList linhas = log.finish();
    EXPECT_EQ(linhas.filter("[BACKUP] Backup restaurado de " + backup).size(), 1)
        << linhas.join('\n').toStdString();
    EXPECT_EQ(linhas.filter("[BACKUP] Restauração concluída com o fechamento do aplicativo").size(), 1)
        << linhas.join('\n').toStdString();
    EXPECT_EQ(reinicios, 0) << "closed as asked, not restarted";
    EXPECT_EQ(window->findChild<QWidget *>("restoreDoneDialog"), nullptr);
    // What the next start reads, as after any restore: the restored data, the state of its last
    // synchronisation and the copy of what it replaced.
    EXPECT_TRUE(preferences.getBool(SyncRateLimitProvider::parcialPendenteKey()).has_value());
    EXPECT_TRUE(preferences.getString(BackupRestoreService::kBackupRestauradoEmKey).has_value());
    EXPECT_EQ(service.copiasAnteriores().all().size(), 1);
    EXPECT_EQ(depoisDoBackup(), 0);
}

// A restore that fails while a close waits for it says why before the window goes: the data
// stays as it was, nothing is kept as a copy, and the failure is in the log.
TEST_F(MainWindowRestoreCloseTest, ARestoreThatFailsWhileACloseWaitsIsToldThenTheWindowCloses) {
    LogFileCapture log;
    ModalScript dialogos;
    restaurar(dialogos);
    EXPECT_FALSE(fechar());
    QString dito;
    // The close's busy dialog is up meanwhile: the step waits for the failure's message.
    dialogos.then<MessageDialog>("restoreFailedDialog", [&dito](MessageDialog *d) {
        dito = d->text();
        Screenshots::renderLightAndDark(*d, "restauracao-ao-fechar-falhou");
        d->findChild<QPushButton *>("closeButton")->click();
    });
    falhar = true;
    portao.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 60000)) << "the window stays";
    EXPECT_EQ(dialogos.answered(), 2) << "the failure was not told before the window went";
    EXPECT_EQ(dito, "Erro ao restaurar: o disco do backup foi removido");
    const QStringList linhas = log.finish();
    EXPECT_EQ(linhas.filter("[BACKUP] Restauração não concluída, com o fechamento do aplicativo").size(), 1)
        << linhas.join('\n').toStdString();
    EXPECT_EQ(reinicios, 0);
    EXPECT_TRUE(service.copiasAnteriores().all().isEmpty());
    EXPECT_EQ(depoisDoBackup(), 1) << "the data stays as it was";
}

// A restore that failed with no close waiting leaves nothing to wait for: a later close is taken
// within the close itself, with nothing on screen about a restore.
TEST_F(MainWindowRestoreCloseTest, AfterARestoreThatFailedACloseIsTakenAtOnce) {
    ModalScript pergunta;
    restaurar(pergunta);
    falhar = true;
    portao.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isRestoring(); }, 60000));
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_EQ(MessageHistory::last().text, "Erro ao restaurar: o disco do backup foi removido");

    QCloseEvent fechamento;
    QApplication::sendEvent(window.get(), &fechamento);
    EXPECT_TRUE(fechamento.isAccepted()) << "the close waits for a restore that has ended";
    EXPECT_EQ(window->findChild<BusyDialog *>("restauracaoAoFechar"), nullptr);
    EXPECT_TRUE(fechar());
    EXPECT_EQ(reinicios, 0);
}

} // namespace
