#include "platform/DataDirectoryLock.h"

#include "platform/ApplicationCopies.h"
#include "platform/Clock.h"
#include "platform/Sleeper.h"
#include "support/FileModes.h"
#include "support/QtTestPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Stops a copy where it stands (SIGSTOP) and waits until the system shows it stopped: whatever
// its start would still write (its look, lines of its log), it writes nothing while the test
// looks at its folder, however slowly the start runs on a busy machine. It keeps its lock.
bool congelar(QProcess *copy) {
    const qint64 pid = copy->processId();
    if (::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    return QTest::qWaitFor(
        [pid] {
            const QString stat = ApplicationCopies::read(QStringLiteral("/proc/%1/stat").arg(pid));
            return stat.mid(stat.lastIndexOf(')') + 1).trimmed().startsWith('T');
        },
        60000);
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
    ASSERT_TRUE(congelar(first)); // it writes nothing more meanwhile
    const QStringList before = retrato(copies.dataDir());

    QProcess *second = copies.start();
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(second->readAllStandardError());
            return said.contains("já está aberto");
        },
        60000))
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

// What a lock file says never decides: only a running process holds the folder. Whatever a copy
// that no longer runs left under the lock's name, or under the restart's, is taken over at once,
// and the start says what it found: an empty file, one naming a process of another computer or
// one of this computer that is gone, one that reads as nothing, one the seller cannot read, a link
// (to a file of the seller's, or leading nowhere) or a pipe. A link is replaced itself, never
// followed. The file taken names this process, the seller's alone.
TEST(DataDirectoryLockTest, ALockFileNoProcessHoldsIsTakenOverWhateverItHolds) {
    QTemporaryDir elsewhere;
    const QString sellers = QDir(elsewhere.path()).filePath("notas.txt");
    FileModes::write(sellers, 0644, "do vendedor");
    const QString nowhere = QDir(elsewhere.path()).filePath("nada");
    const auto file = [](const QByteArray &bytes, int mode = 0644) {
        return [bytes, mode](const QString &at) {
            FileModes::write(at, mode, bytes);
            return QFileInfo(at).isFile();
        };
    };
    // A process of this computer that no longer runs.
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const QByteArray gonePid = QByteArray::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    const struct {
        const char *what;
        std::function<bool(const QString &)> plant;
        QString said;
    } cases[] = {
        {"an empty file", file(""), "um arquivo vazio"},
        {"another computer's lock", file("4242\nTarnelo\noutro-computador\n"),
         "o processo 4242 em outro-computador"},
        {"a gone process of this computer",
         file(gonePid + "\nTarnelo\n" + QSysInfo::machineHostName().toUtf8() + "\n"),
         "o processo " + gonePid + " em " + QSysInfo::machineHostName()},
        {"text that names nothing", file("\x01\x02 trava"), "um arquivo ilegível"},
        // Root reads it all the same, and finds what it names.
        {"a file the seller cannot read", file("4242\nTarnelo\noutro-computador\n", 0),
         ::geteuid() == 0 ? "o processo 4242 em outro-computador" : "um arquivo sem permissão de leitura"},
        {"a link to a file of the seller's", [&](const QString &at) { return QFile::link(sellers, at); },
         "um atalho"},
        {"a link leading nowhere", [&](const QString &at) { return QFile::link(nowhere, at); }, "um atalho"},
        {"a pipe", [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         "um arquivo especial"},
        // The holder's names written into it would change the seller's file.
        {"a second name of a file of the seller's",
         [&](const QString &at) {
             return ::link(QFile::encodeName(sellers).constData(), QFile::encodeName(at).constData()) == 0;
         },
         "um arquivo com mais de um nome"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString lockFile = QDir(dir.path()).filePath(DataDirectoryLock::fileName());
        ASSERT_TRUE(c.plant(lockFile));
        ASSERT_TRUE(c.plant(QDir(dir.path()).filePath(DataDirectoryLock::restartMarkFileName())));
        EXPECT_FALSE(DataDirectoryLock::restartUnderWay(dir.path())) << "no copy is restarting";

        RecordingSleeper sleeper;
        DataDirectoryLock lock(dir.path(), Clock::system(), sleeper);
        ASSERT_EQ(lock.acquire(std::chrono::milliseconds(2000)), DataDirectoryLock::Outcome::Taken);
        EXPECT_TRUE(sleeper.waitsMs().isEmpty()) << "taken at once, without waiting for anybody";
        EXPECT_EQ(lock.takenOver(), c.said);
        EXPECT_FALSE(QFileInfo(lockFile).isSymLink());
        EXPECT_EQ(FileModes::of(lockFile), 0600);
        EXPECT_EQ(lock.holder(), QCoreApplication::applicationPid());
        EXPECT_EQ(ApplicationCopies::read(sellers), "do vendedor") << "the link was written through";
        EXPECT_EQ(FileModes::of(sellers), 0644);
        EXPECT_FALSE(QFileInfo::exists(nowhere)) << "the dangling link's target was made";

        // Held now, by a running process: another lock on the folder is refused.
        DataDirectoryLock second(dir.path(), Clock::system(), sleeper);
        EXPECT_EQ(second.acquire(std::chrono::milliseconds(0)), DataDirectoryLock::Outcome::Held);
    }
}

// At run level: a start on a data folder whose lock file is empty, names another computer or is a
// link takes the folder and says so in its log, and the copy that took it keeps out the next one.
TEST(DataDirectoryLockTest, AStartTakesALeftLockAndItsCopyStillKeepsTheNextOut) {
    ApplicationCopies copies;
    QTemporaryDir elsewhere;
    const QString sellers = QDir(elsewhere.path()).filePath("notas.txt");
    FileModes::write(sellers, 0644, "do vendedor");
    const struct {
        const char *folder;
        std::function<bool(const QString &)> plant;
        QString said;
    } cases[] = {
        {"vazia",
         [](const QString &at) {
             FileModes::write(at, 0644, "");
             return QFileInfo::exists(at);
         },
         "um arquivo vazio"},
        {"outro-computador",
         [](const QString &at) {
             FileModes::write(at, 0644, "4242\nTarnelo\noutro-computador\n");
             return QFileInfo::exists(at);
         },
         "o processo 4242 em outro-computador"},
        {"atalho", [&](const QString &at) { return QFile::link(sellers, at); }, "um atalho"},
    };
    QList<QProcess *> started;
    for (const auto &c : cases) {
        ASSERT_TRUE(QDir().mkpath(copies.dataDir(c.folder)));
        ASSERT_TRUE(c.plant(QDir(copies.dataDir(c.folder)).filePath(DataDirectoryLock::fileName())));
        started << copies.start(c.folder);
    }
    for (qsizetype i = 0; i < started.size(); ++i) {
        SCOPED_TRACE(cases[i].folder);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return copies.logText(cases[i].folder).contains("iniciado"); }, 60000))
            << started[i]->readAllStandardError().toStdString();
        EXPECT_TRUE(
            copies.logText(cases[i].folder)
                .contains("Trava da pasta de dados que nenhum processo segurava assumida: " +
                          QDir(copies.dataDir(cases[i].folder)).filePath(DataDirectoryLock::fileName()) +
                          " (era " + cases[i].said + ")"))
            << copies.logText(cases[i].folder).toStdString();
        EXPECT_EQ(copies.lockHolder(cases[i].folder), QString::number(started[i]->processId()));
    }
    EXPECT_EQ(ApplicationCopies::read(sellers), "do vendedor") << "the link was written through";

    QProcess *second = copies.start(cases[0].folder);
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(second->readAllStandardError());
            return said.contains("já está aberto");
        },
        60000))
        << said.toStdString();
    EXPECT_TRUE(said.contains("(processo " + QString::number(started[0]->processId()) + ")"))
        << said.toStdString();
    EXPECT_EQ(copies.logText(cases[0].folder).count("iniciado"), 1);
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
    ASSERT_TRUE(probe.waitForFinished(60000));
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(probe.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ApplicationCopies::read(log).count('\n') == 2; }, 60000))
        << ApplicationCopies::read(log).toStdString();
    const QStringList lines = ApplicationCopies::read(log).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.at(0), probePid + " taken");
    EXPECT_TRUE(lines.at(1).endsWith(" taken")) << lines.at(1).toStdString();
    EXPECT_NE(lines.at(1), lines.at(0));
    // The copy let go when it ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(dir.filePath("dados/tarnelo.lock")); }, 60000));
}

