/*
 * Exercises the backup page: saving, restoring from a chosen file or from a copy kept by an
 * earlier restore, deleting such copies, and the messages and pictures that go with it. Work runs
 * outside the click, so a test arms watchers for the coming dialogs, queues the file answer,
 * clicks a tile and then waits for the page to be idle. The restart is a counter, which also
 * serves as the sign that a restore has finished. A manual clock fixes the names and dates of the
 * kept copies, and database dumps show what a restore changed.
 */
#include "screens/ConfigBackupRestorePage.h"
#include "screens/CopiasGuardadasCard.h"
#include "support/Screenshots.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ProcessTempFolder.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ui/QtFileDialogs.h"
#include "providers/ThemeProvider.h"
#include "services/BackupRestoreService.h"
#include "shared/theme/AppTheme.h"
#include "support/DatabaseDump.h"
#include "support/LogFileCapture.h"
#include "widgets/ActionTile.h"
#include "widgets/AppBar.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the first modal dialog with that object name that shows up (polling, since the
// dialogs open inside slots run by the event loop).
void whenDialog(const QString &objectName, std::function<void(MessageDialog *)> act) {
    // Each call handles one dialog and then ends; a later dialog of the same name needs a new
    // call. The watcher has to be armed before the click, because the code after a click may not
    // run until the dialog has closed.
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, objectName, act] {
        auto *dialog = qobject_cast<MessageDialog *>(QApplication::activeModalWidget());
        // Dialogs with another name are left alone, so watchers for the question and for the final
        // message can be armed together.
        if (!dialog || dialog->objectName() != objectName)
            return;
        // Stopped before acting: the action may run the event loop itself, as one test does by
        // waiting inside the dialog, and the timer would then fire for the same dialog again.
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

// The button is found by object name and must exist in the dialog.
void click(MessageDialog *dialog, const char *button) {
    dialog->findChild<QPushButton *>(button)->click();
}

// A save dialog that stays open until released, to see the page while it works.
class HeldDialogs : public ScriptedFileDialogs {
public:
    // Blocks the thread that calls it until a permit is released, then reports a cancelled choice.
    // This works because saving runs on a worker; the interface thread stays free to inspect the
    // page and release the permit.
    std::optional<QString> saveFile(const SaveFileRequest &) override {
        held.acquire();
        return std::nullopt;
    }
    // Starts without permits, so the first acquire waits. One release lets exactly one save
    // continue.
    QSemaphore held;
};

// The database must be reset before a page is made, and the page destroyed before the database is
// closed again. Tests that need a backup take it before adding the rows whose loss or survival
// they check.
class ConfigBackupRestorePageTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        // Connected before initialize(), so that a change raised during the initialisation would
        // reach the application's style as well.
        QObject::connect(&theme, &ThemeProvider::changed,
                         [this] { AppTheme::apply(*qApp, AppTheme::forActiveTheme(theme.activeTheme())); });
        theme.initialize();
        // The history is shared between pages and tests, and several tests count its entries or
        // expect it to be empty.
        MessageBar::clearHistory();
        helper.database();
        // The database is opened first and then closed and reset, so each test begins without the
        // rows of the one before.
        helper.closeAndReset();
    }
    void TearDown() override {
        // Destroys the page while the database is still open, not after it.
        page.reset();
        helper.closeAndReset();
    }

    // Replaces an earlier page. The restart callback just counts, since a real restart would end
    // the test process.
    void makePage(std::shared_ptr<FileDialogs> fileDialogs) {
        page = std::make_unique<ConfigBackupRestorePage>(
            ConfigBackupRestorePage::Services{&service, std::move(fileDialogs), [this] { ++restarts; }});
        page->resize(760, 720);
        page->show();
    }
    CopiasGuardadasCard *copiesCard() const {
        return page->findChild<CopiasGuardadasCard *>("keptCopiesCard");
    }
    // The card reads the copies after it is shown, so row lookups have to wait for this. On a
    // timeout of 60 seconds it answers false, which callers turn into a failed assertion.
    bool copiesRead() {
        return QTest::qWaitFor([this] { return !copiesCard()->isLoading(); }, 60000);
    }
    // A failed assertion in this helper ends the helper, not the calling test, but still marks the
    // test as failed.
    void removeKeptCopies() {
        for (const QString &copy : service.copiasAnteriores().all())
            ASSERT_TRUE(service.copiasAnteriores().remove(copy));
    }
    ActionTile *tile(const char *name) const { return page->findChild<ActionTile *>(name); }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // Uses its own scripted dialogs, so answers queued for the page are untouched. The name should
    // already end in ".db": saving adds the extension when it is missing, and the path answered
    // here would then not be the file's.
    QString backupNamed(const QString &name) {
        ScriptedFileDialogs save;
        save.answerSave(path(name));
        EXPECT_EQ(service.salvarBackup(save).value("success"), true);
        return path(name);
    }
    // The road of the issue: two finalised orders and a new client with its address, phone,
    // e-mail and store link, none of them sent yet.
    void semearNaoEnviados() {
        auto db = helper.database();
        const QVariantMap criado{{"data_criacao", "2025-03-10T09:00:00.000"}};
        // Adds the creation date to the given values. The map is taken by value, so the caller's
        // map is not changed.
        const auto with = [&](QVariantMap values) {
            values.insert(criado);
            return values;
        };
        // The store and the seller exist so that the orders can refer to them; neither is counted
        // in the warning about unsent work.
        const qint64 loja = db->insertRow("lojas", with({{"nome", "Centro"}}));
        const qint64 vendedor = db->insertRow("vendedores", with({{"nome", "Ana"}}));
        // Marked as a new client, which makes it count as not yet sent.
        const qint64 cliente =
            db->insertRow("clientes", with({{"razao_social", "Mercado Novo"}, {"novo_cliente", 1}}));
        // Two orders, so that the warning has one plural, "2 pedidos", next to its singular
        // counts.
        for (int i = 0; i < 2; ++i)
            db->insertRow("pedidos", with({{"id_loja", loja},
                                           {"id_vendedor", vendedor},
                                           {"id_cliente", cliente},
                                           {"status", "finalizado"},
                                           {"data_pedido", "2025-03-10T09:00:00.000"}}));
        // These three rows carry no creation date, and together with the pending store link they
        // give the remaining counts of the warning.
        db->insertRow("enderecos_cliente", {{"id_cliente", cliente}, {"endereco", "Rua A"}});
        db->insertRow("telefones_cliente", {{"id_cliente", cliente}, {"telefone", "(11) 99999-0000"}});
        db->insertRow("emails_cliente", {{"id_cliente", cliente}, {"email", "compras@mercado.example"}});
        db->insertRow("clientes_lojas", {{"id_cliente", cliente},
                                         {"id_loja", loja},
                                         {"data_vinculacao", "2025-03-10T09:00:00.000"},
                                         {"pendente_sync", 1}});
    }
    // The counts mirror semearNaoEnviados(): 2 orders and one each of client, address, phone,
    // e-mail and store link. Changing the seed means changing this text.
    static inline const QString kAvisoNaoEnviados =
        "Atenção: 2 pedidos, 1 cliente, 1 endereço, 1 telefone, 1 e-mail e 1 vínculo de cliente com loja "
        "ainda não enviados ao servidor ficarão só na cópia guardada, fora dos dados restaurados.";
    // The copy of the replaced database that a restore at the fixture's clock keeps.
    QString copiaGuardada() const {
        // The name ends in the clock's time at the restore: 2025-03-10 09:15:00 gives
        // 20250310_091500. After the clock is advanced this still names the first copy.
        return service.copiasAnteriores().folder() + "/tarnelo_antes_da_restauracao_20250310_091500.db";
    }
    // Contains the full path of the copy, so it fits a restore made at the clock's starting time.
    QString mensagemRestaurado() const {
        return "Dados restaurados. Reinicie o aplicativo e faça uma sincronização para alinhar com o "
               "servidor e evitar duplicatas.\n\nOs dados substituídos ficaram guardados em:\n" +
               copiaGuardada() +
               "\n\nEssa cópia aparece na lista \"Cópias guardadas\" da tela Backup e restauração, de onde "
               "pode ser restaurada ou excluída. As cópias mais antigas só são apagadas sozinhas quando tudo "
               "o que guardam de ainda não enviado ao servidor ou que só existe neste aparelho também está "
               "nos dados em uso.";
    }
    // The plain question, used when a file is restored; a warning about unsent work is a separate
    // text in the dialog and not part of this one.
    static inline const QString kPergunta =
        "Os dados atuais serão substituídos pelos dados do backup. Uma cópia deles ficará guardada e "
        "aparecerá na lista \"Cópias guardadas\", no fim desta tela, de onde pode ser restaurada.\n\nDeseja "
        "continuar?";
    // The question before restoring a kept copy from the list names the copy as its title does.
    static QString perguntaDaCopia(const QString &quando) {
        // The moment is passed in as displayed in the list, for example "10/03/2025 às 09:15:00".
        return "Os dados atuais serão substituídos pelos da cópia guardada em " + quando +
               ". Uma cópia dos dados atuais ficará guardada e aparecerá na lista \"Cópias guardadas\", no "
               "fim desta tela, de onde pode ser restaurada.\n\nDeseja continuar?";
    }
    // Two restores of an empty backup an hour apart over the unsent work: the older copy keeps that
    // work, the newer nothing more. Answers the backup.
    QString duasCopiasGuardadas() {
        // The backup is taken before the seeding, so it holds none of the work. The first restore
        // puts the seeded data into the 09:15 copy; the second replaces an already empty database
        // and keeps that as the 10:15 copy.
        const QString vazio = backupNamed("vazio.db");
        semearNaoEnviados();
        EXPECT_EQ(service.restaurarBackup(vazio).value("success"), true);
        // Without moving the clock both copies would be made at the same time, and the time is
        // what tells their names apart.
        clock.advanceSecs(3600);
        EXPECT_EQ(service.restaurarBackup(vazio).value("success"), true);
        return vazio;
    }
    // A button of the kept copy listed at `index`.
    QPushButton *rowButton(int index, const char *name) const {
        // Rows are named by position, and position 0 is the newest copy. A copy therefore changes
        // its index when a newer one is deleted or added.
        return copiesCard()
            ->findChild<QWidget *>(QString("keptCopy%1").arg(index))
            ->findChild<QPushButton *>(name);
    }
    // Answers an empty message for an empty history, so its text can be compared directly.
    static MessageBar::Shown lastMessage() {
        return MessageBar::history().isEmpty() ? MessageBar::Shown{} : MessageBar::history().last();
    }
    // Waits for saving and restoring; importing is not covered and has to be waited for
    // separately.
    bool waitIdle() {
        return QTest::qWaitFor([this] { return !page->isSaving() && !page->isRestoring(); }, 60000);
    }

    DatabaseHelper &helper = DatabaseHelper::instance();
    InMemoryPreferenceStore preferences;
    ThemeProvider theme{preferences};
    // A fixed start makes copy names, list titles and questions predictable; tests move it by
    // whole hours.
    ManualClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 15))};
    BackupRestoreService service{helper, preferences, clock};
    // The page shares this object, so answers can still be queued after the page has been made.
    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
    std::unique_ptr<ConfigBackupRestorePage> page;
    // Counted over the whole test. A test with several restores has to compare with the earlier
    // value.
    int restarts = 0;
    QTemporaryDir dir;
};

