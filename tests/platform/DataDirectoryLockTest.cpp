#include "platform/DataDirectoryLock.h"

#include "platform/ApplicationCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Every file under a folder with its size and time of change.
QStringList retrato(const QString &root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files << QDir(root).relativeFilePath(info.filePath()) + ' ' + QString::number(info.size()) + ' ' +
                     info.lastModified().toString(Qt::ISODateWithMs);
    }
    files.sort();
    return files;
}

// A second copy on the same data directory says so and ends without opening the database; a copy
// that died without letting go leaves a lock that the next start takes over.
TEST(DataDirectoryLockTest, ASecondCopyStaysOutAndADeadCopysLockIsTakenOver) {
    ApplicationCopies copies;
    QProcess *first = copies.start();
    const QString firstPid = QString::number(first->processId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return copies.logText().contains("iniciado"); }, 60000))
        << first->readAllStandardError().toStdString();
    ASSERT_EQ(copies.lockHolder(), firstPid);
    // Whatever the first start wrote to the database has settled.
    QTest::qWait(1000);
    const QStringList before = retrato(copies.dataDir());

    QProcess *second = copies.start();
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(second->readAllStandardError());
            return said.contains("já está aberto");
        },
        30000))
        << said.toStdString();
    EXPECT_TRUE(said.contains("(processo " + firstPid + ")")) << said.toStdString();
    // Its notice waits for an answer; meanwhile nothing of the folder has changed.
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_EQ(retrato(copies.dataDir()), before);
    EXPECT_EQ(copies.logText().count("iniciado"), 1);
    EXPECT_EQ(copies.lockHolder(), firstPid);

    first->kill(); // no chance to remove its lock
    ASSERT_TRUE(first->waitForFinished());
    ASSERT_TRUE(QFile::exists(QDir(copies.dataDir()).filePath(DataDirectoryLock::fileName())));
    QProcess *third = copies.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copies.logText().count("iniciado") == 2; }, 60000))
        << third->readAllStandardError().toStdString();
    EXPECT_EQ(copies.lockHolder(), QString::number(third->processId()));
}

// After a restore the application restarts itself: the new copy starts while the old one is
// still closing, and waits for it rather than refusing.
TEST(DataDirectoryLockTest, ARestartedCopyWaitsForTheCopyThatRestartedIt) {
    QTemporaryDir dir;
    const QString log = dir.filePath("starts.log");
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(DataDirectoryLock::kRestartedFromVariable);
    probe.setProcessEnvironment(env);
    // Closing takes longer than an ordinary start waits for a copy that closes.
    probe.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/lock_restart_probe"),
                {dir.filePath("dados"), log, "3000"});
    ASSERT_TRUE(probe.waitForStarted());
    const QString probePid = QString::number(probe.processId());
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ApplicationCopies::read(log).count('\n') == 2; }, 40000))
        << ApplicationCopies::read(log).toStdString();
    const QStringList lines = ApplicationCopies::read(log).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.at(0), probePid + " taken");
    EXPECT_TRUE(lines.at(1).endsWith(" taken")) << lines.at(1).toStdString();
    EXPECT_NE(lines.at(1), lines.at(0));
    // The copy let go when it ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(dir.filePath("dados/tarnelo.lock")); }, 10000));
}

// A restarted copy waits long only for the copy that restarted it: one started by hand while
// another copy holds the folder is told at once, as any second copy is.
TEST(DataDirectoryLockTest, ARestartedCopyWaitsLongOnlyForItsOwnRestarter) {
    QTemporaryDir dir;
    DataDirectoryLock held(dir.path());
    ASSERT_EQ(held.acquire(std::chrono::milliseconds(0)), DataDirectoryLock::Outcome::Taken);
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    QTemporaryDir empty;

    struct Case {
        const char *name;
        std::optional<QByteArray> mark;
        bool folderHeld;
        bool waitsLong;
    };
    const Case cases[] = {
        {"no restart", std::nullopt, true, false},
        {"restarted by the holder", self, true, true},
        {"restarted by another copy", QByteArray::number(QCoreApplication::applicationPid() + 1), true,
         false},
        {"mark not a process id", QByteArray("x"), true, false},
        {"restarter already gone", self, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mark)
            qputenv(DataDirectoryLock::kRestartedFromVariable, *c.mark);
        else
            qunsetenv(DataDirectoryLock::kRestartedFromVariable);
        DataDirectoryLock starting(c.folderHeld ? dir.path() : empty.path());
        const auto wait = starting.waitAtStart();
        EXPECT_EQ(wait > std::chrono::milliseconds(10000), c.waitsLong) << wait.count();
        EXPECT_FALSE(qEnvironmentVariableIsSet(DataDirectoryLock::kRestartedFromVariable));
    }
}

} // namespace