// Waits on a clock of its own, so that minutes pass at once; lets go of the lock it is given once
// the wait has lasted `releaseAfter`. Notes whether a copy starting meanwhile would be told that
// the application is restarting.
class WaitingClock : public Sleeper {
public:
    WaitingClock(std::optional<std::chrono::milliseconds> releaseAfter, ProcessLockFile *held,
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
    ProcessLockFile *held_;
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
        ProcessLockFile held(QDir(dir.path()).filePath(DataDirectoryLock::fileName()));
        if (c.holderLetsGoAfter) {
            ASSERT_EQ(held.tryLock(), ProcessLockFile::Result::Taken);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return DataDirectoryLock::restartUnderWay(copies.dataDir()); }, 60000))
        << restarted->readAllStandardError().toStdString();

    copies.setEnvironment(DataDirectoryLock::kRestartedFromVariable, "");
    QProcess *meanwhile = copies.start();
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(meanwhile->readAllStandardError());
            return said.contains("termina sem abrir o banco");
        },
        60000))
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

// Whatever happens to the lock file's name while a copy runs (a synchronising tool or an editor
// saving a copy of it over the name, the file removed, another computer's lock written in its
// place), a second start on the folder is refused and names the copy that runs. It changes nothing
// in the folder meanwhile: a file being written there may be the running copy's.
TEST(DataDirectoryLockTest, ASecondCopyStaysOutWhateverHappensToTheLockFile) {
    const auto replaceWith = [](const QString &lockFile, const QByteArray &bytes) {
        const QString beside = lockFile + ".tmp";
        FileModes::write(beside, 0600, bytes);
        return ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(lockFile).constData()) == 0;
    };
    const struct {
        const char *folder;
        std::function<bool(const QString &)> change;
    } cases[] = {
        {"copia-por-cima",
         [&](const QString &lockFile) {
             return replaceWith(lockFile, ApplicationCopies::read(lockFile).toUtf8());
         }},
        {"removida", [](const QString &lockFile) { return QFile::remove(lockFile); }},
        {"outro-computador",
         [&](const QString &lockFile) { return replaceWith(lockFile, "4242\nTarnelo\noutro-computador\n"); }},
    };
    ApplicationCopies copies;
    QList<QProcess *> first;
    for (const auto &c : cases)
        first << copies.start(c.folder);
    for (qsizetype i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(cases[i].folder);
        const QString folder = copies.dataDir(cases[i].folder);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return copies.logText(cases[i].folder).contains("iniciado"); }, 60000))
            << first[i]->readAllStandardError().toStdString();
        // As a replacement of the preferences under way would leave it.
        FileModes::write(QDir(folder).filePath("preferences.json.gravando-Xk3p9Q"), 0600, "{}");
        ASSERT_TRUE(cases[i].change(QDir(folder).filePath(DataDirectoryLock::fileName())));
    }
    for (QProcess *copy : first)
        ASSERT_TRUE(congelar(copy)); // they write nothing more meanwhile
    QList<QProcess *> second;
    QList<QStringList> before;
    for (const auto &c : cases) {
        before << retrato(copies.dataDir(c.folder));
        second << copies.start(c.folder);
    }
    for (qsizetype i = 0; i < second.size(); ++i) {
        SCOPED_TRACE(cases[i].folder);
        QString said;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                said += QString::fromUtf8(second[i]->readAllStandardError());
                return said.contains("termina sem abrir o banco");
            },
            60000))
            << said.toStdString();
        EXPECT_TRUE(said.contains("já está aberto")) << said.toStdString();
        EXPECT_TRUE(said.contains("(processo " + QString::number(first[i]->processId()) + ")"))
            << said.toStdString();
        EXPECT_EQ(copies.logText(cases[i].folder).count("iniciado"), 1);
        EXPECT_EQ(retrato(copies.dataDir(cases[i].folder)), before[i]);
        EXPECT_EQ(first[i]->state(), QProcess::Running);
    }
}