TEST_F(ConfigBackupRestorePageTest, ShowsItsTextsAndEntries) {
    makePage(dialogs);
    EXPECT_EQ(page->findChild<AppBar *>("appBar")->title(), "Backup e restauração");
    QStringList texts;
    // Children come in the order they were created, so the comparison checks that the heading
    // stands before the explanation.
    for (const QLabel *label : page->findChild<QWidget *>("infoCard")->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_EQ(texts,
              QStringList({"Backup total dos dados locais",
                           "Salva uma cópia completa dos dados do app (clientes, pedidos, rotas, produtos, "
                           "etc.) em um arquivo .db. Use a restauração para recuperar em outro aparelho ou "
                           "após reinstalar o app."}));
    const struct {
        const char *name;
        QString title;
        QString subtitle;
    } tiles[] = {
        {"saveBackupTile", "Salvar backup", "Salvar cópia dos dados locais em um arquivo"},
        {"restoreBackupTile", "Restaurar backup", "Substituir dados atuais por um backup da mesma versão"},
        {"importV1Tile", "Importar backup da V1", "Mesclar backup antigo sem substituir os dados atuais"},
    };
    for (const auto &t : tiles) {
        // Stops before the tile is used, as a missing one would be a null pointer in the next
        // checks.
        ASSERT_NE(tile(t.name), nullptr) << t.name;
        EXPECT_EQ(tile(t.name)->title(), t.title);
        EXPECT_EQ(tile(t.name)->subtitle(), t.subtitle);
    }
}

TEST_F(ConfigBackupRestorePageTest, SaveRunsOnAWorkerAndReportsItsResult) {
    // Keeps the worker inside the file dialog, which holds the page in its busy state for as long
    // as the checks need.
    auto held = std::make_shared<HeldDialogs>();
    makePage(held);
    tile("saveBackupTile")->click();
    EXPECT_TRUE(page->isSaving());
    EXPECT_TRUE(tile("saveBackupTile")->isBusy());
    EXPECT_FALSE(tile("saveBackupTile")->isEnabled());
    EXPECT_TRUE(tile("restoreBackupTile")->isEnabled()) << "the other entries stay usable";
    tile("saveBackupTile")->click(); // ignored while busy
    // Lets the worker go on with a cancelled choice, which leads to the message expected below.
    held->held.release();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(tile("saveBackupTile")->isBusy());
    EXPECT_EQ(lastMessage().text, "Operação cancelada.");
    EXPECT_EQ(lastMessage().background, MessageBar::errorColor());
    // One message for two clicks: the second click did not start a save of its own.
    EXPECT_EQ(MessageBar::history().size(), 1);

    // A new page with scripted dialogs for the successful case. The name is given without an
    // extension, and the file is expected as "copia.db".
    makePage(dialogs);
    dialogs->answerSave(path("copia"));
    tile("saveBackupTile")->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lastMessage().text, "Backup salvo com sucesso.");
    EXPECT_EQ(lastMessage().background, MessageBar::successColor());
    EXPECT_TRUE(QFile::exists(path("copia.db")));
}

