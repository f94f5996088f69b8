#include "services/BackupRestoreService.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "support/FileModes.h"
#include "support/QtTestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <sys/stat.h>

namespace {

using Step = BackupRestoreService::RestoreStep;

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The files a restore deals with, where they really are: the database folder the seller set up,
// a link among them or not.
class RestoreFileRemovalTest : public testing::Test {
protected:
    ~RestoreFileRemovalTest() override {
        helper.closeAndReset();
        qputenv("TARNELO_DATA_DIR", dataDirBefore);
    }

    // From now on the application's data lives in `folder`.
    void useDataFolder(const QString &folder) {
        helper.closeAndReset();
        qputenv("TARNELO_DATA_DIR", QFile::encodeName(folder));
    }
    QString databaseFolder() const { return QFileInfo(helper.getDatabaseFilePath()).absolutePath(); }
    // What the database folder holds besides the live database and its log.
    QStringList leftBeside() const {
        QStringList names =
            QDir(databaseFolder())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        names.removeAll("tarnelo.db");
        names.removeAll("tarnelo.db-wal");
        names.removeAll("tarnelo.db-shm");
        return names;
    }
    QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QStringList keptCopies() const { return service.copiasAnteriores().all(); }
    qint64 unsentClients() {
        return helper.database()->scalar("SELECT COUNT(*) FROM clientes WHERE novo_cliente = 1").toLongLong();
    }

    DatabaseHelper &helper = DatabaseHelper::instance();
    const QByteArray dataDirBefore = qgetenv("TARNELO_DATA_DIR");
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    BackupRestoreService service{helper, preferences, clock};
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
};

// A seller who moved the data to a larger disk behind a link restores, deletes kept copies and
// has the older ones cleaned up as anywhere else; a restore that fails leaves nothing of its own
// beside the database (no staged file, no copy under its pending name).
TEST_F(RestoreFileRemovalTest, ADataFolderReachedThroughALinkRestoresAndCleansUp) {
    const struct {
        const char *what;
        std::function<QString(const QString &root)> make; // answers the data folder to use
        const char *real; // where the database really is, below the layout's root
    } layouts[] = {
        {"the databases folder is a link",
         [](const QString &root) {
             const QString data = root + "/dados";
             EXPECT_TRUE(QDir().mkpath(root + "/disco/bancos"));
             EXPECT_TRUE(QDir().mkpath(data));
             EXPECT_TRUE(QFile::link(root + "/disco/bancos", data + "/databases"));
             return data;
         },
         "disco/bancos"},
        {"the data folder is a link",
         [](const QString &root) {
             EXPECT_TRUE(QDir().mkpath(root + "/disco/dados"));
             EXPECT_TRUE(QFile::link(root + "/disco/dados", root + "/dados"));
             return root + "/dados";
         },
         "disco/dados/databases"},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.what);
        const QString root = file(layout.what);
        useDataFolder(layout.make(root));
        helper.database();
        dialogs.answerSave(root + "/vazio");
        ASSERT_EQ(service.salvarBackup(dialogs).value("success"), true);
        const QString backup = root + "/vazio.db";
        helper.database()->insertRow("clientes",
                                     {{"razao_social", "Novo"}, {"data_criacao", "x"}, {"novo_cliente", 1}});

        for (const Step failing : {Step::Upgrade, Step::Keep, Step::Rename}) {
            service.setRestoreStepHook([failing](Step s) {
                if (s == failing)
                    throw std::runtime_error("falha simulada");
            });
            EXPECT_EQ(service.restaurarBackup(backup).value("message").toString(),
                      "Erro ao restaurar: falha simulada")
                << int(failing);
            EXPECT_EQ(leftBeside(), QStringList()) << int(failing);
            EXPECT_EQ(unsentClients(), 1);
        }
        service.setRestoreStepHook({});

        QVariantMap result = service.restaurarBackup(backup);
        ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        const QString withWork = result.value("copiaAnterior").toString();
        EXPECT_EQ(keptCopies(), QStringList{withWork});
        // Two more restores: the older of the two copies holding nothing goes.
        for (int i = 0; i < 2; ++i) {
            clock.advanceSecs(60);
            result = service.restaurarBackup(backup);
            ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        }
        EXPECT_EQ(keptCopies(), (QStringList{withWork, result.value("copiaAnterior").toString()}));

        // The copy with the seller's work, restored from the list, leaves it.
        clock.advanceSecs(60);
        result = service.restaurarBackup(withWork);
        ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        EXPECT_EQ(unsentClients(), 1);
        const QString last = result.value("copiaAnterior").toString();
        EXPECT_EQ(keptCopies(), QStringList{last});

        EXPECT_TRUE(service.copiasAnteriores().remove(last));
        EXPECT_EQ(leftBeside(), QStringList());
        EXPECT_TRUE(QFileInfo(root + "/" + layout.real + "/tarnelo.db").isFile());
    }
}