// Starts in pairs, both of a pair trying at the same moment, on one data folder: exactly one of
// each pair takes it, whether the folder was let go cleanly or its last copy was killed (its lock
// file left behind, held by nobody).
TEST(DataDirectoryLockTest, StartsRacingInPairsLetExactlyOneCopyIn) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("dados");
    constexpr int kPairs = 30;
    int oneTaken = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE(pair);
        QProcess copies[2];
        for (QProcess &copy : copies) {
            // The other of the pair is still trying when this one has taken the folder.
            copy.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/lock_race_probe"), {folder, "200"});
            ASSERT_TRUE(copy.waitForStarted());
        }
        for (QProcess &copy : copies)
            copy.write("go\n");
        QStringList said;
        for (QProcess &copy : copies) {
            ASSERT_TRUE(copy.canReadLine() || copy.waitForReadyRead(60000));
            said << QString::fromUtf8(copy.readLine()).trimmed();
        }
        said.sort();
        EXPECT_EQ(said, (QStringList{"refused", "taken"}));
        oneTaken += said == QStringList{"refused", "taken"};
        for (QProcess &copy : copies) {
            if (pair % 2 == 1)
                copy.kill();
            else
                copy.closeWriteChannel();
            ASSERT_TRUE(copy.waitForFinished(60000));
        }
    }
    std::printf("racing pairs: exactly one copy in %d of %d\n", oneTaken, kPairs);
}

