#include "screens/ConfigBackupRestorePage.h"
#include "screens/CopiasGuardadasCard.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "providers/ThemeProvider.h"
#include "services/BackupRestoreService.h"
#include "shared/theme/AppTheme.h"
#include "widgets/ActionTile.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

namespace {

using Step = BackupRestoreService::RestoreStep;

void click(QWidget *dialog, const char *button) {
    dialog->findChild<QPushButton *>(button)->click();
}

// The backup screen around a restore: what the seller can do while it runs, the copies' titles,
// and the restart that follows it.
class ConfigBackupRestoreWhileRestoringTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        helper.database();
        helper.closeAndReset();
    }
    void TearDown() override {
        page.reset();
        for (const QString &copy : service.copiasAnteriores().all())
            service.copiasAnteriores().remove(copy);
        helper.closeAndReset();
    }

    void makePage() {
        page = std::make_unique<ConfigBackupRestorePage>(
            ConfigBackupRestorePage::Services{&service, dialogs, [this] { ++restarts; }});
        page->resize(760, 1000);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !copiesCard()->isLoading(); }, 60000));
    }
    CopiasGuardadasCard *copiesCard() const {
        return page->findChild<CopiasGuardadasCard *>("keptCopiesCard");
    }
    ActionTile *tile(const char *name) const { return page->findChild<ActionTile *>(name); }
    QString backup(const QString &name) {
        ScriptedFileDialogs save;
        save.answerSave(QDir(dir.path()).filePath(name));
        EXPECT_EQ(service.salvarBackup(save).value("success"), true);
        return QDir(dir.path()).filePath(name);
    }
    // A kept copy with a client never sent: restoring an older backup keeps it.
    void keepACopy(const QString &olderBackup) {
        helper.database()->insertRow("clientes",
                                     {{"razao_social", "Novo"}, {"data_criacao", "x"}, {"novo_cliente", 1}});
        ASSERT_EQ(service.restaurarBackup(olderBackup).value("success"), true);
        clock.advanceSecs(60);
    }
    // Chooses `file` and confirms the question; the restore then runs on a worker.
    void startRestore(const QString &file, ModalScript &modals) {
        modals.then<MessageDialog>("restoreQuestionDialog",
                                   [](MessageDialog *d) { click(d, "confirmButton"); });
        dialogs->answerOpenPath(file);
        tile("restoreBackupTile")->click();
    }
    bool waitIdle() {
        return QTest::qWaitFor([this] { return !page->isRestoring(); }, 60000);
    }

    DatabaseHelper &helper = DatabaseHelper::instance();
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 15))};
    BackupRestoreService service{helper, preferences, clock};
    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
    std::unique_ptr<ConfigBackupRestorePage> page;
    int restarts = 0;
    QTemporaryDir dir;
};

// Text drawn at full strength, as an enabled label's: dark on the light look, light on the dark.
bool strongText(const Screenshots::Rendered &shot, const QColor &c) {
    return shot.dark ? c.lightness() > 200 : c.lightness() < 70;
}

