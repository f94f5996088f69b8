#include "platform/ProcessTempFolder.h"

#include "platform/ApplicationCopies.h"
#include "support/LogFileCapture.h"
#include "support/QtTestPrinters.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The folders of ours in `temp` that carry their owner's mark.
QStringList marked(const QString &temp) {
    QStringList folders;
    for (const QFileInfo &f : QDir(temp).entryInfoList({"Tarnelo-*"}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists(QDir(f.absoluteFilePath()).filePath(ProcessTempFolder::ownerFileName())))
            folders << f.absoluteFilePath();
    return folders;
}

// The one marked folder of `temp` that is not among `known`, once it shows.
QString newFolder(const QString &temp, const QStringList &known) {
    QString found;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (const QString &f : marked(temp))
                if (!known.contains(f))
                    found = f;
            return !found.isEmpty();
        },
        60000);
    return shown ? found : QString();
}

// A killed copy leaves its temporary folder; the next start removes it, and only it: a running
// copy's folder stays, and so does a folder without the owner's mark (the tests' own share the
// name).
TEST(ProcessTempFolderTest, AStartRemovesOnlyTheFoldersOfCopiesThatAreGone) {
    QTemporaryDir temp;
    ApplicationCopies copies;
    copies.setEnvironment("TMPDIR", temp.path());
    const QString semMarca = QDir(temp.path()).filePath("Tarnelo-AbC123");
    ASSERT_TRUE(QDir().mkpath(semMarca));

    QProcess *primeira = copies.start("a");
    const QString daPrimeira = newFolder(temp.path(), {});
    ASSERT_FALSE(daPrimeira.isEmpty()) << primeira->readAllStandardError().toStdString();
    copies.start("b");
    const QString daSegunda = newFolder(temp.path(), {daPrimeira});
    ASSERT_FALSE(daSegunda.isEmpty());
    EXPECT_TRUE(QFile::exists(daPrimeira)) << "a running copy's folder stays";

    primeira->kill(); // no chance to remove its folder
    ASSERT_TRUE(primeira->waitForFinished());
    ASSERT_TRUE(QFile::exists(daPrimeira));
    copies.start("a");
    const QString daTerceira = newFolder(temp.path(), {daPrimeira, daSegunda});
    ASSERT_FALSE(daTerceira.isEmpty());
    EXPECT_FALSE(QFile::exists(daPrimeira));
    EXPECT_TRUE(QFile::exists(daSegunda));
    EXPECT_TRUE(QFile::exists(semMarca));
    EXPECT_TRUE(copies.logText("a").contains("removida: " + daPrimeira)) << copies.logText("a").toStdString();
}

// An owner's mark as a copy of the application writes it, naming a process that is gone.
QByteArray staleMark() {
    QTemporaryDir scratch;
    QLockFile lock(scratch.filePath("owner.lock"));
    EXPECT_TRUE(lock.tryLock(0));
    QByteArray mark = ApplicationCopies::read(scratch.filePath("owner.lock")).toUtf8();
    lock.unlock();
    QProcess gone;
    gone.start("true", {});
    EXPECT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    EXPECT_TRUE(gone.waitForFinished());
    return QByteArray::number(pid) + mark.mid(mark.indexOf('\n'));
}