// The message that names where the replaced data went stays until the seller closes it; closing
// it restarts the application.
TEST_F(ConfigBackupRestorePageTest, RestoreAsksFirstThenRestartsWhenTheSellerClosesTheMessage) {
    const QString backup = backupNamed("antes.db");
    // Inserted after the backup was taken, so the row's absence at the end shows that the data was
    // really replaced.
    helper.database()->execute("INSERT INTO lojas (nome, data_criacao) VALUES ('Depois', 'x')");
    // The extension test ignores letter case for a restore.
    ASSERT_TRUE(QFile::rename(backup, path("ANTES.DB")));
    makePage(dialogs);

    QString confirmation;
    QString confirmColor;
    // Both watchers are armed before the tile is clicked. The texts are collected into strings and
    // compared after the run, outside the dialogs.
    whenDialog("restoreQuestionDialog", [&](MessageDialog *d) {
        confirmation = d->windowTitle() + "|" + d->text() + "|" +
                       d->findChild<QPushButton *>("cancelButton")->text() + "|" +
                       d->findChild<QPushButton *>("confirmButton")->text();
        // Read while the dialog is open, because the dialog may no longer exist when the colour is
        // compared.
        confirmColor = d->findChild<QPushButton *>("confirmButton")->styleSheet();
        click(d, "confirmButton");
    });
    QString done;
    whenDialog("restoreDoneDialog", [&](MessageDialog *d) {
        done = d->windowTitle() + "|" + d->text() + "|" +
               d->findChild<QPushButton *>("restartNowButton")->text();
        QTest::keyClick(d, Qt::Key_Escape); // cannot be dismissed
        // Runs the event loop inside the open dialog for longer than 2 seconds, so that a timed
        // close would have happened by the next line.
        QTest::qWait(2500);
        EXPECT_TRUE(d->isVisible()) << "still there after the 2 s it once had";
        EXPECT_EQ(restarts, 0);
        click(d, "restartNowButton");
    });
    dialogs->answerOpenPath(path("ANTES.DB"));
    tile("restoreBackupTile")->click();
    // The restart is the last step of this flow and therefore the sign that it is through; being
    // idle is waited for after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts > 0; }, 60000));
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(confirmation, "Restaurar backup|" + kPergunta + "|Cancelar|Restaurar");
    // The style sheet is searched for the theme's error colour by name, so the check follows the
    // theme instead of a fixed value.
    EXPECT_TRUE(confirmColor.contains(AppTheme::current().colors.error.name())) << "red Restaurar";
    EXPECT_EQ(done, "Restauração concluída|" + mensagemRestaurado() +
                        "\n\nO aplicativo será reiniciado ao fechar esta mensagem.|Reiniciar agora");
    EXPECT_EQ(restarts, 1);
    // The database is asked for again through the helper instead of through a handle from before
    // the restore, because the restore replaced it.
    EXPECT_EQ(helper.database()->scalar("SELECT count(*) FROM lojas WHERE nome = 'Depois'"), qint64(0));
    const OpenFileRequest request = dialogs->openRequests().first();
    EXPECT_EQ(request.title, "Selecionar arquivo de backup (.db)");
    // The page asks for the contents as well as the path, which is what lets it work with pickers
    // that hand out bytes without a path.
    EXPECT_TRUE(request.withBytes);
    // Databases offered first, any file second.
    EXPECT_EQ(QtFileDialogs::filterText(request.filters), "Banco de dados (*.db);;Todos os arquivos (*)");
}

TEST_F(ConfigBackupRestorePageTest, RestartNowRestartsOnce) {
    const QString backup = backupNamed("agora.db");
    makePage(dialogs);
    whenDialog("restoreQuestionDialog", [](MessageDialog *d) { click(d, "confirmButton"); });
    whenDialog("restoreDoneDialog", [](MessageDialog *d) { click(d, "restartNowButton"); });
    dialogs->answerOpenPath(backup);
    tile("restoreBackupTile")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts > 0; }, 60000));
    // Leaves time for a second restart to show up; the count is checked after it.
    QTest::qWait(250);
    EXPECT_EQ(restarts, 1);
}