// While a restore runs, "Salvar backup" and "Importar backup da V1" take no click, and the kept
// copies can be neither restored nor deleted; all of it shows disabled, in both looks.
TEST_F(ConfigBackupRestoreWhileRestoringTest, WhileARestoreRunsTheOtherActionsShowDisabled) {
    const QString older = backup("antes.db");
    keepACopy(older);
    makePage();
    QSemaphore gate;
    std::atomic<bool> copying = false;
    service.setRestoreStepHook([&](Step s) {
        if (s == Step::Copy) {
            copying = true;
            gate.acquire();
        }
    });
    const QWidget *row = copiesCard()->findChild<QWidget *>("keptCopy0");
    ASSERT_NE(row, nullptr);
    const QWidget &restoreCopy = *row->findChild<QPushButton *>("restoreKeptCopyButton");
    const QWidget &deleteCopy = *row->findChild<QPushButton *>("deleteKeptCopyButton");
    const QWidget &saveTitle = *tile("saveBackupTile")->findChild<QLabel *>("tileTitle");
    const QWidget &importTitle = *tile("importV1Tile")->findChild<QLabel *>("tileTitle");
    const QWidget &copyTitle = *row->findChildren<QLabel *>().value(0);
    // Each part as the seller sees it, enabled or not.
    const auto looksEnabled = [&](const Screenshots::Rendered &shot) {
        const auto strong = [&](const QColor &c) { return strongText(shot, c); };
        return std::vector<bool>{Screenshots::anyPixel(shot, *page, saveTitle, strong),
                                 Screenshots::anyPixel(shot, *page, importTitle, strong),
                                 Screenshots::anyPixel(shot, *page, copyTitle, strong),
                                 Screenshots::anyPixel(shot, *page, restoreCopy, Screenshots::isPrimary),
                                 Screenshots::anyPixel(shot, *page, deleteCopy, Screenshots::isPrimary)};
    };
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(*page, "config-backup-idle"))
        EXPECT_THAT(looksEnabled(shot), testing::Each(true)) << shot.dark;

    ModalScript modals;
    startRestore(older, modals);
    ASSERT_TRUE(QTest::qWaitFor([&] { return copying.load(); }, 60000));
    EXPECT_TRUE(page->isRestoring());
    EXPECT_FALSE(tile("saveBackupTile")->isEnabled());
    EXPECT_FALSE(tile("importV1Tile")->isEnabled());
    EXPECT_FALSE(copiesCard()->isEnabled());
    tile("saveBackupTile")->click();
    tile("importV1Tile")->click();
    EXPECT_FALSE(page->isSaving());
    EXPECT_FALSE(page->isImporting());
    EXPECT_TRUE(dialogs->openRequests().size() == 1) << "no file asked for but the restore's";
    for (const Screenshots::Rendered &shot :
         Screenshots::renderLightAndDark(*page, "config-backup-restoring"))
        EXPECT_THAT(looksEnabled(shot), testing::Each(false)) << shot.dark;

    modals.then<MessageDialog>("restoreDoneDialog", [](MessageDialog *d) { click(d, "restartNowButton"); });
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts > 0; }, 60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(tile("saveBackupTile")->isEnabled());
    EXPECT_TRUE(tile("importV1Tile")->isEnabled());
    EXPECT_TRUE(copiesCard()->isEnabled());
    service.setRestoreStepHook({});
}

// A stop request of the system (StopSignals ends the event loops, as closing the application
// does) while the success message is open ends the process: only the seller's answer restarts.
TEST_F(ConfigBackupRestoreWhileRestoringTest, AStopRequestWhileTheMessageIsOpenDoesNotRestart) {
    const QString file = backup("dados.db");
    makePage();
    ModalScript modals;
    bool messageShown = false;
    startRestore(file, modals);
    modals.then<MessageDialog>("restoreDoneDialog", [&](MessageDialog *d) {
        messageShown = d->objectName() == "restoreDoneDialog";
        QCoreApplication::exit(0);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return messageShown; }, 60000));
    ASSERT_TRUE(waitIdle());
    QTest::qWait(100);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The event loops of later tests run again (exit() holds them off until an exec() ends).
    // exit(), as the stop request: quit() would also post a close of every window to a later loop.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Copies kept within one minute, or in one second, each have a title of their own; restoring one
// from the list names that one.
TEST_F(ConfigBackupRestoreWhileRestoringTest, CopiesKeptCloseTogetherHaveTitlesOfTheirOwn) {
    const QString older = backup("antes.db");
    keepACopy(older);
    const QDir folder(service.copiasAnteriores().folder());
    for (const char *name : {"tarnelo_antes_da_restauracao_20250310_091530.db",
                             "tarnelo_antes_da_restauracao_20250310_091530_2.db"})
        ASSERT_TRUE(QFile::copy(service.copiasAnteriores().all().value(0), folder.filePath(name)));
    makePage();
    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles << copiesCard()
                      ->findChild<QWidget *>(QString("keptCopy%1").arg(i))
                      ->findChildren<QLabel *>()
                      .value(0)
                      ->text();
    EXPECT_EQ(titles,
              (QStringList{"Guardada em 10/03/2025 às 09:15:30", "Guardada em 10/03/2025 às 09:15:30 (2)",
                           "Guardada em 10/03/2025 às 09:15:00"}));

    ModalScript modals;
    QString question;
    modals.then<MessageDialog>("restoreQuestionDialog", [&](MessageDialog *d) {
        question = d->text();
        click(d, "cancelButton");
    });
    copiesCard()
        ->findChild<QWidget *>("keptCopy1")
        ->findChild<QPushButton *>("restoreKeptCopyButton")
        ->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !question.isEmpty(); }, 60000));
    EXPECT_TRUE(
        question.startsWith("Os dados atuais serão substituídos pelos da cópia guardada em 10/03/2025 "
                            "às 09:15:30 (2). "))
        << question.toStdString();
    ASSERT_TRUE(waitIdle());
}

} // namespace