// A sleeper that replaces the restart's mark by a copy of it (as a synchronising tool saves a file)
// at its first wait and afterwards notes whether a starting copy would learn of the restart; the
// copy that restarted this one lets go at its sixth wait.
class MarkReplacingSleeper : public Sleeper {
public:
    MarkReplacingSleeper(ProcessLockFile &restarter, QString dataDirectory)
        : restarter_(restarter)
        , dataDirectory_(std::move(dataDirectory)) {}
    void sleepFor(std::chrono::milliseconds duration) override {
        clock.advanceMs(duration.count());
        ++waits;
        const QString mark = QDir(dataDirectory_).filePath(DataDirectoryLock::restartMarkFileName());
        if (waits == 1) {
            FileModes::write(mark + ".tmp", 0600, ApplicationCopies::read(mark).toUtf8());
            replaced = ::rename(QFile::encodeName(mark + ".tmp").constData(),
                                QFile::encodeName(mark).constData()) == 0;
        } else {
            shownAfterwards << DataDirectoryLock::restartUnderWay(dataDirectory_);
        }
        if (waits == 6)
            restarter_.unlock();
    }
    ManualClock clock;
    int waits = 0;
    bool replaced = false;
    QList<bool> shownAfterwards;

private:
    ProcessLockFile &restarter_;
    QString dataDirectory_;
};

// The restart's mark is held on whatever file is under its name: replaced while the restarted copy
// waits, it is taken again at the next try, so a copy started meanwhile still learns of the restart.
TEST(DataDirectoryLockTest, TheRestartMarkIsTakenAgainWhenItsFileIsReplaced) {
    QTemporaryDir dir;
    // The copy that restarted this one: this process, through a lock of its own on the lock file.
    ProcessLockFile restarter(QDir(dir.path()).filePath(DataDirectoryLock::fileName()));
    ASSERT_EQ(restarter.tryLock(), ProcessLockFile::Result::Taken);
    MarkReplacingSleeper sleeper(restarter, dir.path());
    DataDirectoryLock starting(dir.path(), sleeper.clock, sleeper);
    const DataDirectoryLock::Wait wait{DataDirectoryLock::kWaitForClosingCopy,
                                       QCoreApplication::applicationPid(),
                                       DataDirectoryLock::kWaitForRestarter};
    EXPECT_EQ(starting.acquire(wait), DataDirectoryLock::Outcome::Taken);
    EXPECT_TRUE(sleeper.replaced);
    EXPECT_EQ(sleeper.shownAfterwards, QList<bool>(5, true));
    EXPECT_FALSE(DataDirectoryLock::restartUnderWay(dir.path()));
}

