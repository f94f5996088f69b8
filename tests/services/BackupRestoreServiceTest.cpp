#include "services/BackupRestoreService.h"

#include "database/DatabaseHelper.h"
#include "platform/ApplicationCopies.h"
#include "platform/Clock.h"
#include "platform/DurableFiles.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "support/DatabaseDump.h"
#include "support/DatabaseSeed.h"
#include "support/FileSizeLimit.h"
#include "support/LegacyDatabaseFixtures.h"
#include "support/LogFileCapture.h"
#include "support/QtTestPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

#include <sqlite3.h>

namespace {

using Step = BackupRestoreService::RestoreStep;

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A database file's bytes as a backup holds them: the header names the rollback journal.
QByteArray asBackup(QByteArray bytes) {
    bytes[18] = 1;
    bytes[19] = 1;
    return bytes;
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class BackupRestoreServiceTest : public testing::Test {
protected:
    void SetUp() override {
        // A new file completes its schema at its first open; a reopen changes nothing after
        // it, so dumps taken before and after a reopen compare equal.
        helper.database();
        helper.closeAndReset();
    }
    void TearDown() override { helper.closeAndReset(); }

    QString livePath() const { return helper.getDatabaseFilePath(); }
    std::shared_ptr<Database> live() { return helper.database(); }
    QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // A backup of the seeded database, taken through the service.
    QString seededBackup() {
        DatabaseSeed::oneRowPerTable(*live());
        dialogs.answerSave(file("seeded"));
        const QVariantMap result = service.salvarBackup(dialogs);
        EXPECT_TRUE(result.value("success").toBool()) << result.value("message").toString().toStdString();
        return file("seeded.db");
    }

    // A backup of the database as SetUp left it: nothing the servers lack.
    QString emptyBackup() {
        dialogs.answerSave(file("vazio"));
        EXPECT_EQ(service.salvarBackup(dialogs).value("success"), true);
        return file("vazio.db");
    }
    // Work the servers never received: a client made on this device.
    void addUnsentClient(const QString &name) {
        live()->insertRow("clientes", {{"razao_social", name}, {"data_criacao", "x"}, {"novo_cliente", 1}});
    }
    static QString restoredMessage(const QString &kept) {
        return "Dados restaurados. Reinicie o aplicativo e faça uma sincronização para alinhar com o "
               "servidor e evitar duplicatas.\n\nOs dados substituídos ficaram guardados em:\n" +
               kept +
               "\n\nEssa cópia aparece na lista \"Cópias guardadas\" da tela Backup e restauração, de onde "
               "pode ser restaurada ou excluída. As cópias mais antigas só são apagadas sozinhas quando tudo "
               "o que guardam de ainda não enviado ao servidor ou que só existe neste aparelho também está "
               "nos dados em uso.";
    }
    // Work no synchronisation sends, each kind alone: a draft order, a route, a route run with
    // the outcome of one visit.
    void addDeviceWork(const QString &kind) {
        const auto db = live();
        const qint64 loja = db->insertRow("lojas", {{"nome", "Centro"}, {"data_criacao", "x"}});
        const qint64 vendedor = db->insertRow("vendedores", {{"nome", "Ana"}, {"data_criacao", "x"}});
        const qint64 cliente = db->insertRow(
            "clientes", {{"razao_social", "Enviado"}, {"data_criacao", "x"}, {"sincronizado", 1}});
        if (kind == "rascunho") {
            db->insertRow("pedidos", {{"id_loja", loja},
                                      {"id_vendedor", vendedor},
                                      {"id_cliente", cliente},
                                      {"status", "rascunho"},
                                      {"data_pedido", "x"},
                                      {"data_criacao", "x"}});
            return;
        }
        const qint64 rota = db->insertRow(
            "rotas",
            {{"nome", "Segunda"}, {"id_vendedor", vendedor}, {"id_loja", loja}, {"data_criacao", "x"}});
        if (kind == "rota")
            return;
        const qint64 execucao = db->insertRow(
            "rota_execucao", {{"id_rota", rota}, {"data_execucao", "x"}, {"data_ultima_atualizacao", "x"}});
        db->insertRow("rota_execucao_status", {{"id_execucao", execucao},
                                               {"id_cliente", cliente},
                                               {"status", "sem_pedido"},
                                               {"data_atualizacao", "x"}});
    }
    // Sets the free space the restore reads.
    void freeSpaceIs(std::optional<qint64> bytes) {
        service.setFreeSpaceReader([bytes](const QString &) { return bytes; });
    }
    QString keptPath(const QString &dateTime) const {
        return QDir(QFileInfo(livePath()).absolutePath())
            .filePath("tarnelo_antes_da_restauracao_" + dateTime + ".db");
    }
    QStringList keptCopies() const { return service.copiasAnteriores().all(); }

    // The live database as it is now must still be what `before` was, open and working.
    void expectLiveUnchanged(const QStringList &before) {
        EXPECT_EQ(DatabaseDump::of(*live()), before);
        EXPECT_EQ(live()->userVersion(), 53);
        EXPECT_FALSE(QFile::exists(service.restoreStagingPath()));
        EXPECT_FALSE(QFile::exists(service.restoreStagingPath() + "-journal"));
    }

    DatabaseHelper &helper = DatabaseHelper::instance();
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    BackupRestoreService service{helper, preferences, clock};
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
};

TEST_F(BackupRestoreServiceTest, SavesTheFileBytesUnderTheChosenPath) {
    // Committed to the log only, not yet to the file.
    live()->execute("INSERT INTO lojas (nome, codigo, data_criacao) VALUES ('Matriz São José', '1', 'x')");
    ASSERT_EQ(live()->scalar("PRAGMA journal_mode"), "wal");
    const struct {
        QString chosen;
        QString written;
    } cases[] = {
        {"plain", "plain.db"},
        {"upper.DB", "upper.DB.db"}, // the extension test counts letter case
        {"kept.db", "kept.db"},
    };
    for (const auto &c : cases) {
        dialogs.answerSave(file(c.chosen));
        const QVariantMap result = service.salvarBackup(dialogs);
        EXPECT_EQ(result.value("success"), true) << c.chosen.toStdString();
        EXPECT_EQ(result.value("message"), "Backup salvo com sucesso.");
        EXPECT_EQ(result.value("caminhoArquivo"), file(c.written));
        EXPECT_EQ(bytesOf(file(c.written)), asBackup(bytesOf(livePath()))) << c.written.toStdString();
    }
    // The copy alone is the whole database, in the journal any version opens a lone file with,
    // and reading it leaves nothing beside it.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    {
        auto copy = Database::openReadOnly(file("plain.db"));
        EXPECT_EQ(copy->scalar("SELECT nome FROM lojas").toString(), "Matriz São José");
        EXPECT_EQ(copy->scalar("PRAGMA journal_mode").toString(), "delete");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files);
    const SaveFileRequest request = dialogs.saveRequests().first();
    EXPECT_EQ(request.title, "Salvar backup dos dados locais");
    EXPECT_EQ(request.suggestedName, "backup_tarnelo_20240305_140709.db");
    EXPECT_TRUE(request.filters.isEmpty());

    // An existing file is replaced by a whole copy.
    writeBytes(file("kept.db"), "older contents");
    dialogs.answerSave(file("kept.db"));
    EXPECT_EQ(service.salvarBackup(dialogs).value("success"), true);
    EXPECT_EQ(bytesOf(file("kept.db")), asBackup(bytesOf(livePath())));
}

TEST_F(BackupRestoreServiceTest, SaveFailuresAnswerWithTheirMessage) {
    // No database file: nothing is asked.
    QFile::remove(livePath());
    EXPECT_EQ(service.salvarBackup(dialogs).value("message"), "Arquivo do banco não encontrado.");
    EXPECT_TRUE(dialogs.saveRequests().isEmpty());

    live();
    dialogs.answerSave(ScriptedFileDialogs::Cancel{});
    dialogs.answerSave(QString());
    for (int i = 0; i < 2; ++i) {
        const QVariantMap result = service.salvarBackup(dialogs);
        EXPECT_EQ(result.value("success"), false);
        EXPECT_EQ(result.value("message"), "Operação cancelada.");
    }

    dialogs.answerSave(file("missing-folder/backup.db"));
    QVariantMap result = service.salvarBackup(dialogs);
    EXPECT_EQ(result.value("success"), false);
    EXPECT_TRUE(result.value("message").toString().startsWith("Erro ao salvar backup: "));
    EXPECT_FALSE(QFile::exists(file("missing-folder/backup.db")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    dialogs.answerSave(FileDialogError("unavailable", "sem seletor"));
    result = service.salvarBackup(dialogs);
    EXPECT_EQ(result.value("message"), "Erro ao salvar backup: sem seletor");
}

// A backup that fails at any step of its write (the copy being written just made, filled, on the
// disk before it takes the name; or the disk full midway) leaves nothing under a name of a file
// being written beside the file the seller chose, and an earlier backup there as it was.
TEST_F(BackupRestoreServiceTest, AFailedBackupLeavesNoWritingNameBesideTheChosenFile) {
    const auto db = live();
    db->transaction([&] {
        for (int i = 0; i < 2000; ++i)
            db->execute("INSERT INTO lojas (nome, data_criacao) VALUES (?, 'x')", {QString(100, QChar('l'))});
    });
    // The log copied into the file once, so that the backups below write nothing to the database.
    dialogs.answerSave(file("inteiro"));
    ASSERT_EQ(service.salvarBackup(dialogs).value("success"), true);
    const qint64 databaseBytes = QFileInfo(livePath()).size();
    ASSERT_GT(databaseBytes, 200 * 1024);

    const QString chosen = file("escolhido.db");
    writeBytes(chosen, "backup anterior");
    using RS = DurableFiles::ReplaceStep;
    const struct {
        const char *what;
        std::optional<RS> failingStep;
    } cases[] = {
        {"made", RS::Created}, {"filled", RS::Filled}, {"on the disk", RS::Synced}, {"disk full midway", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DurableFiles::setReplaceStepHook([&](RS step, const QString &path) {
            if (step == c.failingStep && path == chosen)
                throw std::runtime_error("falha simulada");
        });
        dialogs.answerSave(chosen);
        QVariantMap result;
        if (c.failingStep) {
            result = service.salvarBackup(dialogs);
        } else {
            const FileSizeLimit diskFull(databaseBytes / 2);
            result = service.salvarBackup(dialogs);
        }
        DurableFiles::setReplaceStepHook({});
        EXPECT_EQ(result.value("success"), false);
        EXPECT_TRUE(result.value("message").toString().startsWith("Erro ao salvar backup: "))
            << result.value("message").toString().toStdString();
        EXPECT_EQ(bytesOf(chosen), "backup anterior");
        const QStringList left = QDir(dir.path())
                                     .entryList({"*" + DurableFiles::writingMark() + "*"},
                                                QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
}

// Writers of this process wait while the copy is made, so every backup holds the state
// between two of their transactions.
TEST_F(BackupRestoreServiceTest, BackupTakenDuringWritesHoldsWholeTransactions) {
    live()->execute("CREATE TABLE pares (n INTEGER NOT NULL, lado INTEGER NOT NULL)");
    std::atomic<int> written = 0;
    // Stops and joins when the test leaves, a failed assertion included.
    std::jthread writer([&](std::stop_token stop) {
        auto db = helper.database();
        for (int n = 0; !stop.stop_requested(); ++n) {
            db->transaction([&] {
                db->execute("INSERT INTO pares (n, lado) VALUES (?, 1)", {n});
                db->execute("INSERT INTO pares (n, lado) VALUES (?, 2)", {n});
            });
            ++written;
        }
    });
    // Each copy starts only after the writer committed again, so the copies always meet writes
    // in progress however slowly the writer gets going on a busy machine.
    const auto writesPast = [&](int count) {
        while (written.load() <= count)
            std::this_thread::yield();
        return written.load();
    };
    for (int i = 0, seen = 0; i < 8; ++i) {
        seen = writesPast(seen);
        dialogs.answerSave(file(QString("during-%1").arg(i)));
        ASSERT_EQ(service.salvarBackup(dialogs).value("success"), true);
    }
    writer.request_stop();
    writer.join();
    for (int i = 0; i < 8; ++i) {
        auto copy = Database::openReadOnly(file(QString("during-%1.db").arg(i)));
        EXPECT_EQ(copy->scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(copy->scalar("SELECT count(*) FROM (SELECT n FROM pares GROUP BY n HAVING count(*) <> 2)"),
                  qint64(0));
    }
}

TEST_F(BackupRestoreServiceTest, RestoredBackupReplacesTheDatabaseWhole) {
    const QString backup = seededBackup();
    const QStringList backupDump = DatabaseDump::ofFile(backup);
    live()->execute("DELETE FROM rotas_clientes");
    live()->execute("UPDATE clientes SET razao_social = 'Alterado depois do backup'");
    live()->execute("INSERT INTO lojas (nome, data_criacao) VALUES ('Nova', 'x')");
    ASSERT_NE(DatabaseDump::of(*live()), backupDump);

    const QVariantMap result = service.restaurarBackup(backup);
    EXPECT_EQ(result.value("success"), true);
    EXPECT_EQ(result.value("copiaAnterior"), keptPath("20240305_140709"));
    EXPECT_EQ(result.value("message"), restoredMessage(keptPath("20240305_140709")));
    EXPECT_EQ(DatabaseDump::of(*live()), backupDump);
    EXPECT_EQ(live()->scalar("SELECT senha_hash FROM config_senha_bloqueio"),
              "config_senha_bloqueio senha_hash ação");
    EXPECT_EQ(preferences.getString(BackupRestoreService::kBackupRestauradoEmKey), "2024-03-05T14:07:09.000");
    EXPECT_FALSE(QFile::exists(service.restoreStagingPath()));
}

TEST_F(BackupRestoreServiceTest, EachBackupAndRestoreIsOneLineOfTheLog) {
    LogFileCapture log;
    const QString backup = seededBackup();
    const qint64 backupSize = QFileInfo(backup).size();
    live()->execute("INSERT INTO lojas (nome, data_criacao) VALUES ('Depois do backup', 'x')");
    live()->execute("PRAGMA wal_checkpoint(TRUNCATE)");
    const qint64 replacedSize = QFileInfo(livePath()).size();
    ASSERT_EQ(service.restaurarBackup(backup).value("success"), true);

    const QStringList lines = log.finish();
    EXPECT_EQ(
        lines.filter(QString("[BACKUP] Backup salvo em %1 (%2 bytes)").arg(backup).arg(backupSize)).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines
                  .filter(QString("[BACKUP] Backup restaurado de %1 (%2 bytes); substituiu %3 (%4 bytes)")
                              .arg(backup)
                              .arg(QFileInfo(livePath()).size())
                              .arg(livePath())
                              .arg(replacedSize))
                  .size(),
              1)
        << lines.join('\n').toStdString();
}

TEST_F(BackupRestoreServiceTest, OlderBackupsAreBroughtToTheCurrentSchema) {
    namespace F = LegacyDatabaseFixtures;
    const struct {
        const char *name;
        int version;
        QStringList scripts;
        const char *rowsQuery;
        qint64 rows;
    } cases[] = {
        {"v1", 1, F::version1(), "SELECT count(*) FROM clientes", 3},
        {"v33", 33,
         F::version33()
             << F::kV1Produtos << F::kV1Pedidos
             << "CREATE TABLE lojas (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT NOT NULL, "
                "codigo TEXT, data_criacao TEXT NOT NULL, ultima_sincronizacao TEXT);"
                "CREATE TABLE clientes (id INTEGER PRIMARY KEY AUTOINCREMENT, razao_social TEXT NOT "
                "NULL, cnpj TEXT, cpf TEXT, data_criacao TEXT NOT NULL);",
         "SELECT count(*) FROM config_postgres WHERE id = 7 AND host = '10.0.0.5'", 1},
    };
    live();
    for (const auto &c : cases) {
        const QString path = file(QString(c.name) + ".db");
        F::writeDatabaseFile(path, c.version, c.scripts);
        const QVariantMap result = service.restaurarBackup(path);
        ASSERT_EQ(result.value("success"), true)
            << c.name << ": " << result.value("message").toString().toStdString();
        EXPECT_EQ(live()->userVersion(), 53) << c.name;
        EXPECT_EQ(live()->scalar(c.rowsQuery), c.rows) << c.name;
        EXPECT_TRUE(live()->columnExists("lojas", "tenant_cnpj")) << c.name;
    }
}

TEST_F(BackupRestoreServiceTest, RefusedFilesLeaveTheDatabaseAsItWas) {
    const QString backup = seededBackup();
    const QByteArray good = bytesOf(backup);
    const auto variant = [&](const QString &name, const std::function<void(const QString &)> &make) {
        const QString path = file(name);
        make(path);
        return path;
    };
    const auto copyWithVersion = [&](int version) {
        return [&, version](const QString &path) {
            writeBytes(path, good);
            auto db = Database::open(path);
            db->setUserVersion(version);
        };
    };
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {variant("texto.db", [](const QString &p) { writeBytes(p, "isto não é um banco de dados\n"); }),
         "o arquivo não é um banco de dados."},
        {variant("metade.db", [&](const QString &p) { writeBytes(p, good.left(good.size() / 2)); }),
         "o arquivo está danificado."},
        {variant("pagina.db",
                 [&](const QString &p) {
                     QByteArray damaged = good;
                     // Every page after the first two is overwritten with garbage.
                     for (qsizetype i = 2 * 4096; i < damaged.size(); ++i)
                         damaged[i] = char(i * 7 + 3);
                     writeBytes(p, damaged);
                 }),
         "o arquivo está danificado."},
        {variant("outro.db",
                 [](const QString &p) {
                     auto db = Database::open(p);
                     db->executeScript("CREATE TABLE notas (id INTEGER PRIMARY KEY, texto TEXT);"
                                       "CREATE TABLE lojas (id INTEGER PRIMARY KEY)");
                     db->setUserVersion(5);
                 }),
         "o arquivo não é um backup deste aplicativo (faltam as tabelas produtos, clientes, pedidos, "
         "pedidos_itens)."},
        {variant("futuro.db", copyWithVersion(60)),
         "o arquivo não é um backup de uma versão compatível do aplicativo (versão do banco 60)."},
        {variant("vazio.db", [](const QString &p) { writeBytes(p, {}); }),
         "o arquivo não é um backup de uma versão compatível do aplicativo (versão do banco 0)."},
        {livePath(), "o arquivo escolhido é o próprio banco de dados em uso."},
    };
    const QStringList before = DatabaseDump::of(*live());
    for (const auto &c : cases) {
        const QVariantMap result = service.restaurarBackup(c.path);
        EXPECT_EQ(result.value("success"), false) << c.path.toStdString();
        EXPECT_EQ(result.value("message").toString(), "Erro ao restaurar: " + c.reason)
            << c.path.toStdString();
        expectLiveUnchanged(before);
    }

    // A backup whose schema cannot be brought up to date is refused after the attempt.
    const QString v8 = file("v8.db");
    LegacyDatabaseFixtures::writeDatabaseFile(v8, 8, LegacyDatabaseFixtures::version8WithoutRotas());
    const QVariantMap result = service.restaurarBackup(v8);
    EXPECT_TRUE(result.value("message").toString().startsWith(
        "Erro ao restaurar: o backup não pôde ser atualizado para a versão atual"))
        << result.value("message").toString().toStdString();
    expectLiveUnchanged(before);

    EXPECT_EQ(service.restaurarBackup(file("nenhum.db")).value("message"),
              "Arquivo de backup não encontrado.");
    EXPECT_FALSE(preferences.contains(BackupRestoreService::kBackupRestauradoEmKey));
}

// The application's schema has no trigger and no view: a file with one brings code of its own
// (here, one that would empty the clients at the next order) and is refused before anything
// touches the database file.
TEST_F(BackupRestoreServiceTest, BackupWithATriggerOrAViewIsRefusedAndTheFileKeptByteForByte) {
    const QString backup = seededBackup();
    helper.closeAndReset();
    const QByteArray liveBefore = bytesOf(livePath());
    const struct {
        const char *name;
        const char *added;
        const char *kind;
    } cases[] = {
        {"gatilho.db", "CREATE TRIGGER t AFTER INSERT ON pedidos BEGIN DELETE FROM clientes; END", "gatilho"},
        {"visao.db", "CREATE VIEW v AS SELECT id FROM clientes", "visão"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file(c.name), bytesOf(backup));
        Database::open(file(c.name))->executeScript(c.added);
        const QVariantMap result = service.restaurarBackup(file(c.name));
        EXPECT_EQ(result.value("success"), false);
        EXPECT_EQ(result.value("message").toString(),
                  QString("Erro ao restaurar: o arquivo contém objetos que não pertencem ao banco do "
                          "aplicativo (%1).")
                      .arg(c.kind));
        EXPECT_EQ(bytesOf(livePath()), liveBefore);
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(livePath() + suffix)) << suffix;
        EXPECT_FALSE(QFile::exists(service.restoreStagingPath()));
    }
    EXPECT_FALSE(preferences.contains(BackupRestoreService::kBackupRestauradoEmKey));

    // An index of its own, as older versions made, is no reason to refuse.
    writeBytes(file("indice.db"), bytesOf(backup));
    Database::open(file("indice.db"))->executeScript("CREATE INDEX idx_antigo ON clientes (cnpj)");
    const QVariantMap result = service.restaurarBackup(file("indice.db"));
    EXPECT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    EXPECT_TRUE(live()->indexExists("idx_antigo"));
}

// The old file's log goes with it: left beside the new file, SQLite would read the old pages
// from it. A reader still open (as the order list keeps for a moment) while the connection
// closes leaves the log on disk with commits the file lacks.
TEST_F(BackupRestoreServiceTest, RestoreInTheLogLeavesNothingOfTheOldFile) {
    const QString backup = seededBackup();
    const QStringList backupDump = DatabaseDump::ofFile(backup);
    helper.closeAndReset();
    // The live file itself, copied while closed: it names the write-ahead log in its header.
    ASSERT_TRUE(QFile::copy(livePath(), file("no-registro.db")));
    ASSERT_EQ(bytesOf(file("no-registro.db")).at(18), 2);
    for (const QString &chosen : {backup, file("no-registro.db")}) {
        SCOPED_TRACE(chosen.toStdString());
        live()->execute("DELETE FROM rotas_clientes");
        live()->execute("UPDATE clientes SET razao_social = 'Alterado depois do backup'");
        auto reader = Database::openReadOnly(livePath());
        ASSERT_EQ(reader->scalar("SELECT razao_social FROM clientes").toString(),
                  "Alterado depois do backup");
        helper.closeAndReset();

        const QVariantMap result = service.restaurarBackup(chosen);
        EXPECT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        EXPECT_EQ(DatabaseDump::of(*live()), backupDump);
        EXPECT_EQ(live()->scalar("PRAGMA integrity_check").toString(), "ok");
        // The copy of the replaced file has what only its log held.
        EXPECT_EQ(Database::openReadOnly(result.value("copiaAnterior").toString())
                      ->scalar("SELECT DISTINCT razao_social FROM clientes")
                      .toString(),
                  "Alterado depois do backup");
        EXPECT_EQ(live()->scalar("PRAGMA journal_mode").toString(), "wal");
        reader->close();
        const QStringList staging = QDir(QFileInfo(livePath()).absolutePath()).entryList({"*.restore*"});
        EXPECT_TRUE(staging.isEmpty()) << staging.join(", ").toStdString();
    }
}

TEST_F(BackupRestoreServiceTest, FailureAtAnyStepLeavesTheDatabaseAsItWas) {
    const QString backup = seededBackup();
    live()->execute("INSERT INTO lojas (nome, data_criacao) VALUES ('Depois do backup', 'x')");
    const QStringList before = DatabaseDump::of(*live());
    // A reader still open keeps the close from copying the log into the file: the old file must
    // hold that last row all the same when the swap stops after the log is gone.
    const auto reader = Database::openReadOnly(livePath());
    ASSERT_EQ(reader->scalar("SELECT COUNT(*) FROM lojas WHERE nome = 'Depois do backup'"), qint64(1));
    for (const Step failing :
         {Step::Copy, Step::Flush, Step::Upgrade, Step::Close, Step::Keep, Step::Rename}) {
        service.setRestoreStepHook([failing](Step s) {
            if (s == failing)
                throw std::runtime_error("falha simulada");
        });
        const QVariantMap result = service.restaurarBackup(backup);
        EXPECT_EQ(result.value("message"), "Erro ao restaurar: falha simulada") << int(failing);
        expectLiveUnchanged(before);
    }
    service.setRestoreStepHook({});

    // The connection itself refuses to close while a statement of its own is unfinished.
    sqlite3_stmt *pending = nullptr;
    auto db = live();
    ASSERT_EQ(sqlite3_prepare_v2(db->handle(), "SELECT 1", -1, &pending, nullptr), SQLITE_OK);
    const QVariantMap result = service.restaurarBackup(backup);
    sqlite3_finalize(pending);
    EXPECT_TRUE(result.value("message").toString().startsWith("Erro ao restaurar: Falha ao fechar"))
        << result.value("message").toString().toStdString();
    expectLiveUnchanged(before);
}

TEST_F(BackupRestoreServiceTest, LossWarningNamesEachKindWithItsAgreement) {
    const struct {
        DadosNaoEnviados pendentes;
        QString aviso;
    } cases[] = {
        {{}, ""},
        {{.pedidos = 1},
         "Atenção: 1 pedido ainda não enviado ao servidor ficará só na cópia guardada, fora dos dados "
         "restaurados."},
        {{.pedidos = 2, .clientes = 1},
         "Atenção: 2 pedidos e 1 cliente ainda não enviados ao servidor ficarão só na cópia guardada, fora "
         "dos dados restaurados."},
        {{.cancelamentos = 1},
         "Atenção: 1 cancelamento de pedido ainda não enviado ao servidor ficará só na cópia guardada, fora "
         "dos dados restaurados."},
        {{.pedidos = 1, .cancelamentos = 2},
         "Atenção: 1 pedido e 2 cancelamentos de pedido ainda não enviados ao servidor ficarão só na cópia "
         "guardada, fora dos dados restaurados."},
        {{.clientes = 1, .enderecos = 1, .telefones = 1, .emails = 1, .vinculos = 1},
         "Atenção: 1 cliente, 1 endereço, 1 telefone, 1 e-mail e 1 vínculo de cliente com loja ainda não "
         "enviados ao servidor ficarão só na cópia guardada, fora dos dados restaurados."},
        {{.enderecos = 3, .telefones = 2, .emails = 4, .vinculos = 2},
         "Atenção: 3 endereços, 2 telefones, 4 e-mails e 2 vínculos de cliente com loja ainda não enviados "
         "ao servidor ficarão só na cópia guardada, fora dos dados restaurados."},
        {{.rascunhos = 1},
         "Atenção: 1 rascunho de pedido que só existe neste aparelho ficará só na cópia guardada, fora dos "
         "dados restaurados."},
        {{.rascunhos = 1, .rotas = 1},
         "Atenção: 1 rascunho de pedido e 1 rota que só existem neste aparelho ficarão só na cópia guardada, "
         "fora dos dados restaurados."},
        {{.rascunhos = 2, .rotas = 3, .execucoesRota = 1, .visitas = 4},
         "Atenção: 2 rascunhos de pedido, 3 rotas, 1 execução de rota e 4 visitas registradas que só existem "
         "neste aparelho ficarão só na cópia guardada, fora dos dados restaurados."},
        {{.rotas = 1, .execucoesRota = 2, .visitas = 1},
         "Atenção: 1 rota, 2 execuções de rota e 1 visita registrada que só existem neste aparelho ficarão "
         "só "
         "na cópia guardada, fora dos dados restaurados."},
        {{.pedidos = 1, .rascunhos = 1, .rotas = 1},
         "Atenção: 1 pedido, 1 rascunho de pedido e 1 rota ainda não enviados ao servidor ou que só existem "
         "neste aparelho ficarão só na cópia guardada, fora dos dados restaurados."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BackupRestoreService::avisoPerda(c.pendentes), c.aviso);

    // From the database and a backup that lacks it, and a sentence of its own when it cannot be read.
    const QString backup = emptyBackup();
    live()->insertRow("clientes", {{"razao_social", "Novo"}, {"data_criacao", "x"}, {"novo_cliente", 1}});
    EXPECT_EQ(service.avisoDadosNaoEnviados(backup),
              "Atenção: 1 cliente ainda não enviado ao servidor ficará só "
              "na cópia guardada, fora dos dados restaurados.");
    live()->execute("DROP TABLE clientes_lojas");
    EXPECT_EQ(service.avisoDadosNaoEnviados(backup),
              "Atenção: não foi possível verificar se há dados ainda não enviados ao servidor; os que houver "
              "ficarão só na cópia guardada.");
}

// The replaced database stays beside the new one, one whole file that opens alone and restores
// like any backup; a restore that fails leaves every copy as it was and adds none.
TEST_F(BackupRestoreServiceTest, TheReplacedDatabaseIsKeptWholeAndFailuresKeepEveryCopy) {
    const QString backup = seededBackup();
    // Committed to the log only when the restore starts.
    live()->execute("INSERT INTO lojas (nome, data_criacao) VALUES ('Feita depois do backup', 'x')");
    addUnsentClient("Novo");
    const QStringList replaced = DatabaseDump::of(*live());

    const QVariantMap result = service.restaurarBackup(backup);
    ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    const QString kept = result.value("copiaAnterior").toString();
    EXPECT_EQ(kept, keptPath("20240305_140709"));
    EXPECT_EQ(DatabaseDump::ofFile(kept), replaced);
    {
        auto copy = Database::openReadOnly(kept);
        EXPECT_EQ(copy->scalar("PRAGMA journal_mode").toString(), "delete");
        EXPECT_EQ(copy->scalar("PRAGMA integrity_check").toString(), "ok");
    }
    EXPECT_FALSE(QFile::exists(kept + "-wal"));
    const QByteArray keptBytes = bytesOf(kept);

    for (const Step failing : {Step::Upgrade, Step::Keep, Step::Rename}) {
        service.setRestoreStepHook([failing](Step s) {
            if (s == failing)
                throw std::runtime_error("falha simulada");
        });
        EXPECT_EQ(service.restaurarBackup(backup).value("success"), false) << int(failing);
        EXPECT_EQ(keptCopies(), QStringList{kept}) << int(failing);
    }
    service.setRestoreStepHook({});
    writeBytes(file("texto.db"), "não é um banco");
    EXPECT_EQ(service.restaurarBackup(file("texto.db")).value("success"), false);
    EXPECT_EQ(keptCopies(), QStringList{kept});
    EXPECT_EQ(bytesOf(kept), keptBytes);

    // Restoring the copy goes back to what it replaced; the copy's data is live again, so it
    // leaves the copies, and the database it replaced is kept in its turn.
    clock.advanceSecs(60);
    const QStringList restored = DatabaseDump::of(*live());
    ASSERT_EQ(service.restaurarBackup(kept).value("success"), true);
    EXPECT_EQ(DatabaseDump::of(*live()), replaced);
    EXPECT_EQ(keptCopies(), QStringList{keptPath("20240305_140809")});
    EXPECT_EQ(DatabaseDump::ofFile(keptPath("20240305_140809")), restored);
}

// A kept copy chosen through a link elsewhere, named like the live database: the copy leaves the
// list under its own name, and the database just restored stays.
TEST_F(BackupRestoreServiceTest, AKeptCopyChosenThroughALinkLeavesTheRestoredDatabaseInPlace) {
    ASSERT_EQ(service.restaurarBackup(seededBackup()).value("success"), true);
    const QString kept = keptCopies().value(0);
    ASSERT_FALSE(kept.isEmpty());
    const QStringList inKept = DatabaseDump::ofFile(kept);
    ASSERT_TRUE(QDir(dir.path()).mkpath("outra"));
    const QString link = QDir(dir.path()).filePath("outra/" + QFileInfo(livePath()).fileName());
    ASSERT_TRUE(QFile::link(kept, link));

    clock.advanceSecs(60);
    const QVariantMap result = service.restaurarBackup(link);
    ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    ASSERT_TRUE(QFileInfo(livePath()).isFile());
    EXPECT_EQ(DatabaseDump::of(*live()), inKept);
    EXPECT_FALSE(keptCopies().contains(kept));
}

// The seller saves a draft order or a route, restores the wrong backup, then the right one: the
// question before the first restore names that work, and the copy that holds it survives the
// second restore, since no synchronisation will ever bring it back.
TEST_F(BackupRestoreServiceTest, ACopyHoldingWorkOfThisDeviceOnlyIsNeverRemoved) {
    const QString wrong = emptyBackup();
    const struct {
        const char *kind;
        QString aviso;
    } cases[] = {
        {"rascunho",
         "Atenção: 1 rascunho de pedido que só existe neste aparelho ficará só na cópia guardada, fora dos "
         "dados restaurados."},
        {"rota", "Atenção: 1 rota que só existe neste aparelho ficará só na cópia guardada, fora dos dados "
                 "restaurados."},
        {"visita",
         "Atenção: 1 rota, 1 execução de rota e 1 visita registrada que só existem neste aparelho ficarão só "
         "na cópia guardada, fora dos dados restaurados."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        addDeviceWork(c.kind);
        const QStringList withWork = DatabaseDump::of(*live());
        EXPECT_EQ(service.avisoDadosNaoEnviados(wrong), c.aviso);

        QVariantMap result = service.restaurarBackup(wrong);
        ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        const QString copy = result.value("copiaAnterior").toString();
        clock.advanceSecs(60);
        EXPECT_EQ(service.avisoDadosNaoEnviados(wrong), "");
        ASSERT_EQ(service.restaurarBackup(emptyBackup()).value("success"), true);
        clock.advanceSecs(60);
        ASSERT_EQ(service.restaurarBackup(emptyBackup()).value("success"), true);
        EXPECT_TRUE(keptCopies().contains(copy));
        EXPECT_EQ(DatabaseDump::ofFile(copy), withWork);
        for (const QString &kept : keptCopies())
            ASSERT_TRUE(service.copiasAnteriores().remove(kept));
    }
}

// A copy under its pending name holds a database as much as one under its own: a new copy made
// in the same second takes the next name and leaves it whole.
TEST_F(BackupRestoreServiceTest, AFreshCopyNameSkipsACopyStillUnderItsPendingName) {
    const QString pending = keptPath("20240305_140709") + ".novo";
    writeBytes(pending, "cópia ainda com o nome provisório");
    const QVariantMap result = service.restaurarBackup(emptyBackup());
    ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("copiaAnterior"), keptPath("20240305_140709_2"));
    EXPECT_EQ(bytesOf(pending), "cópia ainda com o nome provisório");
}

// The copies list: newest first, each with its size and what it holds (none when it cannot be
// read); a link named like a copy is not one, and removing a copy takes its companion files too.
TEST_F(BackupRestoreServiceTest, TheKeptCopiesListTellsWhatEachHolds) {
    const QString backup = emptyBackup();
    addDeviceWork("rota");
    addUnsentClient("Novo");
    ASSERT_EQ(service.restaurarBackup(backup).value("success"), true);
    clock.advanceSecs(3600);
    ASSERT_EQ(service.restaurarBackup(backup).value("success"), true);
    const QDir folder(QFileInfo(livePath()).absolutePath());
    writeBytes(keptPath("20240101_000000"), "não é um banco");
    writeBytes(keptPath("20240101_000000") + "-journal", "sobra");
    ASSERT_TRUE(QFile::link(backup, keptPath("20240202_000000")));

    const RestoreKeptCopies copies = service.copiasAnteriores();
    const QList<RestoreKeptCopies::Copia> lidas = service.lerCopiasAnteriores();
    ASSERT_EQ(lidas.size(), 3);
    EXPECT_EQ(lidas[0].path, keptPath("20240305_150709"));
    EXPECT_EQ(lidas[0].guardadaEm, QDateTime(QDate(2024, 3, 5), QTime(15, 7, 9)));
    EXPECT_EQ(lidas[0].conteudo, DadosNaoEnviados{});
    EXPECT_EQ(lidas[1].path, keptPath("20240305_140709"));
    EXPECT_EQ(lidas[1].bytes, QFileInfo(keptPath("20240305_140709")).size());
    EXPECT_EQ(lidas[1].conteudo, (DadosNaoEnviados{.clientes = 1, .rotas = 1}));
    EXPECT_EQ(lidas[2].path, keptPath("20240101_000000"));
    EXPECT_EQ(lidas[2].bytes, qint64(sizeof("não é um banco") - 1 + 5));
    EXPECT_FALSE(lidas[2].conteudo);
    EXPECT_EQ(copies.totalBytes(), lidas[0].bytes + lidas[1].bytes + lidas[2].bytes);

    EXPECT_TRUE(copies.remove(keptPath("20240101_000000")));
    EXPECT_FALSE(QFile::exists(keptPath("20240101_000000") + "-journal"));
    EXPECT_FALSE(copies.remove(keptPath("20240202_000000")));
    EXPECT_EQ(bytesOf(backup), bytesOf(keptPath("20240202_000000")));
    EXPECT_EQ(copies.all(), (QStringList{keptPath("20240305_140709"), keptPath("20240305_150709")}));
}

// The room a restore needs is worked out from the files' real sizes, the live database's log
// counted twice (its commits go into the kept copy, and the checkpoint first grows the live file):
// a byte short is refused, naming the kept copies' room, and exactly enough goes on.
TEST_F(BackupRestoreServiceTest, TheRoomNeededIsCountedToTheByte) {
    const QString backup = seededBackup();
    addUnsentClient("Novo");
    ASSERT_EQ(service.restaurarBackup(backup).value("success"), true);
    clock.advanceSecs(60);
    // Commits in the log only, some pages of them.
    for (int i = 0; i < 40; ++i)
        addUnsentClient(QString("Cliente %1 ").arg(i) + QString(200, QChar('x')));
    const auto size = [](const QString &path) { return QFileInfo(path).size(); };
    const qint64 log = size(livePath() + "-wal");
    ASSERT_GT(log, 0);
    const qint64 needed =
        2 * size(backup) + size(livePath()) + 2 * log + BackupRestoreService::kFreeSpaceMargin;
    const QStringList before = DatabaseDump::of(*live());

    freeSpaceIs(needed - 1);
    QVariantMap result = service.restaurarBackup(backup);
    EXPECT_EQ(result.value("success"), false);
    EXPECT_EQ(
        result.value("message").toString(),
        QString("Erro ao restaurar: não há espaço livre suficiente em %1: a restauração precisa de %2 e "
                "há %3. As cópias guardadas por restaurações anteriores ocupam %4; veja a lista "
                "\"Cópias guardadas\" da tela Backup e restauração e exclua as que não forem mais "
                "necessárias. Libere espaço e tente de novo.")
            .arg(QDir::toNativeSeparators(QFileInfo(livePath()).absolutePath()),
                 BackupRestoreService::textoTamanho(needed), BackupRestoreService::textoTamanho(needed - 1),
                 BackupRestoreService::textoTamanho(service.copiasAnteriores().totalBytes())));
    expectLiveUnchanged(before);

    freeSpaceIs(needed);
    result = service.restaurarBackup(backup);
    EXPECT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
}

// A write that finds the disk full, wherever in the restore, says so in the seller's words with
// the kept copies' room, and leaves everything as it was.
TEST_F(BackupRestoreServiceTest, AFullDiskDuringARestoreReadsAsSuch) {
    const QString backup = seededBackup();
    addUnsentClient("Novo");
    ASSERT_EQ(service.restaurarBackup(backup).value("success"), true);
    const QString folder = QDir::toNativeSeparators(QFileInfo(livePath()).absolutePath());
    const QStringList before = DatabaseDump::of(*live());
    const QString expected =
        "Erro ao restaurar: não há espaço livre suficiente em " + folder +
        ". As cópias guardadas por restaurações anteriores ocupam " +
        BackupRestoreService::textoTamanho(service.copiasAnteriores().totalBytes()) +
        "; veja a lista \"Cópias guardadas\" da tela Backup e restauração e exclua as que não forem mais "
        "necessárias. Libere espaço e tente de novo.";
    const struct {
        Step step;
        std::function<void()> failure;
    } cases[] = {
        {Step::Copy, [&] { throw DiskFullError(folder); }},
        {Step::Upgrade, [] { throw DatabaseError("database or disk is full", SQLITE_FULL); }},
        {Step::Keep, [&] { throw DiskFullError(folder); }},
    };
    for (const auto &c : cases) {
        service.setRestoreStepHook([&c](Step s) {
            if (s == c.step)
                c.failure();
        });
        const QVariantMap result = service.restaurarBackup(backup);
        EXPECT_EQ(result.value("success"), false) << int(c.step);
        EXPECT_EQ(result.value("message").toString(), expected) << int(c.step);
        expectLiveUnchanged(before);
    }
    service.setRestoreStepHook({});
}

// The seller restores the wrong backup, then the right one: the second restore finds nothing
// unsent in the live database, but the copy the first one kept still holds the seller's work and
// stays. Each restore keeps its own copy; an older copy goes only when it holds nothing unsent.
TEST_F(BackupRestoreServiceTest, ALaterRestoreNeverDropsACopyThatHoldsUnsentWork) {
    const QString backup = emptyBackup();
    // Left by earlier versions or earlier restores: one with nothing to send, one not readable.
    ASSERT_TRUE(QFile::copy(backup, QFileInfo(livePath()).dir().filePath("tarnelo_antes_da_restauracao.db")));
    writeBytes(keptPath("20240101_000000") + ".novo", "cópia cortada ao meio");
    addUnsentClient("Cliente do vendedor");

    QVariantMap result = service.restaurarBackup(backup);
    ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    const QString withWork = keptPath("20240305_140709");
    EXPECT_EQ(result.value("copiaAnterior"), withWork);
    EXPECT_EQ(keptCopies(), (QStringList{keptPath("20240101_000000") + ".novo", withWork}));

    // The same second again, then a minute later.
    result = service.restaurarBackup(backup);
    ASSERT_EQ(result.value("success"), true);
    EXPECT_EQ(result.value("copiaAnterior"), keptPath("20240305_140709_2"));
    clock.advanceSecs(60);
    result = service.restaurarBackup(backup);
    ASSERT_EQ(result.value("success"), true);
    EXPECT_EQ(result.value("copiaAnterior"), keptPath("20240305_140809"));
    EXPECT_EQ(result.value("message"), restoredMessage(keptPath("20240305_140809")));

    // The latest stays whatever it holds; of the older ones, those with unsent work or unreadable.
    EXPECT_EQ(keptCopies(),
              (QStringList{keptPath("20240101_000000") + ".novo", withWork, keptPath("20240305_140809")}));
    EXPECT_EQ(Database::openReadOnly(withWork)->scalar("SELECT razao_social FROM clientes").toString(),
              "Cliente do vendedor");
}

// A copy left under its pending name (its own name could not be taken) is a copy like the others:
// restoring it, whether that restore fails or its own copy is left pending too, loses neither the
// copy chosen nor what the restore replaced.
TEST_F(BackupRestoreServiceTest, RestoringACopyLeftUnderItsPendingNameKeepsBothDatabases) {
    const QString backup = emptyBackup();
    addUnsentClient("Cliente do vendedor");
    const QStringList withWork = DatabaseDump::of(*live());
    const auto failingAt = [&](std::optional<Step> failing) {
        service.setRestoreStepHook([failing](Step s) {
            if (s == failing)
                throw std::runtime_error("falha simulada");
        });
    };

    failingAt(Step::KeepName);
    QVariantMap result = service.restaurarBackup(backup);
    ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    const QString pending = result.value("copiaAnterior").toString();
    EXPECT_EQ(pending, keptPath("20240305_140709") + ".novo");
    EXPECT_TRUE(result.value("message").toString().contains(pending));
    const QByteArray pendingBytes = bytesOf(pending);
    const QStringList emptyDump = DatabaseDump::of(*live());

    clock.advanceSecs(60);
    failingAt(Step::Rename);
    EXPECT_EQ(service.restaurarBackup(pending).value("success"), false);
    EXPECT_EQ(bytesOf(pending), pendingBytes);
    EXPECT_EQ(keptCopies(), QStringList{pending});
    expectLiveUnchanged(emptyDump);

    failingAt(Step::KeepName);
    result = service.restaurarBackup(pending);
    ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    EXPECT_EQ(DatabaseDump::of(*live()), withWork);
    const QString second = result.value("copiaAnterior").toString();
    EXPECT_EQ(second, keptPath("20240305_140809") + ".novo");
    EXPECT_EQ(DatabaseDump::ofFile(second), emptyDump);
    // The seller's work is live again: the copy that held it leaves the copies.
    EXPECT_FALSE(QFile::exists(pending));
    EXPECT_EQ(keptCopies(), QStringList{second});
    service.setRestoreStepHook({});
}

// Every file a restore writes beside the database fits before the first is written; when they do
// not, the restore says so and nothing changes.
TEST_F(BackupRestoreServiceTest, ARestoreWithoutRoomForItsFilesIsRefusedBeforeItStarts) {
    const QString backup = seededBackup();
    addUnsentClient("Novo");
    const QStringList before = DatabaseDump::of(*live());
    const QString folder = QFileInfo(livePath()).absolutePath();
    QString asked;
    std::optional<qint64> free;
    service.setFreeSpaceReader([&](const QString &where) {
        asked = where;
        return free;
    });
    // Room for the backup and one copy of the database, not for everything a restore writes.
    free = QFileInfo(backup).size() + QFileInfo(livePath()).size();
    QVariantMap result = service.restaurarBackup(backup);
    EXPECT_EQ(result.value("success"), false);
    EXPECT_THAT(
        result.value("message").toString().toStdString(),
        testing::MatchesRegex("Erro ao restaurar: não há espaço livre suficiente em .*: a restauração "
                              "precisa de [0-9]+,[0-9] MB e há [0-9]+,[0-9] (kB|MB)\\. Libere espaço e "
                              "tente de novo\\."));
    EXPECT_TRUE(result.value("message").toString().contains(QDir::toNativeSeparators(folder)));
    EXPECT_EQ(asked, folder);
    expectLiveUnchanged(before);
    EXPECT_TRUE(keptCopies().isEmpty());

    // Enough room, or a system that cannot tell: the restore goes on.
    for (const std::optional<qint64> room :
         {std::optional<qint64>(qint64(1) << 40), std::optional<qint64>()}) {
        free = room;
        result = service.restaurarBackup(backup);
        EXPECT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
    }
}

// The home screen's notice of an incomplete run follows the restored database: the run that wrote
// it completed when its completion record is there and nothing of a later run came after it.
TEST_F(BackupRestoreServiceTest, TheIncompleteRunNoticeFollowsTheRestoredDatabase) {
    const QString key = "sync_parcial_pendente";
    const struct {
        const char *name;
        QStringList statements;
        bool incomplete;
    } cases[] = {
        {"a first run that never completed",
         {"INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) VALUES "
          "('produtos_last_full_sync', '2024-03-01T12:00:00.000Z', 'x', 'x')"},
         true},
        {"a completed run",
         {"INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) VALUES "
          "('sincronizacao_completa', '2024-03-01T10:00:00.000', 'x', 'x'), "
          "('produtos_last_full_sync', '2024-02-29T12:59:00.000Z', 'x', 'x'), "
          "('tipos_telefone', '2024-03-01T09:58:00.000', 'x', 'x'), "
          // a server's time, ahead of this device's clock
          "('produtos_api_since', '2024-03-03T00:00:00.000Z', 'x', 'x')"},
         false},
        {"a later run stopped after a full product download",
         {"INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) VALUES "
          "('sincronizacao_completa', '2024-03-01T10:00:00.000', 'x', 'x'), "
          "('produtos_last_full_sync', '2024-03-02T13:00:00.000Z', 'x', 'x')"},
         true},
        {"a later run stopped before the clients' complete data",
         {"INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) VALUES "
          "('sincronizacao_completa', '2024-03-01T10:00:00.000', 'x', 'x')",
          "INSERT INTO clientes_dados_completos_pendentes (id_pessoa) VALUES (41)"},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        live()->executeScript("DELETE FROM sync_control; DELETE FROM clientes_dados_completos_pendentes");
        for (const QString &statement : c.statements)
            live()->execute(statement);
        dialogs.answerSave(file(c.name));
        ASSERT_EQ(service.salvarBackup(dialogs).value("success"), true);
        // The database being replaced says the opposite.
        live()->executeScript("DELETE FROM sync_control; DELETE FROM clientes_dados_completos_pendentes");
        preferences.setBool(key, !c.incomplete);
        ASSERT_EQ(service.restaurarBackup(file(QString(c.name) + ".db")).value("success"), true);
        EXPECT_EQ(preferences.getBool(key), c.incomplete);
    }
}

// A restore cut off while it writes the copy it keeps (the process killed once some of the copy's
// bytes are out) leaves no copy behind: what it wrote is under a name the list of kept copies never
// reads, and the next start of the application removes it, with a line in its log. The seller's
// database stays as it was.
TEST_F(BackupRestoreServiceTest, AKeptCopyCutMidWriteIsNeverOfferedAndGoesAtTheNextStart) {
    const QString backup = emptyBackup();
    // The database being replaced: several chunks of copy.
    live()->transaction([&] {
        for (int i = 0; i < 3000; ++i)
            addUnsentClient(QString("Cliente %1 ").arg(i) + QString(1000, QChar('x')));
    });
    dialogs.answerSave(file("grande"));
    ASSERT_EQ(service.salvarBackup(dialogs).value("success"), true);
    ApplicationCopies copies;
    const QString databases = QDir(copies.dataDir()).filePath("databases");
    ASSERT_TRUE(QDir().mkpath(databases));
    ASSERT_TRUE(QFile::copy(file("grande.db"), QDir(databases).filePath("tarnelo.db")));
    const qint64 liveBytes = QFileInfo(file("grande.db")).size();
    ASSERT_GT(liveBytes, 2 << 20);

    QProcess probe;
    probe.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/restore_probe"),
                {copies.dataDir(), backup, QString::number(int(Step::KeepWrite))});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitStatus(), QProcess::CrashExit) << probe.readAllStandardOutput().toStdString();
    const QStringList cut = QDir(databases).entryList({"*" + DurableFiles::writingMark() + "*"}, QDir::Files);
    ASSERT_EQ(cut.size(), 1) << QDir(databases).entryList(QDir::Files).join(' ').toStdString();
    const QString cutPath = QDir(databases).filePath(cut[0]);
    EXPECT_GT(QFileInfo(cutPath).size(), 0);
    EXPECT_LT(QFileInfo(cutPath).size(), liveBytes) << "the copy was cut before it was whole";
    const RestoreKeptCopies kept(databases);
    EXPECT_EQ(kept.all(), QStringList()) << "a copy cut mid-write is offered";
    EXPECT_EQ(kept.totalBytes(), 0);
    {
        const auto database = Database::open(QDir(databases).filePath("tarnelo.db"));
        EXPECT_EQ(database->scalar("SELECT COUNT(*) FROM clientes WHERE novo_cliente = 1").toLongLong(), 3000)
            << "the seller's database was changed";
        database->close();
    }

    QProcess *app = copies.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copies.logText().contains("iniciado"); }, 60000))
        << app->readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(cutPath));
    EXPECT_TRUE(
        copies.logText().contains("Cópia guardada cuja gravação foi interrompida removida: " + cutPath))
        << copies.logText().toStdString();
    EXPECT_EQ(kept.all(), QStringList());
}

// Every entry under `root`, at any depth, named as a file being written or a restore's staged copy.
QStringList cutWritesUnder(const QString &root) {
    QStringList found;
    QDirIterator it(root, {"*" + DurableFiles::writingMark() + "*", "tarnelo.db.restore*"},
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// Replacements killed at each of their steps: a restore (its staged copy partly copied, whole,
// checked, the database closed, the copy it keeps partly written, or whole but not yet in place),
// and the preferences and the secure store (the file being written just made, half written, whole
// but not renamed over the store). The next start removes, as names, each file being written and
// staged copy they left, with a line in its log, and once closed leaves none of its own; the
// database and a copy a restore had kept whole (under its pending name) stay.
TEST_F(BackupRestoreServiceTest, WhatAKilledReplacementLeftGoesAtTheNextStartWithALogLine) {
    const QString backup = emptyBackup();
    const QString program = QStringLiteral(TARNELO_TEST_BINARY_DIR);
    const auto killed = [](const QString &probe, const QStringList &args) {
        QProcess run;
        run.start(probe, args);
        ASSERT_TRUE(run.waitForFinished(30000));
        ASSERT_EQ(run.exitStatus(), QProcess::CrashExit)
            << args.join(' ').toStdString() << ": " << run.readAllStandardOutput().toStdString();
    };
    ApplicationCopies copies;
    const struct {
        const char *folder;
        std::optional<Step> restoreStep;
    } cases[] = {
        {"restauracao-copia", Step::Copy},     {"restauracao-disco", Step::Flush},
        {"restauracao-versao", Step::Upgrade}, {"restauracao-fechado", Step::Close},
        {"restauracao-guardar", Step::Keep},   {"restauracao-guardando", Step::KeepWrite},
        {"restauracao-troca", Step::Rename},   {"preferencias-e-segredos", std::nullopt},
    };
    QMap<QString, QStringList> left;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString data = copies.dataDir(c.folder);
        ASSERT_TRUE(QDir().mkpath(data + "/databases"));
        ASSERT_TRUE(QFile::copy(backup, data + "/databases/tarnelo.db"));
        if (c.restoreStep) {
            killed(program + "/restore_probe", {data, backup, QString::number(int(*c.restoreStep))});
        } else {
            for (const QString store : {"preferences.json", "secure-store.json"})
                for (const char *step : {"created", "part", "whole"})
                    killed(program + "/cut_write_probe", {QDir(data).filePath(store), step});
        }
        left[c.folder] = cutWritesUnder(data);
        ASSERT_FALSE(left[c.folder].isEmpty()) << "the kill left nothing to remove";
    }
    ASSERT_EQ(left["preferencias-e-segredos"].size(), 6);

    QList<QProcess *> started;
    for (const auto &c : cases)
        started << copies.start(c.folder);
    for (qsizetype i = 0; i < started.size(); ++i) {
        const QString folder = cases[i].folder;
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return copies.logText(folder).contains("iniciado"); }, 60000))
            << started[i]->readAllStandardError().toStdString();
        // Closed, so that no write of its own (its preferences) is under way.
        started[i]->terminate();
        ASSERT_TRUE(started[i]->waitForFinished(30000));
        const QString data = copies.dataDir(folder);
        const QStringList still = cutWritesUnder(data);
        EXPECT_TRUE(still.isEmpty()) << "still there:\n" << still.join('\n').toStdString();
        const QStringList log = copies.logText(folder).split('\n');
        for (const QString &path : left[folder])
            EXPECT_EQ(log.filter(QRegularExpression(
                                     "interrompida removid[ao]: " + QRegularExpression::escape(path) + "$"))
                          .size(),
                      1)
                << path.toStdString() << "\n"
                << copies.logText(folder).toStdString();
        EXPECT_TRUE(QFileInfo(data + "/databases/tarnelo.db").isFile());
        if (cases[i].restoreStep == Step::Rename) {
            EXPECT_EQ(RestoreKeptCopies(data + "/databases").all().size(), 1) << "the kept copy went";
        }
    }
}