void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A folder as a copy that crashed leaves it: mode 0700, a stale mark, files f00..f09 and a
// subfolder `sub` holding files of the same names.
void makeCrashedFolder(const QString &path) {
    ASSERT_TRUE(QDir().mkpath(path + "/sub"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    write(QDir(path).filePath(ProcessTempFolder::ownerFileName()), staleMark());
    for (int i = 0; i < 10; ++i) {
        const QString name = QString("f%1").arg(i, 2, 10, QChar('0'));
        write(QDir(path).filePath(name), "temporário");
        write(QDir(path).filePath("sub/" + name), "temporário");
    }
}

// The seller's own private folder (mode 0700), named and marked like ours, with 50 files f00..f49
// whose names the crashed folders share.
struct Victim {
    Victim(const QString &temp)
        : path(QDir(temp).filePath("privado")) {
        makeCrashedFolder(path);
        for (int i = 0; i < 50; ++i)
            write(QDir(path).filePath(QString("f%1").arg(i, 2, 10, QChar('0'))), "do vendedor");
    }
    // Every file still there, as it was.
    void expectWhole() const {
        EXPECT_EQ(QDir(path).entryList(QDir::Files).size(), 51)
            << QDir(path).entryList().join(' ').toStdString();
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(ApplicationCopies::read(QDir(path).filePath(QString("f%1").arg(i, 2, 10, QChar('0')))),
                      "do vendedor");
        EXPECT_EQ(QDir(path + "/sub").entryList(QDir::Files).size(), 10);
    }
    QString path;
};

void link(const QString &target, const QString &at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

// Moves the folder at `at` away and puts a link to `target` in its place, as another user could
// at that moment.
void swapForLink(const QString &at, const QString &target) {
    ASSERT_TRUE(QDir().rename(at, at + ".movida"));
    link(target, at);
}

// A crashed copy's folder (made as makeCrashedFolder makes it, then changed by `make`).
struct StaleCase {
    const char *name;
    std::function<void(const QString &)> make;
    bool removed;
};

// Only a folder of the current user's with the mode the application makes them with is taken
// for a crashed copy's; any other stays whole, with a log line.
void expectRemovedOnlyWhenMadeAsOurs(const std::vector<StaleCase> &cases) {
    QTemporaryDir temp;
    for (const auto &c : cases) {
        makeCrashedFolder(QDir(temp.path()).filePath(c.name));
        c.make(QDir(temp.path()).filePath(c.name));
    }

    LogFileCapture log;
    const QStringList removed = ProcessTempFolder::removeStale(temp.path());
    const QString lines = log.finish().join('\n');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(temp.path()).filePath(c.name);
        EXPECT_EQ(removed.contains(path), c.removed);
        EXPECT_EQ(QFile::exists(path), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(QDir(path).entryList(QDir::Files).size(), 11);
            EXPECT_EQ(QDir(path + "/sub").entryList(QDir::Files).size(), 10);
            EXPECT_TRUE(lines.contains(path)) << lines.toStdString();
        }
    }
}

// A folder others may write to could hold anything of theirs by now.
TEST(ProcessTempFolderTest, AStartLeavesAFolderOthersMayWriteTo) {
    expectRemovedOnlyWhenMadeAsOurs({
        {"Tarnelo-nosso", [](const QString &) {}, true},
        {"Tarnelo-aberto",
         [](const QString &path) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0); },
         false},
    });
}

TEST(ProcessTempFolderTest, AStartLeavesAnotherUsersFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's folder needs root";
    expectRemovedOnlyWhenMadeAsOurs({
        {"Tarnelo-nosso", [](const QString &) {}, true},
        {"Tarnelo-alheio",
         [](const QString &path) {
             for (const QString &p : {path, path + "/sub", path + "/f00", path + "/owner.lock"})
                 ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
         },
         false},
    });
}

// Anyone may plant names like ours in the shared folder, thousands of them: a start logs the
// first few by name and the rest in one count, and still removes a crashed copy's folder.
TEST(ProcessTempFolderTest, ManyPlantedNamesTakeAFewLinesOfTheLog) {
    QTemporaryDir temp;
    const int planted = 300;
    for (int i = 0; i < planted; ++i)
        write(QDir(temp.path()).filePath(QString("Tarnelo-p%1").arg(i, 3, 10, QChar('0'))), "alheio");
    makeCrashedFolder(QDir(temp.path()).filePath("Tarnelo-nosso"));

    LogFileCapture log;
    const QStringList removed = ProcessTempFolder::removeStale(temp.path());
    const QStringList lines = log.finish();
    EXPECT_EQ(removed, QStringList{QDir(temp.path()).filePath("Tarnelo-nosso")});
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), planted);
    EXPECT_EQ(lines.filter(QDir(temp.path()).filePath("Tarnelo-p")).size(), 5)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("300 itens da pasta temporária deixados como estão").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_LE(lines.size(), 6) << lines.join('\n').toStdString();
}

