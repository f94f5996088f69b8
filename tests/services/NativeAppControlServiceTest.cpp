/*
 * Tests the restart of the application, in which a detached copy is started with the same program,
 * arguments and folder before the running process exits. Most tests use a fake process control
 * that records the calls as text, so the whole sequence can be compared without ending the test
 * program. The last one runs a real helper program and reads what it and its copy wrote to a log.
 */
#include "services/NativeAppControlService.h"
#include "platform/ProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Starts, exits and closes go into one list, so their order is checked along with their content. A
// failing start throws before it is recorded.
struct FakeProcessControl : ProcessControl {
    QString path = "/opt/tarnelo/tarnelo";
    bool failStart = false;
    QStringList calls;

    QString executablePath() const override { return path; }
    QStringList arguments() const override { return {"--a", "b c"}; }
    QString workingDirectory() const override { return "/work/dir"; }
    void startDetached(const QString &program, const QStringList &args, const QString &wd,
                       const QStringList &environment) override {
        if (failStart)
            throw std::runtime_error("cannot start");
        calls << "start " + program + " " + args.join(",") + " in " + wd + " with " + environment.join(",");
    }
    // Returns to the caller instead of ending the process, so a call made after it would show up
    // in the list as well.
    void exitProcess(int code) override { calls << "exit " + QString::number(code); }
    void closeApplication() override { calls << "close"; }
};

TEST(NativeAppControlServiceTest, RestartStartsACopyThenExits) {
    FakeProcessControl process;
    NativeAppControlService(process).restartApp();
    // The copy is told which process it waits for to let go of the data directory.
    EXPECT_EQ(process.calls,
              QStringList({"start /opt/tarnelo/tarnelo --a,b c in /work/dir with TARNELO_RESTARTED_FROM=" +
                               QString::number(QCoreApplication::applicationPid()),
                           "exit 0"}));
}

TEST(NativeAppControlServiceTest, WithoutAnExecutablePathTheApplicationCloses) {
    FakeProcessControl process;
    process.path.clear();
    NativeAppControlService service(process);
    // Both calls use the same fake and must add up to a single close, with no start and no exit.
    EXPECT_FALSE(service.restartCurrentProcess());
    service.restartApp();
    EXPECT_EQ(process.calls, QStringList({"close"}));
}

TEST(NativeAppControlServiceTest, FailedStartReachesTheCallerAndTheProcessStays) {
    FakeProcessControl process;
    process.failStart = true;
    // The exception passes through restartApp, and the empty list shows that the exit was not
    // reached: when no copy can be started, the running application stays.
    EXPECT_THROW(NativeAppControlService(process).restartApp(), std::runtime_error);
    EXPECT_TRUE(process.calls.isEmpty());
}

TEST(NativeAppControlServiceTest, RealRestartRunsTheSameProgramWithTheSameArgumentsAndFolder) {
    QTemporaryDir dir;
    const QString log = dir.filePath("starts.log");
    QProcess probe;
    probe.setWorkingDirectory(dir.path());
    probe.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/restart_probe"), {log, "two words"});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);

    // The copy is detached from the probe that has just ended, so it cannot be waited for as a
    // child. The log is polled instead, every 50 ms for up to 60 seconds, until the second line is
    // there.
    QStringList lines;
    QElapsedTimer timer;
    timer.start();
    while (lines.size() < 2 && timer.elapsed() < 60000) {
        QThread::msleep(50);
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    ASSERT_EQ(lines.size(), 2) << "the copy started";
    EXPECT_EQ(lines[0], lines[1]);
    // The temporary folder may be reached through a link, in which case the program can report its
    // resolved path, so both spellings are accepted.
    EXPECT_TRUE(lines[1].endsWith("|two words|" + QDir(dir.path()).canonicalPath()) ||
                lines[1].endsWith("|two words|" + dir.path()))
        << lines[1].toStdString();
}

} // namespace
