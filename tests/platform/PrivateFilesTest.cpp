// What the application keeps on the computer is readable by the seller alone: its folders 0700 and
// its files 0600, made so when they are created and narrowed so at start when an earlier version
// left them open to every account, never through a link and never what another user owns. A data
// folder the seller chose keeps its own mode.

#include "platform/PrivateFiles.h"
#include "platform/ApplicationCopies.h"
#include "support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

mode_t processUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Folders, new files, the database SQLite opens and the log appended to: the seller's alone from
// the start. A name taken by anything, a link above all, is never written through.
TEST(PrivateFilesTest, MakesFoldersAndFilesTheSellersAloneNeverThroughALink) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QDir d(dir.path());
    const QString outside = QDir(elsewhere.path()).filePath("do-vendedor.txt");
    FileModes::write(outside, 0644, "do vendedor");
    ASSERT_TRUE(QFile::link(outside, d.filePath("link")));
    ASSERT_TRUE(QFile::link(QDir(elsewhere.path()).filePath("nada"), d.filePath("pendurado")));

    // A folder and the folders above it that were missing: the folder is private, those above it
    // are as the system makes folders.
    ASSERT_TRUE(PrivateFiles::makeFolder(d.filePath("a/b/dados")));
    EXPECT_EQ(FileModes::of(d.filePath("a/b/dados")), 0700);
    EXPECT_EQ(FileModes::of(d.filePath("a")), int(0777 & ~processUmask()));
    ASSERT_TRUE(QDir().mkdir(d.filePath("da-pessoa")));
    ASSERT_EQ(::chmod(QFile::encodeName(d.filePath("da-pessoa")).constData(), 0755), 0);
    EXPECT_TRUE(PrivateFiles::makeFolder(d.filePath("da-pessoa")));
    EXPECT_EQ(FileModes::of(d.filePath("da-pessoa")), 0755) << "a folder already there keeps its mode";

    // A new file, exclusively.
    QFile novo;
    PrivateFiles::createNew(novo, d.filePath("novo.db"));
    EXPECT_EQ(novo.write("abc"), 3);
    novo.close();
    EXPECT_EQ(FileModes::of(d.filePath("novo.db")), 0600);
    for (const char *taken : {"novo.db", "link", "pendurado"}) {
        QFile again;
        EXPECT_THROW(PrivateFiles::createNew(again, d.filePath(taken)), std::runtime_error) << taken;
    }
    EXPECT_EQ(contentOf(d.filePath("novo.db")), "abc");

    // The database SQLite is to open: made when missing, left as it is when anything is there.
    PrivateFiles::createIfMissing(d.filePath("tarnelo.db"));
    EXPECT_EQ(FileModes::of(d.filePath("tarnelo.db")), 0600);
    EXPECT_EQ(QFileInfo(d.filePath("tarnelo.db")).size(), 0);
    FileModes::write(d.filePath("antigo.db"), 0644, "antigo");
    for (const char *there : {"antigo.db", "link", "pendurado"})
        PrivateFiles::createIfMissing(d.filePath(there));
    EXPECT_EQ(FileModes::of(d.filePath("antigo.db")), 0644);
    EXPECT_EQ(contentOf(d.filePath("antigo.db")), "antigo");

    // The log: made private, or narrowed when an earlier version left it open; a link under its
    // name is replaced by a file of ours, never followed.
    QFile log;
    ASSERT_EQ(PrivateFiles::openToAppend(log, d.filePath("tarnelo.log")), "");
    log.write("1\n");
    log.close();
    EXPECT_EQ(FileModes::of(d.filePath("tarnelo.log")), 0600);
    FileModes::write(d.filePath("tarnelo.log.antigo"), 0644, "0\n");
    ASSERT_EQ(PrivateFiles::openToAppend(log, d.filePath("tarnelo.log.antigo")), "");
    log.write("1\n");
    log.close();
    EXPECT_EQ(FileModes::of(d.filePath("tarnelo.log.antigo")), 0600);
    EXPECT_EQ(contentOf(d.filePath("tarnelo.log.antigo")), "0\n1\n");
    for (const char *link : {"link", "pendurado"}) {
        QString replaced;
        ASSERT_EQ(PrivateFiles::openToAppend(log, d.filePath(link), &replaced), "") << link;
        log.write("2\n");
        log.close();
        EXPECT_EQ(replaced, "um atalho") << link;
        EXPECT_EQ(FileModes::of(d.filePath(link)), 0600) << link;
        EXPECT_EQ(contentOf(d.filePath(link)), "2\n") << link;
    }

    EXPECT_EQ(contentOf(outside), "do vendedor");
    EXPECT_EQ(FileModes::of(outside), 0644);
    EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere.path()).filePath("nada")));
}