// An entry that cannot be removed (here a folder someone fills while it is emptied) stays, and
// the folder is not reported removed; every other entry still goes, whichever comes first.
TEST(ProcessTempFolderTest, TheRemovalGoesOnPastAnEntryItCannotRemove) {
    QTemporaryDir temp;
    const QString folder = QDir(temp.path()).filePath("Tarnelo-cheia");
    makeCrashedFolder(folder);
    QString stuck; // the first entry dealt with, made a folder that refills
    LogFileCapture log;
    const QStringList removed = ProcessTempFolder::removeStale(temp.path(), [&](const QString &step) {
        if (stuck.isEmpty() && step.count('/') == 1) {
            stuck = step.section('/', 1);
            const QString at = QDir(folder).filePath(stuck);
            if (!QFileInfo(at).isDir()) {
                ASSERT_TRUE(QFile::remove(at));
                ASSERT_TRUE(QDir().mkpath(at));
                write(QDir(at).filePath("dentro"), "x");
            }
        } else if (!stuck.isEmpty() && step.startsWith("Tarnelo-cheia/" + stuck + "/")) {
            write(QDir(folder).filePath(stuck + "/posto-durante"), "x");
        }
    });
    const QString lines = log.finish().join('\n');
    ASSERT_FALSE(stuck.isEmpty());
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{stuck});
    EXPECT_TRUE(lines.contains(folder)) << lines.toStdString();
}

// Links named like our folders, or inside one, are removed or left but never followed, whatever
// is swapped at any moment of the removal: the seller's private folder, which they point to,
// stays whole.
TEST(ProcessTempFolderTest, AStartNeverRemovesThroughALink) {
    const struct {
        const char *name;
        std::function<void(const QString &temp, const QString &victim)> plant;
        QString swapAt; // the step at which `swapped` is moved away for a link to the victim
        QString swapped;
        QStringList removed; // what the start reports removed: never a folder it did not remove
    } cases[] = {
        {"a link named like our folders",
         [](const QString &temp, const QString &victim) { link(victim, temp + "/Tarnelo-link"); },
         {},
         {},
         {}},
        {"a folder swapped for a link before it is opened",
         [](const QString &temp, const QString &) { makeCrashedFolder(temp + "/Tarnelo-troca"); },
         "Tarnelo-troca",
         "Tarnelo-troca",
         {}},
        {"a link inside",
         [](const QString &temp, const QString &victim) {
             makeCrashedFolder(temp + "/Tarnelo-dentro");
             link(victim, temp + "/Tarnelo-dentro/atalho");
         },
         {},
         {},
         {"Tarnelo-dentro"}},
        {"a subfolder swapped for a link before it is opened",
         [](const QString &temp, const QString &) { makeCrashedFolder(temp + "/Tarnelo-sub"); },
         "Tarnelo-sub/sub",
         "Tarnelo-sub/sub",
         {}},
        {"a subfolder swapped for a link while its files are removed",
         [](const QString &temp, const QString &) { makeCrashedFolder(temp + "/Tarnelo-meio"); },
         "Tarnelo-meio/sub/f05",
         "Tarnelo-meio/sub",
         {}},
        {"a folder swapped for a link while its files are removed",
         [](const QString &temp, const QString &) { makeCrashedFolder(temp + "/Tarnelo-fim"); },
         "Tarnelo-fim/f05",
         "Tarnelo-fim",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const Victim victim(temp.path());
        c.plant(temp.path(), victim.path);
        bool swapped = false;
        const QStringList removed = ProcessTempFolder::removeStale(temp.path(), [&](const QString &step) {
            if (step == c.swapAt && !swapped) {
                swapped = true;
                swapForLink(QDir(temp.path()).filePath(c.swapped), victim.path);
            }
        });
        EXPECT_EQ(swapped, !c.swapAt.isEmpty());
        QStringList expected;
        for (const QString &name : c.removed)
            expected << QDir(temp.path()).filePath(name);
        EXPECT_EQ(removed, expected);
        victim.expectWhole();
    }
}

} // namespace
