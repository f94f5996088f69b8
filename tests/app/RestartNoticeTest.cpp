#include "app/RestartNotice.h"

#include "support/Screenshots.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// What a restart says: while the new copy waits (no answer, it closes by itself), when it gives
// up (what to do, naming the process), and to a copy started meanwhile; in both looks.
TEST(RestartNoticeTest, SaysTheApplicationIsRestartingAndRendersInLightAndDark) {
    const QString folder = "/home/ana/.local/share/Corvenne/Tarnelo";
    const struct {
        const char *picture;
        std::unique_ptr<MessageDialog> dialog;
        std::vector<std::string> texts;
    } cases[] = {
        {"restart-waiting",
         RestartNotice::waitingDialog(),
         {"O Tarnelo está reiniciando",
          "Aguarde: o aplicativo abre assim que a janela anterior terminar de fechar."}},
        {"restart-gave-up",
         RestartNotice::gaveUpDialog(folder, 4242),
         {"O Tarnelo não conseguiu reiniciar",
          "A janela anterior do aplicativo não terminou de fechar e continua usando a pasta de dados:\n"
          "/home/ana/.local/share/Corvenne/Tarnelo\n\nEncerre o processo 4242 pelo monitor do sistema e abra "
          "o Tarnelo de novo.",
          "Fechar"}},
        {"restart-meanwhile",
         RestartNotice::restartingDialog(folder),
         {"O Tarnelo está reiniciando",
          "O aplicativo está reiniciando com a pasta de dados:\n/home/ana/.local/share/Corvenne/Tarnelo\n\n"
          "Aguarde: a janela dele abre assim que a anterior terminar de fechar.",
          "Fechar"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        c.dialog->show();
        for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(*c.dialog, c.picture))
            EXPECT_EQ(shot.image.pixelColor(2, shot.image.height() - 2).lightness() < 128, shot.dark);
        EXPECT_EQ(Screenshots::shownTexts(*c.dialog), c.texts);
        EXPECT_EQ(c.dialog->windowTitle(), "Corvenne Tarnelo V2");
        if (auto *fechar = c.dialog->findChild<QPushButton *>("closeButton")) {
            fechar->click();
            EXPECT_FALSE(c.dialog->isVisible());
        }
    }
    // The waiting window cannot be closed: only the end of the wait closes it.
    const std::unique_ptr<MessageDialog> waiting = RestartNotice::waitingDialog();
    waiting->show();
    waiting->reject();
    EXPECT_TRUE(waiting->isVisible());
}

// The restarted copy's wait runs on a worker while the window shows it; the window goes when the
// old copy lets go, or when the wait gives up at its bound.
TEST(RestartNoticeTest, TheWaitShowsUntilTheOldCopyLetsGoOrTheBoundPasses) {
    QTemporaryDir dir;
    for (const bool letsGo : {true, false}) {
        SCOPED_TRACE(letsGo ? "the old copy lets go" : "it never does");
        // The old copy: this process, through a lock of its own on the folder.
        ProcessLockFile old(QDir(dir.path()).filePath(DataDirectoryLock::fileName()));
        ASSERT_EQ(old.tryLock(), ProcessLockFile::Result::Taken);
        bool shown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "restartWaitDialog" && w->isVisible()) {
                    shown = true;
                    if (letsGo && old.isLocked())
                        old.unlock();
                }
        });
        watch.start(20);
        DataDirectoryLock lock(dir.path());
        const DataDirectoryLock::Wait wait{DataDirectoryLock::kWaitForClosingCopy,
                                           QCoreApplication::applicationPid(),
                                           letsGo ? DataDirectoryLock::kWaitForRestarter : 3s};
        EXPECT_EQ(RestartNotice::acquire(lock, wait, 100ms),
                  letsGo ? DataDirectoryLock::Outcome::Taken
                         : DataDirectoryLock::Outcome::RestarterStillHolds);
        watch.stop();
        EXPECT_TRUE(shown);
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == "restartWaitDialog" && w->isVisible());
    }
}

} // namespace