// A new file that cannot be opened once made (here: a umask that leaves its owner no right to write
// it, for a file of the usual access) fails the creation, and the file made goes with it.
TEST(PrivateFilesTest, ACreationThatFailsLeavesNoFileBehind) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("backup.db");
    // Root writes whatever the mode: the creation runs as another user, on this thread alone.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534), 0);
    }
    const uid_t before = asRoot ? uid_t(::setfsuid(65534)) : ::geteuid();
    // The folder takes a new file of that user's: the creation itself succeeds.
    const QByteArray canMake = QFile::encodeName(QDir(dir.path()).filePath("pode-criar"));
    const int made = ::open(canMake.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(made, 0);
    if (made >= 0) {
        ::close(made);
        ::unlink(canMake.constData());
    }
    const mode_t mask = ::umask(0277);
    QFile file;
    std::string error;
    try {
        PrivateFiles::createNew(file, path, FileAccess::Usual);
    } catch (const std::runtime_error &e) {
        error = e.what();
    }
    ::umask(mask);
    if (asRoot)
        ::setfsuid(before);
    EXPECT_THAT(error, testing::HasSubstr("não foi possível criar " + path.toStdString()));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(FileModes::of(path), -1) << "the file made stayed";
}

// Narrowing takes the group's and others' access from a plain file or a folder of ours, inside a
// folder reached through a link too; a link itself, and what it leads to, stay as they are.
TEST(PrivateFilesTest, NarrowsOurFilesAndFoldersNeverThroughALink) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QDir d(dir.path());
    const QString outside = QDir(elsewhere.path()).filePath("do-vendedor.txt");
    FileModes::write(outside, 0644);
    ASSERT_TRUE(QFile::link(outside, d.filePath("link")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), d.filePath("pasta-link")));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    FileModes::write(d.filePath("aberto.db"), 0664);
    FileModes::write(d.filePath("so-leitura.db"), 0444);
    FileModes::write(d.filePath("fechado.db"), 0600);
    ASSERT_TRUE(QDir().mkdir(d.filePath("logs")));
    ASSERT_EQ(::chmod(QFile::encodeName(d.filePath("logs")).constData(), 0755), 0);

    EXPECT_TRUE(PrivateFiles::narrow(dir.path(), "aberto.db"));
    EXPECT_EQ(FileModes::of(d.filePath("aberto.db")), 0600);
    EXPECT_TRUE(PrivateFiles::narrow(dir.path(), "so-leitura.db"));
    EXPECT_EQ(FileModes::of(d.filePath("so-leitura.db")), 0400);
    EXPECT_FALSE(PrivateFiles::narrow(dir.path(), "fechado.db")) << "nothing to take";
    EXPECT_TRUE(PrivateFiles::narrow(dir.path(), "logs"));
    EXPECT_EQ(FileModes::of(d.filePath("logs")), 0700);
    EXPECT_FALSE(PrivateFiles::narrow(dir.path(), "nenhum.db"));
    EXPECT_FALSE(PrivateFiles::narrow(dir.path(), "link"));
    EXPECT_FALSE(PrivateFiles::narrow(dir.path(), "pasta-link"));
    EXPECT_EQ(FileModes::of(outside), 0644);
    EXPECT_EQ(FileModes::of(elsewhere.path()), 0755);

    // In a folder the seller put elsewhere behind a link: the file of ours there is narrowed.
    EXPECT_TRUE(PrivateFiles::narrow(d.filePath("pasta-link"), "do-vendedor.txt"));
    EXPECT_EQ(FileModes::of(outside), 0600);
}