TEST_F(ConfigBackupRestorePageTest, CancelledOrRefusedRestoreChangesNothing) {
    const QString backup = backupNamed("recusa.db");
    // Makes the current data differ from the backup, so that an unwanted restore would show in the
    // dump.
    helper.database()->execute("INSERT INTO lojas (nome, data_criacao) VALUES ('Fica', 'x')");
    const QStringList before = DatabaseDump::of(*helper.database());
    makePage(dialogs);

    // "Cancelar" at the question.
    bool asked = false;
    // The flag is needed because a cancelled restore leaves no message to wait for.
    whenDialog("restoreQuestionDialog", [&](MessageDialog *d) {
        asked = true;
        click(d, "cancelButton");
    });
    dialogs->answerOpenPath(backup);
    tile("restoreBackupTile")->click();
    // Waiting for idleness alone could succeed before the question has even appeared, so the
    // question is waited for first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, 60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(MessageBar::history().isEmpty());
    // The copy of the current data is made for a restore that goes ahead; a cancelled one leaves
    // none behind.
    EXPECT_TRUE(service.copiasAnteriores().all().isEmpty());

    // A file that is not a database, under the right extension: refused by the service.
    QFile text(path("texto.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The name passes the extension check, so the file gets as far as the question and is refused
    // when its contents are examined.
    text.write("texto");
    text.close();
    whenDialog("restoreQuestionDialog", [](MessageDialog *d) { click(d, "confirmButton"); });
    dialogs->answerOpenPath(path("texto.db"));
    tile("restoreBackupTile")->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lastMessage().text, "Erro ao restaurar: o arquivo não é um banco de dados.");
    EXPECT_EQ(lastMessage().background, MessageBar::errorColor());
    // Compares the whole database, which covers the cancelled and the refused attempt together.
    EXPECT_EQ(DatabaseDump::of(*helper.database()), before);
    EXPECT_EQ(restarts, 0);
}

// Before anything is replaced, the question names the work that was never sent and would be lost;
// with nothing pending it is the plain question.
TEST_F(ConfigBackupRestorePageTest, TheQuestionNamesTheUnsentWorkARestoreWouldLose) {
    // Taken before the unsent work is added, so restoring it would drop all of that work from the
    // live data.
    const QString backup = backupNamed("antigo.db");
    semearNaoEnviados();
    makePage(dialogs);
    // Answers the question with `button` and says what it showed.
    const auto ask = [&](const char *button) {
        std::vector<std::string> shown;
        // Remains unchanged when the dialog has no warning label, which is how the plain question
        // is recognised later.
        QString warningColour = "(none)";
        whenDialog("restoreQuestionDialog", [&, button](MessageDialog *d) {
            shown = Screenshots::shownTexts(*d);
            if (const auto *warning = d->findChild<QLabel *>("restoreLossWarning"))
                warningColour = warning->styleSheet();
            click(d, button);
        });
        dialogs->answerOpenPath(backup);
        tile("restoreBackupTile")->click();
        // The texts are filled by the watcher, so a non-empty list means that the question was
        // shown and is being answered. For "confirmButton" the caller still has to wait for the
        // restore.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 60000));
        return std::pair{shown, warningColour};
    };

    const auto [shown, colour] = ask("cancelButton");
    // An exact list: the warning stands between the title and the question, and nothing else is
    // shown.
    EXPECT_THAT(shown, testing::ElementsAre("Restaurar backup", kAvisoNaoEnviados.toStdString(),
                                            kPergunta.toStdString(), "Cancelar", "Restaurar"));
    EXPECT_TRUE(colour.contains(AppTheme::current().colors.error.name())) << colour.toStdString();
    ASSERT_TRUE(waitIdle());

    // Restored, the backup has nothing pending: the next question is the plain one.
    whenDialog("restoreDoneDialog", [](MessageDialog *d) { click(d, "restartNowButton"); });
    ask("confirmButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts > 0; }, 60000));
    ASSERT_TRUE(waitIdle());
    // The same backup is offered again. The live data now equals it and contains no unsent work,
    // so the warning label is gone.
    const auto [plain, none] = ask("cancelButton");
    EXPECT_THAT(plain, testing::ElementsAre("Restaurar backup", testing::StartsWith("Os dados atuais serão"),
                                            "Cancelar", "Restaurar"));
    EXPECT_EQ(none, "(none)");
    ASSERT_TRUE(waitIdle());
}

TEST_F(ConfigBackupRestorePageTest, FileChoiceNeedsADatabaseFileItCanRead) {
    makePage(dialogs);
    bool asked = false;
    // Arms a watcher that records an unexpected question and cancels it, so that a wrong
    // acceptance fails the check instead of blocking the test.
    const auto noQuestion = [&] {
        whenDialog("restoreQuestionDialog", [&](MessageDialog *d) {
            asked = true;
            click(d, "cancelButton");
        });
    };
    // The extension is judged by the file's name even when a path is given. Without a path, both
    // absent and empty bytes count as unreadable. A picker error shows its message, or its code
    // when the message is empty: "sem gerenciador" in one case, "no_activity" in the other.
    const struct {
        ScriptedFileDialogs::OpenAnswer answer;
        QString message;
    } refused[] = {
        {PickedFile{"dados.txt", path("dados.txt"), std::nullopt},
         "Escolha um arquivo de backup com extensão .db."},
        {PickedFile{"dados.db", "", std::nullopt}, "Não foi possível ler o arquivo selecionado."},
        {PickedFile{"dados.db", "", QByteArray()}, "Não foi possível ler o arquivo selecionado."},
        {FileDialogError("no_activity", "sem gerenciador"),
         "Não foi possível abrir o seletor de arquivos (sem gerenciador). Atualize o app ou verifique se há "
         "um "
         "gerenciador de arquivos disponível."},
        {FileDialogError("no_activity", ""),
         "Não foi possível abrir o seletor de arquivos (no_activity). Atualize o app ou verifique se há um "
         "gerenciador de arquivos disponível."},
    };
    for (const auto &c : refused) {
        // Each case must be judged by its own message, not by the one before.
        MessageBar::clearHistory();
        noQuestion();
        dialogs->answerOpen(c.answer);
        tile("restoreBackupTile")->click();
        // Gives a question time to appear before the flag is checked.
        QTest::qWait(20);
        EXPECT_FALSE(asked) << c.message.toStdString();
        EXPECT_EQ(lastMessage().text, c.message);
        EXPECT_EQ(lastMessage().background, MessageBar::errorColor());
    }

    // A cancelled choice says nothing.
    MessageBar::clearHistory();
    // Cancelling differs from the errors above: the seller ended it deliberately, and the page
    // reports nothing.
    dialogs->answerOpen(ScriptedFileDialogs::Cancel{});
    tile("restoreBackupTile")->click();
    EXPECT_TRUE(MessageBar::history().isEmpty());
}

// Bytes a picker hands out without a path are staged in the process's own temporary folder (never
// in the shared one, where another user could plant a link under the name), used from there, and
// removed once the flow that read them ends: cancelled, restored, or refused.
TEST_F(ConfigBackupRestorePageTest, BytesWithoutAPathAreReadFromATemporaryFileRemovedAfterwards) {
    makePage(dialogs);
    QDir temp(ProcessTempFolder::path());
    // An empty path would make QDir refer to the current directory, and the checks below would
    // look in the wrong place.
    ASSERT_FALSE(ProcessTempFolder::path().isEmpty());
    const QDir shared(QDir::tempPath());
    // The shared folder may hold matching names from elsewhere, so it is compared before and after
    // instead of being expected empty.
    const QStringList sharedBefore = shared.entryList({"restore_backup_*.db", "import_v1_backup_*.db"});
    const QStringList stagedBefore = temp.entryList({"restore_backup_*.db", "import_v1_backup_*.db"});
    // Answers the staged files that were not there at the start, so leftovers do not count as
    // files of this test.
    const auto stagedNow = [&] {
        QStringList staged = temp.entryList({"restore_backup_*.db", "import_v1_backup_*.db"});
        for (const QString &name : stagedBefore)
            staged.removeAll(name);
        return staged;
    };
    QStringList stagedWhileAsked;
    QByteArray bytesWhileAsked;
    // The staged file is examined inside the dialog, while the flow is paused: it is removed once
    // the flow ends.
    whenDialog("restoreQuestionDialog", [&](MessageDialog *d) {
        stagedWhileAsked = stagedNow();
        // Read only when exactly one file is there; with none or several, the size check after the
        // run reports it.
        if (stagedWhileAsked.size() == 1) {
            QFile stagedFile(temp.filePath(stagedWhileAsked.first()));
            if (stagedFile.open(QIODevice::ReadOnly))
                bytesWhileAsked = stagedFile.readAll();
        }
        click(d, "cancelButton");
    });
    // A name in capitals, no path and just bytes: the contents need not be a database, as the
    // question comes before they are examined.
    dialogs->answerOpen(PickedFile{"celular.DB", "", QByteArray("bytes do backup")});
    tile("restoreBackupTile")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stagedWhileAsked.isEmpty(); }, 60000));
    ASSERT_EQ(stagedWhileAsked.size(), 1);
    // The staged name is built by the page: a fixed prefix, thirteen digits and ".db". The picked
    // file's own name does not appear in it.
    EXPECT_TRUE(
        QRegularExpression("^restore_backup_\\d{13}\\.db$").match(stagedWhileAsked.first()).hasMatch());
    EXPECT_EQ(bytesWhileAsked, "bytes do backup");
    EXPECT_EQ(shared.entryList({"restore_backup_*.db", "import_v1_backup_*.db"}), sharedBefore);
    ASSERT_TRUE(waitIdle());
    // Waited for, because the removal may come slightly after the page is idle again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stagedNow().isEmpty(); }, 60000)) << "after a cancelled restore";

    whenDialog("restoreQuestionDialog", [](MessageDialog *d) { click(d, "confirmButton"); });
    whenDialog("restoreDoneDialog", [](MessageDialog *d) { click(d, "restartNowButton"); });
    QFile backup(backupNamed("do-celular.db"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // This time the bytes are a real backup, so the restore runs to its end using the staged file.
    dialogs->answerOpen(PickedFile{"do-celular.db", "", backup.readAll()});
    tile("restoreBackupTile")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts > 0; }, 60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stagedNow().isEmpty(); }, 60000)) << "after a restore";

    // The import stages its bytes in the same folder under its own prefix, and has to clean up on
    // failure too. These bytes are refused during the analysis.
    dialogs->answerOpen(PickedFile{"v1.db", "", QByteArray("não é um banco")});
    tile("importV1Tile")->click();
    // Importing has its own flag, which waitIdle() does not look at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isImporting(); }, 60000));
    EXPECT_TRUE(lastMessage().text.startsWith("Erro ao analisar backup")) << lastMessage().text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stagedNow().isEmpty(); }, 60000)) << "after a refused import";
}

