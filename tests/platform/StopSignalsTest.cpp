#include "platform/StopSignals.h"

#include "platform/ApplicationCopies.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A system shutdown stops the application with SIGTERM (then SIGINT or SIGHUP from a terminal):
// it closes as when its window is closed, writing the closing line of its log and taking its
// temporary folder with it, and ends with code 0.
TEST(StopSignalsTest, AStopRequestClosesTheApplicationAsANormalClose) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir temp;
        ApplicationCopies copies;
        copies.setEnvironment("TMPDIR", temp.path());
        QProcess *copy = copies.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return copies.logText().contains("iniciado"); }, 60000))
            << copy->readAllStandardError().toStdString();
        // The temporary folder is made when the look is applied, after the start line.
        QString pasta;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList found = QDir(temp.path()).entryList({"Tarnelo-*"}, QDir::Dirs);
                if (!found.isEmpty())
                    pasta = QDir(temp.path()).filePath(found.first());
                return !pasta.isEmpty();
            },
            60000));
        // The handlers are in place by then (before the window, which applies the look); a stop
        // that comes before the event loop runs waits in their pipe for it.

        ASSERT_EQ(::kill(pid_t(copy->processId()), signal), 0);
        ASSERT_TRUE(copy->waitForFinished(30000));
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit) << "not ended by the signal itself";
        EXPECT_EQ(copy->exitCode(), 0);
        EXPECT_TRUE(copies.logText().contains("[APP] Tarnelo encerrado")) << copies.logText().toStdString();
        EXPECT_FALSE(QFile::exists(pasta)) << "the temporary folder goes with the process";
    }
}

} // namespace