// A file or folder another user owns in our folder is theirs: left as it is.
TEST(PrivateFilesTest, AnotherUsersEntriesStayAsTheyAre) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir dir;
    const QDir d(dir.path());
    FileModes::write(d.filePath("alheio.db"), 0644);
    ASSERT_TRUE(QDir().mkdir(d.filePath("alheia")));
    ASSERT_EQ(::chmod(QFile::encodeName(d.filePath("alheia")).constData(), 0755), 0);
    for (const char *name : {"alheio.db", "alheia"})
        ASSERT_EQ(::chown(QFile::encodeName(d.filePath(name)).constData(), 65534, 65534), 0);

    EXPECT_FALSE(PrivateFiles::narrow(dir.path(), "alheio.db"));
    EXPECT_FALSE(PrivateFiles::narrow(dir.path(), "alheia"));
    EXPECT_EQ(FileModes::of(d.filePath("alheio.db")), 0644);
    EXPECT_EQ(FileModes::of(d.filePath("alheia")), 0755);
}

// Waits until the copy on `dataDir` says it started.
bool started(QProcess *copy, const QString &dataDir) {
    const bool up = QTest::qWaitFor(
        [&] {
            return ApplicationCopies::read(QDir(dataDir).filePath("logs/tarnelo.log")).contains("iniciado");
        },
        60000);
    if (!up)
        ADD_FAILURE() << copy->readAllStandardError().toStdString();
    return up;
}

void stop(QProcess *copy) {
    copy->terminate();
    EXPECT_TRUE(copy->waitForFinished(30000));
}

// The first start of a seller who set no data folder makes the system's place for it, private,
// and everything the application keeps there while it runs and after it closes.
TEST(PrivateFilesTest, AFirstStartKeepsEverythingForTheSellerAlone) {
    ApplicationCopies copies;
    const QString dados = copies.defaultDataDir();
    QProcess *copy = copies.startInDefaultDataFolder();
    ASSERT_TRUE(started(copy, dados));
    EXPECT_EQ(FileModes::of(dados), 0700);
    EXPECT_EQ(FileModes::of(QFileInfo(dados).absolutePath()), int(0777 & ~processUmask()))
        << "the organisation's folder above it is the system's";
    EXPECT_TRUE(QFileInfo::exists(QDir(dados).filePath("tarnelo.lock")));
    EXPECT_EQ(FileModes::notPrivate(dados), QStringList());
    stop(copy);
    EXPECT_TRUE(QFileInfo::exists(QDir(dados).filePath("logs/tarnelo.log")));
    EXPECT_EQ(FileModes::notPrivate(dados), QStringList());
}