// A kept copy is deleted whole or not at all: when one of its companion files cannot go (here
// something that is no file of ours stands under that name), the deletion says so and the copy
// stays listed, its file whole.
TEST_F(RestoreFileRemovalTest, ACopyWhoseCompanionStaysIsNotDeleted) {
    useDataFolder(file("dados"));
    const RestoreKeptCopies copies = service.copiasAnteriores();
    ASSERT_TRUE(QDir().mkpath(copies.folder()));
    for (const QString suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix.toStdString());
        const QString copy =
            QDir(copies.folder()).filePath("tarnelo_antes_da_restauracao_20240101_000000.db");
        writeBytes(copy, "cópia");
        ASSERT_TRUE(QDir().mkpath(copy + suffix));

        EXPECT_FALSE(copies.remove(copy));
        EXPECT_EQ(keptCopies(), QStringList{copy});
        EXPECT_TRUE(QFileInfo(copy + suffix).isDir());

        ASSERT_TRUE(QDir().rmdir(copy + suffix));
        EXPECT_TRUE(copies.remove(copy));
        EXPECT_EQ(keptCopies(), QStringList());
    }
}

// Links planted under the names a restore writes, its staged file and its copy's pending name,
// pointing at a file outside the data folder (or where none is yet): each goes as a name, never
// followed. The file outside stays as it was (or is never made), the database in use is a plain
// file of the folder, and the replaced data are kept as a listed copy of its own.
TEST_F(RestoreFileRemovalTest, LinksUnderTheRestoresOwnNamesAreRemovedNeverFollowed) {
    const struct {
        const char *what;
        bool targetExists;
    } cases[] = {{"links to a private file outside", true}, {"dangling links", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = file(c.what);
        useDataFolder(root + "/dados");
        helper.database();
        dialogs.answerSave(root + "/vazio");
        ASSERT_EQ(service.salvarBackup(dialogs).value("success"), true);
        helper.database()->insertRow("clientes",
                                     {{"razao_social", "Novo"}, {"data_criacao", "x"}, {"novo_cliente", 1}});
        ASSERT_TRUE(QDir().mkpath(root + "/fora"));
        const QString outside = root + "/fora/privado.db";
        if (c.targetExists)
            FileModes::write(outside, 0600, "só do vendedor");
        const QString kept = databaseFolder() + "/tarnelo_antes_da_restauracao_" +
                             clock.now().toString("yyyyMMdd_HHmmss") + ".db";
        for (const QString &name : {service.restoreStagingPath(), kept + ".novo"})
            ASSERT_TRUE(QFile::link(outside, name)) << name.toStdString();

        const QVariantMap result = service.restaurarBackup(root + "/vazio.db");
        ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        if (c.targetExists) {
            QFile left(outside);
            ASSERT_TRUE(left.open(QIODevice::ReadOnly));
            EXPECT_EQ(left.readAll(), "só do vendedor");
            EXPECT_EQ(FileModes::of(outside), 0600);
        } else {
            EXPECT_FALSE(QFileInfo::exists(outside));
        }
        EXPECT_EQ(QDir(root + "/fora").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  c.targetExists ? QStringList{"privado.db"} : QStringList());
        const QFileInfo live(helper.getDatabaseFilePath());
        EXPECT_TRUE(live.isFile() && !live.isSymLink());
        EXPECT_EQ(result.value("copiaAnterior").toString(), kept);
        EXPECT_EQ(keptCopies(), QStringList{kept});
        EXPECT_EQ(leftBeside(), QStringList{QFileInfo(kept).fileName()});
        EXPECT_EQ(unsentClients(), 0) << "the backup is in use";
        EXPECT_TRUE(service.copiasAnteriores().remove(kept));
        clock.advanceSecs(60);
    }
}

// What the application keeps is the seller's alone (folders 0700, files 0600), also when an
// earlier version left the database and the backup chosen readable by all: the restored database,
// its log and the copy a restore keeps. A backup the seller saves where they choose is theirs and
// takes the system's usual mode.
TEST_F(RestoreFileRemovalTest, WhatABackupAndARestoreKeepIsTheSellersAlone) {
    useDataFolder(file("dados"));
    helper.database();
    helper.database()->insertRow("clientes",
                                 {{"razao_social", "Novo"}, {"data_criacao", "x"}, {"novo_cliente", 1}});
    dialogs.answerSave(file("salvo"));
    ASSERT_EQ(service.salvarBackup(dialogs).value("success"), true);
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(FileModes::of(file("salvo.db")), int(0666 & ~umask));
    EXPECT_EQ(FileModes::notPrivate(file("dados")), QStringList());

    // As an earlier version left them.
    ASSERT_EQ(::chmod(QFile::encodeName(helper.getDatabaseFilePath()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file("salvo.db")).constData(), 0644), 0);
    const QVariantMap result = service.restaurarBackup(file("salvo.db"));
    ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    helper.database()->insertRow("clientes", {{"razao_social", "Outro"}, {"data_criacao", "x"}});
    EXPECT_TRUE(QFileInfo::exists(helper.getDatabaseFilePath() + "-wal"));
    EXPECT_EQ(keptCopies().size(), 1);
    EXPECT_EQ(FileModes::notPrivate(file("dados")), QStringList());
    EXPECT_EQ(FileModes::of(file("salvo.db")), 0644) << "the chosen file is left as it is";
}

} // namespace
