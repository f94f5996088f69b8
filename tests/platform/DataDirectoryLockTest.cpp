#include "platform/DataDirectoryLock.h"

#include "platform/ApplicationCopies.h"
#include "platform/Clock.h"
#include "platform/Sleeper.h"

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

// Waits on a clock of its own, so that minutes pass at once; lets go of the lock it is given once
// the wait has lasted `releaseAfter`. Notes whether a copy starting meanwhile would be told that
// the application is restarting.
class WaitingClock : public Sleeper {
public:
    WaitingClock(std::optional<std::chrono::milliseconds> releaseAfter, QLockFile *held,
                 QString dataDirectory)
        : releaseAfter_(releaseAfter)
        , held_(held)
        , dataDirectory_(std::move(dataDirectory)) {}
    void sleepFor(std::chrono::milliseconds duration) override {
        restartShown = restartShown || DataDirectoryLock::restartUnderWay(dataDirectory_);
        waited += duration;
        clock.advanceMs(duration.count());
        if (releaseAfter_ && waited >= *releaseAfter_ && held_->isLocked())
            held_->unlock();
    }
    ManualClock clock;
    std::chrono::milliseconds waited{0};
    bool restartShown = false;

private:
    std::optional<std::chrono::milliseconds> releaseAfter_;
    QLockFile *held_;
    QString dataDirectory_;
};

// A restarted copy waits for the copy that restarted it while that copy holds the folder, however
// slowly it closes, up to a bound, and meanwhile a copy that starts learns that a restart is under
// way; any other copy that holds the folder is refused as quickly as at an ordinary start, and so is
// one started with a mark that names no process.
TEST(DataDirectoryLockTest, ARestartedCopyWaitsForItsOwnRestarterOnlyUpToABound) {
    using std::chrono::milliseconds;
    using std::chrono::minutes;
    using std::chrono::seconds;
    QTemporaryDir dir;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());

    struct Case {
        const char *name;
        std::optional<QByteArray> mark;
        std::optional<milliseconds> holderLetsGoAfter;
        DataDirectoryLock::Outcome outcome;
        milliseconds waitedAtLeast;
        milliseconds waitedBelow;
        std::optional<milliseconds> bound = std::nullopt; // else the standard one
    };
    const milliseconds bound = DataDirectoryLock::kWaitForRestarter;
    const milliseconds closing = DataDirectoryLock::kWaitForClosingCopy;
    const Case cases[] = {
        {"restarted by the holder, which takes over a minute to close", self, seconds(100),
         DataDirectoryLock::Outcome::Taken, seconds(100), bound},
        {"restarted by the holder, which closes at once", self, milliseconds(100),
         DataDirectoryLock::Outcome::Taken, milliseconds(100), closing},
        {"restarted by the holder, which never lets go", self, minutes(30),
         DataDirectoryLock::Outcome::RestarterStillHolds, bound, bound + seconds(1)},
        {"the same, with a shorter bound", self, minutes(30), DataDirectoryLock::Outcome::RestarterStillHolds,
         seconds(5), seconds(6), seconds(5)},
        {"no restart", std::nullopt, minutes(3), DataDirectoryLock::Outcome::Held, closing,
         closing + seconds(1)},
        {"restarted by another copy", QByteArray::number(QCoreApplication::applicationPid() + 1), minutes(3),
         DataDirectoryLock::Outcome::Held, closing, closing + seconds(1)},
        {"mark not a process id", QByteArray("x"), minutes(3), DataDirectoryLock::Outcome::Held, closing,
         closing + seconds(1)},
        {"restarter already gone", self, std::nullopt, DataDirectoryLock::Outcome::Taken, milliseconds(0),
         milliseconds(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The other copy: this process, through a lock of its own on the folder.
        QLockFile held(QDir(dir.path()).filePath(DataDirectoryLock::fileName()));
        if (c.holderLetsGoAfter) {
            ASSERT_TRUE(held.tryLock(0));
        }
        if (c.mark)
            qputenv(DataDirectoryLock::kRestartedFromVariable, *c.mark);
        else
            qunsetenv(DataDirectoryLock::kRestartedFromVariable);
        WaitingClock waiting(c.holderLetsGoAfter, &held, dir.path());
        {
            DataDirectoryLock starting(dir.path(), waiting.clock, waiting);
            DataDirectoryLock::Wait wait = DataDirectoryLock::waitAtStart();
            if (c.bound)
                wait.restarter = *c.bound;
            EXPECT_EQ(starting.acquire(wait), c.outcome);
        }
        EXPECT_FALSE(qEnvironmentVariableIsSet(DataDirectoryLock::kRestartedFromVariable));
        EXPECT_GE(waiting.waited, c.waitedAtLeast);
        EXPECT_LT(waiting.waited, c.waitedBelow);
        // Only while this copy waits for its own restarter.
        EXPECT_EQ(waiting.restartShown, c.mark == self && c.holderLetsGoAfter.has_value());
        EXPECT_FALSE(DataDirectoryLock::restartUnderWay(dir.path()));
    }
}

// A start while a restarted copy waits for the copy that restarted it says that the application is
// restarting, not that it is open; the restarted copy opens once the old one is gone.
TEST(DataDirectoryLockTest, AStartDuringARestartSaysTheApplicationIsRestarting) {
    ApplicationCopies copies;
    QProcess *old = copies.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copies.logText().contains("iniciado"); }, 60000))
        << old->readAllStandardError().toStdString();

    copies.setEnvironment(DataDirectoryLock::kRestartedFromVariable, QString::number(old->processId()));
    QProcess *restarted = copies.start();
    const QString mark = QDir(copies.dataDir()).filePath(DataDirectoryLock::restartMarkFileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return DataDirectoryLock::restartUnderWay(copies.dataDir()); }, 30000))
        << restarted->readAllStandardError().toStdString();

    copies.setEnvironment(DataDirectoryLock::kRestartedFromVariable, "");
    QProcess *meanwhile = copies.start();
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(meanwhile->readAllStandardError());
            return said.contains("termina sem abrir o banco");
        },
        30000))
        << said.toStdString();
    EXPECT_TRUE(said.contains("Tarnelo está reiniciando com a pasta de dados")) << said.toStdString();
    EXPECT_FALSE(said.contains("já está aberto")) << said.toStdString();

    old->kill();
    ASSERT_TRUE(old->waitForFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return copies.logText().count("iniciado") == 2; }, 60000))
        << restarted->readAllStandardError().toStdString();
    EXPECT_EQ(copies.lockHolder(), QString::number(restarted->processId()));
    EXPECT_FALSE(DataDirectoryLock::restartUnderWay(copies.dataDir()));
    EXPECT_FALSE(QFile::exists(mark));
}

} // namespace