// A data folder as an earlier version left it: folders 0755, files 0644. A start narrows what the
// application keeps there, without following a link planted among its files and without touching
// a file of the seller's own. The data folder itself is narrowed only when it is the system's
// default place: one the seller chose (by setting, or a link) keeps its mode.
TEST(PrivateFilesTest, AStartNarrowsWhatAnEarlierVersionLeftNeverThroughALink) {
    const struct {
        const char *what;
        bool chosen;      // by TARNELO_DATA_DIR
        bool behindALink; // the default place is a link to the folder
        int folderMode;   // the data folder's mode afterwards
    } layouts[] = {
        {"the default data folder", false, false, 0700},
        {"a data folder the seller set", true, false, 0755},
        {"the default data folder as a link", false, true, 0755},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.what);
        ApplicationCopies copies;
        QTemporaryDir elsewhere;
        const QString entry = layout.chosen ? copies.dataDir() : copies.defaultDataDir();
        const QString real = layout.behindALink ? QDir(elsewhere.path()).filePath("dados") : entry;
        ASSERT_TRUE(QDir().mkpath(real + "/databases"));
        ASSERT_TRUE(QDir().mkpath(real + "/logs"));
        if (layout.behindALink) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).absolutePath()));
            ASSERT_TRUE(QFile::link(real, entry));
        }
        for (const char *folder : {"", "/databases", "/logs"})
            ASSERT_EQ(::chmod(QFile::encodeName(real + folder).constData(), 0755), 0);
        for (const char *file :
             {"databases/tarnelo.db", "databases/tarnelo_antes_da_restauracao_20240101_000000.db",
              "logs/tarnelo.log", "logs/tarnelo.log.1", "preferences.json",
              "preferences.json.corrupt-20240101-000000", "anotacoes.txt"})
            FileModes::write(real + "/" + file, 0644, QByteArray(file).endsWith(".db") ? "" : "{}");
        const QString outside = QDir(elsewhere.path()).filePath("do-vendedor.txt");
        FileModes::write(outside, 0644, "do vendedor");
        ASSERT_TRUE(QFile::link(outside, real + "/logs/tarnelo.log.2"));

        QProcess *copy = layout.chosen ? copies.start() : copies.startInDefaultDataFolder();
        ASSERT_TRUE(started(copy, real));
        EXPECT_EQ(FileModes::of(real), layout.folderMode);
        EXPECT_EQ(FileModes::notPrivate(real),
                  (QStringList{"anotacoes.txt 644", "logs/tarnelo.log.2 -> link"}));
        EXPECT_EQ(FileModes::of(outside), 0644);
        EXPECT_EQ(contentOf(outside), "do vendedor");
        EXPECT_TRUE(ApplicationCopies::read(real + "/logs/tarnelo.log")
                        .contains("Acesso de outras contas do computador retirado da pasta de dados"));
        stop(copy);
    }
}

// A "databases" or "logs" that is a link to a folder of the seller's: the start narrows the
// application's own files there, which an earlier version left open, and leaves every other file
// of that folder, and the folder itself, as the seller has them.
TEST(PrivateFilesTest, AStartNarrowsOnlyTheApplicationsNamesInAFolderReachedThroughALink) {
    ApplicationCopies copies;
    QTemporaryDir elsewhere;
    const QString dados = copies.dataDir();
    ASSERT_TRUE(QDir().mkpath(dados));
    const struct {
        const char *folder;
        QStringList ours;
        QStringList sellers;
    } folders[] = {
        {"databases",
         {"tarnelo.db", "tarnelo_antes_da_restauracao_20240101_000000.db"},
         {"planilha.ods", "tarnelo-notas.txt", "clientes.db"}},
        {"logs", {"tarnelo.log", "tarnelo.log.1"}, {"notas.txt", "tarnelo.txt"}},
    };
    for (const auto &f : folders) {
        const QString real = QDir(elsewhere.path()).filePath(f.folder);
        ASSERT_TRUE(QDir().mkpath(real));
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0755), 0);
        ASSERT_TRUE(QFile::link(real, QDir(dados).filePath(f.folder)));
        for (const QString &name : f.ours + f.sellers)
            FileModes::write(QDir(real).filePath(name), 0644, name.endsWith(".db") ? "" : "x");
    }

    QProcess *copy = copies.start();
    ASSERT_TRUE(started(copy, dados));
    for (const auto &f : folders) {
        SCOPED_TRACE(f.folder);
        const QString real = QDir(elsewhere.path()).filePath(f.folder);
        EXPECT_EQ(FileModes::of(real), 0755);
        for (const QString &name : f.ours)
            EXPECT_EQ(FileModes::of(QDir(real).filePath(name)), 0600) << name.toStdString();
        for (const QString &name : f.sellers)
            EXPECT_EQ(FileModes::of(QDir(real).filePath(name)), 0644) << name.toStdString();
    }
    stop(copy);
}

} // namespace