// Whether another copy could take the folder's own lock now (the lock file aside).
bool folderFree(const QString &dataDirectory) {
    const int fd = ::open(QFile::encodeName(dataDirectory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Where the lock file cannot be made (here a folder stands under its name), the folder's own lock
// is the lock: the copy takes the data folder, and a second copy is kept out all the same, told
// which process holds it.
TEST(DataDirectoryLockTest, TheFolderHeldAloneKeepsASecondCopyOutWhenTheLockFileCannotBeMade) {
    QTemporaryDir dir;
    const QString data = dir.filePath("dados");
    ASSERT_TRUE(QDir().mkpath(QDir(data).filePath(DataDirectoryLock::fileName())));

    std::optional<DataDirectoryLock> first(std::in_place, data);
    EXPECT_EQ(first->acquire(std::chrono::milliseconds(0)), DataDirectoryLock::Outcome::Taken);
    EXPECT_EQ(first->folderLockError(), QString());
    EXPECT_FALSE(folderFree(data));

    DataDirectoryLock second(data);
    EXPECT_EQ(second.acquire(std::chrono::milliseconds(200)), DataDirectoryLock::Outcome::Held);
    EXPECT_EQ(second.holder(), QCoreApplication::applicationPid());

    first.reset();
    EXPECT_EQ(second.acquire(std::chrono::milliseconds(0)), DataDirectoryLock::Outcome::Taken);
    EXPECT_TRUE(QFileInfo(QDir(data).filePath(DataDirectoryLock::fileName())).isDir());
}

// An earlier version knows only the lock file: while its copy holds that file alone, a start waits
// for it as for any copy and, refused, lets go of the folder it had taken meanwhile (a copy of this
// version starting then would otherwise take it for the holder); once that copy ends, the start
// takes both.
TEST(DataDirectoryLockTest, AnEarlierVersionHoldingTheLockFileAloneKeepsTheStartOutAndTheFolderFree) {
    QTemporaryDir dir;
    const QString data = dir.filePath("dados");
    ASSERT_TRUE(QDir().mkpath(data));
    std::optional<ProcessLockFile> earlier(std::in_place, QDir(data).filePath(DataDirectoryLock::fileName()));
    ASSERT_EQ(earlier->tryLock(), ProcessLockFile::Result::Taken);
    ASSERT_TRUE(folderFree(data));

    DataDirectoryLock starting(data);
    EXPECT_EQ(starting.acquire(std::chrono::milliseconds(200)), DataDirectoryLock::Outcome::Held);
    EXPECT_TRUE(folderFree(data)) << "the refused start still holds the folder";
    EXPECT_EQ(ProcessLockFile::lockingProcess(data), std::nullopt);
    EXPECT_EQ(starting.holder(), QCoreApplication::applicationPid());

    earlier.reset();
    EXPECT_EQ(starting.acquire(std::chrono::milliseconds(0)), DataDirectoryLock::Outcome::Taken);
    EXPECT_FALSE(folderFree(data));
}

// A process the application starts (its own copy, restarted after a restore) is born holding
// nothing of the data folder's: neither the folder's descriptor nor the lock file's. One that
// inherited them would keep the folder locked once the application ended, and the restarted copy
// would find its folder held by itself. The copy that restarts here ends without letting go (as one
// killed while closing): the folder is free as soon as it has ended, while the copy it started runs.
TEST(DataDirectoryLockTest, AProcessTheApplicationStartsHoldsNoLockOfTheFolder) {
    QTemporaryDir dir;
    const QString data = dir.filePath("dados");
    const QString report = dir.filePath("descritores.txt");
    QProcess restarting;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(DataDirectoryLock::kRestartedFromVariable);
    restarting.setProcessEnvironment(env);
    restarting.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/inherited_lock_probe"), {data, report});
    ASSERT_TRUE(restarting.waitForFinished(60000));
    ASSERT_EQ(restarting.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(restarting.exitCode(), 0) << "the copy did not take the folder and restart";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ApplicationCopies::read(report).endsWith("fim\n"); }, 60000))
        << ApplicationCopies::read(report).toStdString();
    const QStringList lines = ApplicationCopies::read(report).split('\n', Qt::SkipEmptyParts);
    const QString startedPid = lines.first();
    ASSERT_TRUE(QFileInfo::exists("/proc/" + startedPid)) << "the started copy ended too early";

    const QString folder = QFileInfo(data).canonicalFilePath();
    for (const QString &target : lines.mid(1))
        EXPECT_FALSE(target == folder || target.startsWith(folder + '/'))
            << "the started copy holds " << target.toStdString();
    EXPECT_TRUE(folderFree(data)) << "the folder stays locked by the started copy";
    DataDirectoryLock next(data);
    EXPECT_EQ(next.acquire(std::chrono::milliseconds(0)), DataDirectoryLock::Outcome::Taken);

    // The report gone, the started copy ends.
    ASSERT_TRUE(QFile::remove(report));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists("/proc/" + startedPid); }, 60000));
}

} // namespace