// A restore killed at any moment leaves the old database or the new one, never a mix.
TEST_F(BackupRestoreServiceTest, KilledRestoreLeavesTheOldOrTheNewDatabase) {
    const QString probe = QStringLiteral(TARNELO_TEST_BINARY_DIR "/restore_probe");
    const QString dataDir = file("probe-data");
    const QString probeDb = QDir(dataDir).filePath("databases/tarnelo.db");
    const auto fill = [](const QString &path, const QString &marker, int rows) {
        auto db = Database::open(path);
        db->executeScript("CREATE TABLE lojas (id INTEGER PRIMARY KEY);"
                          "CREATE TABLE produtos (id INTEGER PRIMARY KEY);"
                          "CREATE TABLE clientes (id INTEGER PRIMARY KEY, nome TEXT);"
                          "CREATE TABLE pedidos (id INTEGER PRIMARY KEY);"
                          "CREATE TABLE pedidos_itens (id INTEGER PRIMARY KEY)");
        db->transaction([&] {
            for (int i = 0; i < rows; ++i)
                db->execute("INSERT INTO clientes (nome) VALUES (?)", {marker + QString(200, QChar('x'))});
        });
        db->setUserVersion(53);
    };
    const QString oldDb = file("old.db");
    const QString newDb = file("new.db");
    fill(oldDb, "old", 5000);
    fill(newDb, "new", 20000);
    // The live file in the write-ahead log, as the application keeps it.
    Database::open(oldDb)->execute("PRAGMA journal_mode = WAL");
    // A backup at the current version is installed as it is, byte for byte.
    const QByteArray oldBytes = bytesOf(oldDb);
    const QByteArray newBytes = bytesOf(newDb);

    const auto reset = [&] {
        QDir().mkpath(QFileInfo(probeDb).absolutePath());
        QFile::remove(probeDb);
        ASSERT_TRUE(QFile::copy(oldDb, probeDb));
    };
    reset();
    QElapsedTimer timer;
    timer.start();
    QProcess whole;
    whole.start(probe, {dataDir, newDb});
    ASSERT_TRUE(whole.waitForFinished(60000));
    ASSERT_EQ(whole.exitStatus(), QProcess::NormalExit) << whole.readAllStandardOutput().toStdString();
    ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardOutput().toStdString();
    const int runMs = int(timer.elapsed());
    ASSERT_EQ(bytesOf(probeDb), newBytes);

    int sawOld = 0;
    int sawNew = 0;
    for (int i = 0; i < 50; ++i) {
        reset();
        QProcess run;
        run.start(probe, {dataDir, newDb});
        ASSERT_TRUE(run.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(runMs + 1));
        run.kill();
        run.waitForFinished();
        const QByteArray bytes = bytesOf(probeDb);
        EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << "iteration " << i;
        sawOld += bytes == oldBytes;
        sawNew += bytes == newBytes;
        auto reopened = Database::open(probeDb);
        EXPECT_EQ(reopened->scalar("PRAGMA quick_check").toString(), "ok");
    }
    std::printf("killed restores: %d left the old database, %d the new one\n", sawOld, sawNew);
}

} // namespace