// The copies earlier restores kept are listed newest first, with when, their size and what they
// hold, and their total. "Excluir" asks first, naming what would go; "Restaurar" runs the restore's
// question and brings the copy's data back, and the copy then leaves the list.
TEST_F(ConfigBackupRestorePageTest, KeptCopiesAreListedAndRestoredOrDeletedFromTheList) {
    const QString vazio = backupNamed("vazio.db");
    semearNaoEnviados();
    // The full contents before the first restore, kept to prove at the end that the older copy
    // brings all of it back.
    const QStringList withWork = DatabaseDump::of(*helper.database());
    ASSERT_EQ(service.restaurarBackup(vazio).value("success"), true);
    // One hour later, so the second copy is named 20250310_101500 and sorts after the first.
    clock.advanceSecs(3600);
    ASSERT_EQ(service.restaurarBackup(vazio).value("success"), true);
    const QString older = copiaGuardada();
    const QString newer =
        service.copiasAnteriores().folder() + "/tarnelo_antes_da_restauracao_20250310_101500.db";
    // The service lists the oldest first while the card shows the newest first: the newer copy is
    // row 0 on screen and the older is row 1.
    ASSERT_EQ(service.copiasAnteriores().all(), (QStringList{older, newer}));
    // Sizes are formatted by the service's own function, so the test does not repeat the rounding
    // or the units.
    const auto size = [](const QString &file) {
        return BackupRestoreService::textoTamanho(QFileInfo(file).size());
    };
    const QString holds =
        "Guarda 2 pedidos, 1 cliente, 1 endereço, 1 telefone, 1 e-mail e 1 vínculo de cliente com "
        "loja ainda não enviados ao servidor, fora dos dados em uso.";

    makePage(dialogs);
    // Right after the page is shown the list is still being read; the rows are looked up after the
    // wait below.
    EXPECT_TRUE(copiesCard()->isLoading());
    ASSERT_TRUE(copiesRead());
    // A missing row gives an empty list, which is used further down to show that a copy has left
    // the list.
    const auto rowTexts = [&](int index) {
        const QWidget *row = copiesCard()->findChild<QWidget *>(QString("keptCopy%1").arg(index));
        return row ? Screenshots::shownTexts(*row) : std::vector<std::string>{};
    };
    // The total is formatted from the summed bytes. Adding two already rounded sizes could give a
    // different text.
    EXPECT_EQ(copiesCard()->findChild<QLabel *>("keptCopiesSummary")->text(),
              "2 cópias, " +
                  BackupRestoreService::textoTamanho(QFileInfo(older).size() + QFileInfo(newer).size()) +
                  " no total");
    // The newer copy was made from the database after the first restore, which was empty of unsent
    // work, so it holds nothing that the live data lacks.
    EXPECT_THAT(rowTexts(0),
                testing::ElementsAre("Guardada em 10/03/2025 às 10:15:00", size(newer).toStdString(),
                                     "Tudo o que guarda de ainda não enviado ao servidor ou que só existe "
                                     "neste aparelho também está nos dados em uso.",
                                     "Restaurar", "Excluir"));
    // The older copy holds the seeded work, and its text lists the same counts as the warning
    // before a restore.
    EXPECT_THAT(rowTexts(1),
                testing::ElementsAre("Guardada em 10/03/2025 às 09:15:00", size(older).toStdString(),
                                     holds.toStdString(), "Restaurar", "Excluir"));

    // "Excluir" asks first; "Cancelar" keeps the copy.
    QString asked;
    whenDialog("deleteKeptCopyDialog", [&](MessageDialog *d) {
        asked = d->windowTitle() + "|" + d->text();
        click(d, "cancelButton");
    });
    // The dialog runs inside the click, so its text can be compared as soon as the click returns.
    rowButton(1, "deleteKeptCopyButton")->click();
    EXPECT_EQ(asked,
              "Excluir cópia guardada|A cópia guardada em 10/03/2025 às 09:15:00 (" + size(older) +
                  ") será apagada deste aparelho.\n\nEla guarda 2 pedidos, 1 cliente, 1 endereço, 1 "
                  "telefone, 1 e-mail e 1 vínculo de cliente com loja ainda não enviados ao servidor, fora "
                  "dos dados em uso. Tudo isso será perdido.\n\nDeseja excluir?");
    EXPECT_TRUE(QFile::exists(older));

    // A deletion goes into the log, as a restore does.
    whenDialog("deleteKeptCopyDialog", [&](MessageDialog *d) { click(d, "confirmButton"); });
    // Started before the click and finished after it, so that the captured lines include the entry
    // for this deletion.
    LogFileCapture log;
    rowButton(0, "deleteKeptCopyButton")->click();
    const QString logged = log.finish().join('\n');
    EXPECT_TRUE(logged.contains("[BACKUP] Cópia guardada excluída pelo vendedor: " + newer))
        << logged.toStdString();
    EXPECT_FALSE(QFile::exists(newer));
    EXPECT_EQ(lastMessage().text, "Cópia excluída.");
    // Deleting makes the card read its list again. The older copy then moves from row 1 to row 0.
    ASSERT_TRUE(copiesRead());
    EXPECT_THAT(rowTexts(0), testing::Contains(holds.toStdString()));
    EXPECT_TRUE(rowTexts(1).empty());

    // "Restaurar" of the copy: the question names it, then its data is live again and it leaves
    // the list; the database it replaced is the new copy.
    clock.advanceSecs(3600);
    QString question;
    whenDialog("restoreQuestionDialog", [&](MessageDialog *d) {
        question = d->text();
        click(d, "confirmButton");
    });
    // While it runs, no copy can be restored again or deleted, nor a backup saved or imported.
    bool usableWhileRestoring = true;
    whenDialog("restoreDoneDialog", [&](MessageDialog *d) {
        // A single enabled control makes this true, so a false result means that the card and both
        // tiles were disabled. It starts as true so that a dialog that did not appear fails the
        // check too.
        usableWhileRestoring = copiesCard()->isEnabled() || tile("saveBackupTile")->isEnabled() ||
                               tile("importV1Tile")->isEnabled();
        click(d, "restartNowButton");
    });
    rowButton(0, "restoreKeptCopyButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts > 0; }, 60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(usableWhileRestoring);
    EXPECT_EQ(question, perguntaDaCopia("10/03/2025 às 09:15:00"));
    // The dump equals the one from before the first restore, so the unsent work is back
    // completely.
    EXPECT_EQ(DatabaseDump::of(*helper.database()), withWork);
    const QString replaced =
        service.copiasAnteriores().folder() + "/tarnelo_antes_da_restauracao_20250310_111500.db";
    // One copy remains: the restored one has left the list and the data it replaced has taken its
    // place.
    EXPECT_EQ(service.copiasAnteriores().all(), QStringList{replaced});
    ASSERT_TRUE(copiesRead());
    EXPECT_THAT(rowTexts(0), testing::Contains("Guardada em 10/03/2025 às 11:15:00"));
    EXPECT_TRUE(tile("saveBackupTile")->isEnabled());
    EXPECT_TRUE(tile("importV1Tile")->isEnabled());
    EXPECT_TRUE(rowTexts(1).empty());
    // The controls that were blocked during the restore are usable again.
    EXPECT_TRUE(rowButton(0, "restoreKeptCopyButton")->isEnabled());
}

// A copy deleted or moved behind the application's back (by the file manager) is not acted on:
// "Restaurar" and "Excluir" say that it no longer exists, log it and read the list again, asking
// nothing; the list is read again each time the screen shows.
TEST_F(ConfigBackupRestorePageTest, ACopyRemovedBehindTheApplicationsBackIsNotOffered) {
    const QString vazio = duasCopiasGuardadas();
    const QString older = copiaGuardada();
    const QString newer =
        service.copiasAnteriores().folder() + "/tarnelo_antes_da_restauracao_20250310_101500.db";
    makePage(dialogs);
    ASSERT_TRUE(copiesRead());
    // Counts the rows by probing keptCopy0, keptCopy1 and so on until one is missing, which relies
    // on the numbering having no gaps.
    const auto rows = [&] {
        int n = 0;
        while (copiesCard()->findChild<QWidget *>(QString("keptCopy%1").arg(n)))
            ++n;
        return n;
    };
    ASSERT_EQ(rows(), 2);
    QStringList asked;
    // Armed once for both actions. A dialog that appears despite the missing file is recorded by
    // name and cancelled, so the test goes on and fails at the comparison.
    for (const char *question : {"restoreQuestionDialog", "deleteKeptCopyDialog"})
        whenDialog(question, [&asked](MessageDialog *d) {
            asked << d->objectName();
            click(d, "cancelButton");
        });

    // The older copy is row 1 while both are listed. Once it is gone the newer one is alone and
    // stays row 0, so the order of these two actions fits the rows.
    const struct {
        const char *button;
        int row;
        QString copy;
        QString when;
    } actions[] = {{"restoreKeptCopyButton", 1, older, "10/03/2025 às 09:15:00"},
                   {"deleteKeptCopyButton", 0, newer, "10/03/2025 às 10:15:00"}};
    int left = 2;
    for (const auto &action : actions) {
        SCOPED_TRACE(action.button);
        // Deleted directly on disk while the page still lists it, which is the situation under
        // test.
        ASSERT_TRUE(QFile::remove(action.copy));
        LogFileCapture log;
        rowButton(action.row, action.button)->click();
        // The history is empty at this point, so the first text to appear belongs to this click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lastMessage().text.isEmpty(); }, 60000));
        EXPECT_EQ(lastMessage().text, "A cópia guardada em " + action.when +
                                          " não existe mais: foi apagada ou movida por fora do aplicativo. A "
                                          "lista foi atualizada.");
        ASSERT_TRUE(copiesRead());
        // The card drops the missing copy: 2 rows become 1 after the first action and 0 after the
        // second.
        EXPECT_EQ(rows(), --left);
        const QString logged = log.finish().join('\n');
        EXPECT_TRUE(logged.contains(
            "Cópia guardada não existe mais (apagada ou movida por fora do aplicativo): " + action.copy))
            << logged.toStdString();
        if (action.row == 1) { // the message over the list, in both looks
            for (const Screenshots::Rendered &shot :
                 Screenshots::renderLightAndDark(*page, "config-backup-copia-inexistente")) {
                EXPECT_THAT(Screenshots::shownTexts(*page),
                            testing::Contains(lastMessage().text.toStdString()))
                    << shot.dark;
            }
        }
        // Empties the history for the wait in the next round, which would otherwise end at once on
        // the old message.
        MessageBar::clearHistory();
    }
    // A last chance for a late dialog to reach the watchers before the list of questions is
    // compared.
    QTest::qWait(50);
    EXPECT_EQ(asked, QStringList()) << "nothing was asked about a copy that is gone";
    EXPECT_EQ(restarts, 0);

    // A copy made meanwhile shows when the screen shows again.
    clock.advanceSecs(3600);
    // Made through the service and not through the page, so the page learns of the copy by being
    // shown again.
    ASSERT_EQ(service.restaurarBackup(vazio).value("success"), true);
    page->hide();
    page->show();
    ASSERT_TRUE(copiesRead());
    EXPECT_EQ(rows(), 1);
}

// The list of kept copies and the question before deleting one, in the light and dark looks.
TEST_F(ConfigBackupRestorePageTest, KeptCopiesRenderInLightAndDark) {
    duasCopiasGuardadas();
    makePage(dialogs);
    ASSERT_TRUE(copiesRead());
    // Taller than the usual page, to leave room for both rows of the list.
    page->resize(760, 1000);
    for (const Screenshots::Rendered &shot :
         Screenshots::renderLightAndDark(*copiesCard(), "config-backup-copias")) {
        // Row 1 is the lower of the two; checking that its button is drawn shows that the picture
        // reaches the end of the list.
        const QWidget *row = copiesCard()->findChild<QWidget *>("keptCopy1");
        ASSERT_NE(row, nullptr);
        const QWidget &restaurar = *row->findChild<QWidget *>("restoreKeptCopyButton");
        EXPECT_TRUE(Screenshots::drawsIn(shot, *copiesCard(), restaurar)) << shot.dark;
        EXPECT_THAT(Screenshots::shownTexts(*copiesCard()),
                    testing::IsSupersetOf({"Cópias guardadas", "Guardada em 10/03/2025 às 10:15:00",
                                           "Guardada em 10/03/2025 às 09:15:00", "Restaurar", "Excluir"}));
    }
    whenDialog("deleteKeptCopyDialog", [&](MessageDialog *d) {
        for (const Screenshots::Rendered &shot :
             Screenshots::renderLightAndDark(*d, "config-backup-copia-excluir")) {
            const QWidget &excluir = *d->findChild<QWidget *>("confirmButton");
            // The button that deletes has to carry red in both looks; one red pixel within its
            // area is enough.
            EXPECT_TRUE(Screenshots::anyPixel(shot, *d, excluir, Screenshots::isRed)) << shot.dark;
        }
        click(d, "cancelButton");
    });
    rowButton(1, "deleteKeptCopyButton")->click();
    // The dialog was cancelled after its pictures, so both copies are still there.
    EXPECT_EQ(service.copiasAnteriores().all().size(), 2);
}

// Renders the page idle and busy, and both restore dialogs, in the light and dark looks.
// With TARNELO_SCREENSHOT_DIR set, the pictures are kept there for a person to look at.
TEST_F(ConfigBackupRestorePageTest, RendersInLightAndDark) {
    const QString shots = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    // Does nothing without a folder, so an ordinary run leaves no files but still performs the
    // checks.
    const auto save = [&](const QImage &image, const QString &name) {
        if (!shots.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(shots).filePath(name)));
        }
    };
    // One backup of the empty database serves both passes, and restoring it returns the data to
    // the same starting point for the second.
    const QString backup = backupNamed("imagens.db");
    // Holds a save for the busy picture and, being a scripted dialog too, answers the file choice
    // of the restore.
    auto held = std::make_shared<HeldDialogs>();
    for (const auto &[mode, suffix, background] :
         {std::tuple{AppThemeMode::light, QString("light"), QColor(Qt::white)},
          std::tuple{AppThemeMode::dark, QString("dark"), QColor(0x0A, 0x18, 0x1C)}}) {
        theme.setMode(mode);
        // The restore in the light pass keeps a copy. Without this the dark pass would not show
        // "Nenhuma cópia guardada." in its idle picture.
        removeKeptCopies();
        makePage(held);
        ASSERT_TRUE(copiesRead());
        QApplication::processEvents();
        QImage image = page->grab().toImage();
        // A point 4 pixels from the lower left corner, where the page's background shows.
        EXPECT_EQ(image.pixelColor(4, image.height() - 4), background) << suffix.toStdString();
        save(image, "config-backup-" + suffix + ".png");
        const bool dark = mode == AppThemeMode::dark;
        // Each tile's icon in its own colour: green, blue, orange.
        const auto icone = [&](const Screenshots::Rendered &shot, const char *nome,
                               const std::function<bool(const QColor &)> &cor) {
            // Looks for the colour in the left 64 pixels of the tile, where its icon stands, so
            // that colours elsewhere in the tile do not count.
            const QWidget &t = *tile(nome);
            return Screenshots::anyPixel(shot, *page, t, cor, {0, 0, 64, t.height()});
        };
        const auto azul = [](const QColor &c) {
            // Blue has to exceed red by more than 80 and green by more than 40. For example 33,
            // 150, 243 passes, as 243 is above 113 and above 190, while a grey with equal parts
            // fails.
            return c.blue() > c.red() + 80 && c.blue() > c.green() + 40;
        };
        const Screenshots::Rendered parado{dark, image};
        EXPECT_TRUE(icone(parado, "saveBackupTile", Screenshots::isGreen)) << suffix.toStdString();
        EXPECT_TRUE(icone(parado, "restoreBackupTile", azul)) << suffix.toStdString();
        EXPECT_TRUE(icone(parado, "importV1Tile", Screenshots::isOrange)) << suffix.toStdString();
        // The complete list of texts in order, ending with the note for an empty list of copies.
        EXPECT_THAT(Screenshots::shownTexts(*page),
                    testing::ElementsAre(
                        "Backup e restauração", "Backup total dos dados locais",
                        testing::StartsWith("Salva uma cópia completa dos dados do app"), "Salvar backup",
                        "Salvar cópia dos dados locais em um arquivo", "Restaurar backup",
                        "Substituir dados atuais por um backup da mesma versão", "Importar backup da V1",
                        "Mesclar backup antigo sem substituir os dados atuais", "Cópias guardadas",
                        testing::StartsWith("Cada restauração guarda aqui"), "Nenhuma cópia guardada."));

        tile("saveBackupTile")->click();
        // Lets the busy state be painted before the picture is taken; the save itself is waiting
        // in the held dialog.
        QApplication::processEvents();
        const QImage ocupada = page->grab().toImage();
        save(ocupada, "config-backup-busy-" + suffix + ".png");
        // While saving, its tile greys its icon and spins in the primary colour where the other
        // tiles show their arrow.
        const Screenshots::Rendered salvando{dark, ocupada};
        const auto ponta = [&](const char *nome) {
            // Looks at a band 40 pixels wide that starts 48 before the right edge. In a tile 700
            // wide it covers 652 to 691 and leaves out the last 8.
            const QWidget &t = *tile(nome);
            return Screenshots::anyPixel(salvando, *page, t, Screenshots::isPrimary,
                                         {t.width() - 48, 0, 40, t.height()});
        };
        EXPECT_TRUE(ponta("saveBackupTile")) << suffix.toStdString();
        EXPECT_FALSE(ponta("restoreBackupTile")) << suffix.toStdString();
        // The icon's green must be gone while saving, which tells the busy picture from the idle
        // one.
        EXPECT_FALSE(icone(salvando, "saveBackupTile", Screenshots::isGreen)) << suffix.toStdString();
        // One permit for the one save of this pass, so the semaphore is back at zero for the next.
        held->held.release();
        ASSERT_TRUE(waitIdle());

        held->answerOpenPath(backup);
        // Added after the backup and after the save has ended, so the question has something to
        // warn about. In the second pass the restore has already removed the first pass's rows,
        // and the counts are the same.
        semearNaoEnviados();
        whenDialog("restoreQuestionDialog", [&](MessageDialog *d) {
            const QImage pergunta = d->grab().toImage();
            save(pergunta, "config-backup-restore-question-" + suffix + ".png");
            const QWidget &restaurar = *d->findChild<QWidget *>("confirmButton");
            EXPECT_TRUE(Screenshots::anyPixel({dark, pergunta}, *d, restaurar, Screenshots::isRed))
                << "the answer that replaces the data in red, " << suffix.toStdString();
            const QWidget *aviso = d->findChild<QWidget *>("restoreLossWarning");
            // The label is tested for null before its area is used, so a missing warning fails the
            // check instead of crashing the test.
            EXPECT_TRUE(aviso && Screenshots::anyPixel({dark, pergunta}, *d, *aviso, Screenshots::isRed))
                << "what would be lost in red, " << suffix.toStdString();
            EXPECT_THAT(Screenshots::shownTexts(*d),
                        testing::ElementsAre("Restaurar backup", kAvisoNaoEnviados.toStdString(),
                                             testing::StartsWith("Os dados atuais serão"), "Cancelar",
                                             "Restaurar"));
            click(d, "confirmButton");
        });
        whenDialog("restoreDoneDialog", [&](MessageDialog *d) {
            save(d->grab().toImage(), "config-backup-restore-done-" + suffix + ".png");
            // The path of the copy depends on the folder, so the message is checked by its start
            // and by the fixed part of the file name.
            EXPECT_THAT(
                Screenshots::shownTexts(*d),
                testing::ElementsAre("Restauração concluída",
                                     testing::AllOf(testing::StartsWith("Dados restaurados."),
                                                    testing::HasSubstr("tarnelo_antes_da_restauracao_")),
                                     "Reiniciar agora"));
            click(d, "restartNowButton");
        });
        // The counter runs over both passes: the dark pass starts with 1 and must wait for 2.
        const int before = restarts;
        tile("restoreBackupTile")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return restarts > before; }, 60000));
        ASSERT_TRUE(waitIdle());
    }
}

} // namespace
