#include "services/BackupRestoreService.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "support/LogFileCapture.h"
#include "support/QtTestPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What a restore leaves behind is the work the database in use holds and the restored file does
// not: the question before the restore names that alone, the list of kept copies describes each
// copy by what it holds beyond the data in use, and the clean-up after a restore removes the
// older copies that hold nothing more. Real files throughout: the database, a saved backup and
// the copies the restores keep.
class RestoreLeftBehindTest : public testing::Test {
protected:
    void TearDown() override {
        for (const QString &kept : service.copiasAnteriores().all())
            service.copiasAnteriores().remove(kept);
        helper.closeAndReset();
    }

    Database &live() { return *helper.database(); }
    qint64 id(const QString &sql) { return live().scalar(sql).toLongLong(); }

    // A seller's day: a route with one stop, today's run of it with one visit recorded, a draft
    // order with one item, and an order, a client and a client-store link not yet sent.
    void seedWork() {
        Database &db = live();
        const qint64 loja = db.insertRow("lojas", {{"nome", "Centro"}, {"data_criacao", "x"}});
        const qint64 vendedor = db.insertRow("vendedores", {{"nome", "Ana"}, {"data_criacao", "x"}});
        const qint64 cliente = db.insertRow(
            "clientes", {{"razao_social", "Enviado"}, {"data_criacao", "x"}, {"sincronizado", 1}});
        db.insertRow("clientes", {{"razao_social", "Novo"}, {"data_criacao", "x"}, {"novo_cliente", 1}});
        db.insertRow("clientes_lojas", {{"id_cliente", cliente},
                                        {"id_loja", loja},
                                        {"data_vinculacao", "x"},
                                        {"pendente_sync", 1},
                                        {"edited_at", "2024-03-05T13:00:00.000Z"}});
        const qint64 produto = db.insertRow("produtos", {{"descricao", "Café"}, {"data_criacao", "x"}});
        const qint64 rota = db.insertRow(
            "rotas",
            {{"nome", "Segunda"}, {"id_vendedor", vendedor}, {"id_loja", loja}, {"data_criacao", "x"}});
        db.insertRow("rotas_clientes",
                     {{"id_rota", rota}, {"id_cliente", cliente}, {"ordem", 1}, {"data_criacao", "x"}});
        const qint64 execucao =
            db.insertRow("rota_execucao", {{"id_rota", rota},
                                           {"data_execucao", "2024-03-05"},
                                           {"data_ultima_atualizacao", "2024-03-05T10:00:00"}});
        db.insertRow("rota_execucao_status", {{"id_execucao", execucao},
                                              {"id_cliente", cliente},
                                              {"status", "sem_pedido"},
                                              {"data_atualizacao", "2024-03-05T10:00:00"}});
        for (const char *status : {"rascunho", "finalizado"}) {
            const qint64 pedido = db.insertRow("pedidos", {{"id_loja", loja},
                                                           {"id_vendedor", vendedor},
                                                           {"id_cliente", cliente},
                                                           {"status", status},
                                                           {"data_pedido", "x"},
                                                           {"data_criacao", "x"}});
            db.insertRow("pedidos_itens", {{"id_pedido", pedido},
                                           {"id_produto", produto},
                                           {"quantidade", 2},
                                           {"preco_unitario", 5},
                                           {"valor_total", 10}});
        }
    }
    QString backup(const QString &name) {
        dialogs.answerSave(QDir(dir.path()).filePath(name));
        const QVariantMap result = service.salvarBackup(dialogs);
        EXPECT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        return QDir(dir.path()).filePath(name + ".db");
    }
    // The folder's entries, links and hidden files included.
    static QStringList entries(const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
    }
    qint64 drafts() { return id("SELECT COUNT(*) FROM pedidos WHERE status = 'rascunho'"); }
    QString restore(const QString &file) {
        clock.advanceSecs(60);
        const QVariantMap result = service.restaurarBackup(file);
        EXPECT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        return result.value("copiaAnterior").toString();
    }
    // What the list says each copy holds beyond the data in use, newest first.
    QStringList listed() {
        QStringList held;
        for (const RestoreKeptCopies::Copia &copia : service.lerCopiasAnteriores())
            held << (copia.conteudo ? BackupRestoreService::descricaoTrabalho(*copia.conteudo)
                                    : QStringLiteral("(não lida)"));
        return held;
    }

    DatabaseHelper &helper = DatabaseHelper::instance();
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    BackupRestoreService service{helper, preferences, clock};
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
};

// One backup restored three times: the file holds the route, its run and visit, the draft and
// the unsent records as they are in use, so nothing is named as left behind, each copy is
// described as holding nothing more, and the copies do not pile up with the restores.
TEST_F(RestoreLeftBehindTest, OneBackupRestoredThreeTimesNamesNothingAndKeepsOneCopy) {
    seedWork();
    const QString file = backup("dia");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(service.avisoDadosNaoEnviados(file), "");
        const QString kept = restore(file);
        EXPECT_EQ(service.copiasAnteriores().all(), QStringList{kept});
        EXPECT_EQ(listed(), QStringList{""});
    }
}

// Work the backup lacks, or holds otherwise (a stop or an item since removed included), is still
// named, by kind; the copy that keeps it says so in the list and outlives the next restores. A row
// that differs from the backup's only in when it last changed is the same work.
TEST_F(RestoreLeftBehindTest, WorkTheBackupLacksOrHoldsOtherwiseIsStillNamed) {
    const struct {
        const char *caso;
        std::function<void(Database &)> depoisDoBackup;
        DadosNaoEnviados soNoBanco;
        QString aviso;
    } cases[] = {
        {"rota nova",
         [](Database &db) {
             db.execute("INSERT INTO rotas (nome, id_vendedor, id_loja, data_criacao) "
                        "SELECT 'Terça', id_vendedor, id_loja, 'x' FROM rotas");
         },
         {.rotas = 1},
         "Atenção: 1 rota que só existe neste aparelho ficará só na cópia guardada, fora dos dados "
         "restaurados."},
        {"parada a mais na rota",
         [](Database &db) {
             db.execute("INSERT INTO rotas_clientes (id_rota, id_cliente, ordem, data_criacao) "
                        "SELECT id_rota, id_cliente, 2, 'x' FROM rotas_clientes");
         },
         {.rotas = 1},
         "Atenção: 1 rota que só existe neste aparelho ficará só na cópia guardada, fora dos dados "
         "restaurados."},
        {"execução adiante",
         [](Database &db) {
             db.execute("UPDATE rota_execucao SET indice_atual = 1, "
                        "data_ultima_atualizacao = '2024-03-05T11:30:00'");
         },
         {.execucoesRota = 1},
         "Atenção: 1 execução de rota que só existe neste aparelho ficará só na cópia guardada, fora dos "
         "dados restaurados."},
        {"visita mudada",
         [](Database &db) {
             db.execute("UPDATE rota_execucao_status SET status = 'com_pedido', "
                        "data_atualizacao = '2024-03-05T11:30:00'");
         },
         {.visitas = 1},
         "Atenção: 1 visita registrada que só existe neste aparelho ficará só na cópia guardada, fora dos "
         "dados restaurados."},
        // Removals count as well as additions: the backup still has what the database in use lost.
        {"parada tirada da rota",
         [](Database &db) { db.execute("DELETE FROM rotas_clientes"); },
         {.rotas = 1},
         "Atenção: 1 rota que só existe neste aparelho ficará só na cópia guardada, fora dos dados "
         "restaurados."},
        {"item tirado do rascunho",
         [](Database &db) {
             db.execute("DELETE FROM pedidos_itens WHERE id_pedido = "
                        "(SELECT id FROM pedidos WHERE status = 'rascunho')");
         },
         {.rascunhos = 1},
         "Atenção: 1 rascunho de pedido que só existe neste aparelho ficará só na cópia guardada, fora dos "
         "dados restaurados."},
        {"item do rascunho mudado",
         [](Database &db) {
             db.execute("UPDATE pedidos_itens SET quantidade = 3 WHERE id_pedido = "
                        "(SELECT id FROM pedidos WHERE status = 'rascunho')");
         },
         {.rascunhos = 1},
         "Atenção: 1 rascunho de pedido que só existe neste aparelho ficará só na cópia guardada, fora dos "
         "dados restaurados."},
        {"cliente e pedido mudados",
         [](Database &db) {
             db.execute("UPDATE clientes SET telefone = '11 99999-0000' WHERE sincronizado IS NOT 1");
             db.execute("UPDATE pedidos SET observacoes = 'entregar cedo' WHERE status = 'finalizado'");
         },
         {.pedidos = 1, .clientes = 1},
         "Atenção: 1 pedido e 1 cliente ainda não enviados ao servidor ficarão só na cópia guardada, fora "
         "dos dados restaurados."},
        // A row differs from the backup's only in when it last changed (a run's screen left saves
        // it again, a store linked again): the same work.
        {"só a hora mudou",
         [](Database &db) {
             db.execute("UPDATE rota_execucao SET data_ultima_atualizacao = '2024-03-05T18:00:00'");
             db.execute("UPDATE rota_execucao_status SET data_atualizacao = '2024-03-05T18:00:00'");
             db.execute("UPDATE clientes_lojas SET edited_at = '2024-03-05T21:00:00.000Z'");
         },
         {},
         ""},
        // The time says nothing of which state is newer, an older one saved again reads as the
        // newest: a visit whose outcome differs is named whatever the times.
        {"visita mudada, mais antiga pela hora",
         [](Database &db) {
             db.execute("UPDATE rota_execucao_status SET status = 'pulado', "
                        "data_atualizacao = '2024-03-05T09:00:00'");
         },
         {.visitas = 1},
         "Atenção: 1 visita registrada que só existe neste aparelho ficará só na cópia guardada, fora dos "
         "dados restaurados."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caso);
        helper.resetLocalDatabase();
        seedWork();
        const QString file = backup(c.caso);
        c.depoisDoBackup(live());
        EXPECT_EQ(service.avisoDadosNaoEnviados(file), c.aviso);

        const QString kept = restore(file);
        EXPECT_EQ(listed(), QStringList{BackupRestoreService::descricaoTrabalho(c.soNoBanco)});
        // Two more restores of the same backup: a copy holding work the data in use lack stays.
        restore(file);
        restore(file);
        EXPECT_EQ(service.copiasAnteriores().all().contains(kept), c.soNoBanco.total() > 0);
        EXPECT_EQ(service.copiasAnteriores().all().size(), c.soNoBanco.total() > 0 ? 2 : 1);
        for (const QString &copy : service.copiasAnteriores().all())
            ASSERT_TRUE(service.copiasAnteriores().remove(copy));
    }
}

// A hand copy of a data folder: the database in the write-ahead log, with its log beside it holding
// the latest draft. A restore copies the file's bytes alone, so that draft is not restored: the
// question names it, as the restore then lacks it, and nothing is made beside the chosen file, by
// the question or by the restore.
TEST_F(RestoreLeftBehindTest, AChosenFileInTheWriteAheadLogIsReadAsTheRestoreReadsIt) {
    seedWork();
    backup("antes"); // a backup brings every commit of the log into the database's file
    live().execute(
        "INSERT INTO pedidos (id_loja, id_vendedor, id_cliente, status, data_pedido, data_criacao) "
        "SELECT id_loja, id_vendedor, id_cliente, 'rascunho', 'y', 'y' FROM pedidos LIMIT 1");
    ASSERT_EQ(drafts(), 2);
    const QString folder = QDir(dir.path()).filePath("copia-a-mao");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/tarnelo.db";
    for (const QString suffix : {"", "-wal"})
        ASSERT_TRUE(QFile::copy(helper.getDatabaseFilePath() + suffix, file + suffix));
    ASSERT_EQ(QFileInfo(file).size() > 0 && QFileInfo(file + "-wal").size() > 0, true);
    {
        // What SQLite would make of the pair, opened as a database of its own: the second draft.
        const QString opened = QDir(dir.path()).filePath("aberta");
        ASSERT_TRUE(QDir().mkpath(opened));
        for (const QString suffix : {"", "-wal"})
            ASSERT_TRUE(QFile::copy(file + suffix, opened + "/tarnelo.db" + suffix));
        const std::shared_ptr<Database> db = Database::open(opened + "/tarnelo.db");
        ASSERT_EQ(db->scalar("SELECT COUNT(*) FROM pedidos WHERE status = 'rascunho'").toLongLong(), 2);
        db->close();
    }
    const QStringList beside = {"tarnelo.db", "tarnelo.db-wal"};

    EXPECT_EQ(service.avisoDadosNaoEnviados(file),
              "Atenção: 1 rascunho de pedido que só existe neste aparelho ficará só na cópia guardada, fora "
              "dos dados restaurados.");
    EXPECT_EQ(entries(folder), beside);

    restore(file);
    EXPECT_EQ(drafts(), 1) << "the restore brings the file's bytes alone";
    EXPECT_EQ(listed(), QStringList{"1 rascunho de pedido que só existe neste aparelho"});
    EXPECT_EQ(entries(folder), beside);
}

// A comparison that fails once the file is attached (here a file whose route stops are a view of a
// table it lacks: it attaches, the stops cannot be read) says it could not count, and lets the file
// go: the next comparison, with a whole file, reads as ever.
TEST_F(RestoreLeftBehindTest, AComparisonThatFailsLeavesTheNextOneWorking) {
    seedWork();
    const QString whole = backup("inteiro");
    const QString damaged = QDir(dir.path()).filePath("danificado.db");
    ASSERT_TRUE(QFile::copy(whole, damaged));
    {
        const std::shared_ptr<Database> db = Database::open(damaged);
        db->execute("DROP TABLE rotas_clientes");
        db->execute("CREATE VIEW rotas_clientes AS SELECT * FROM tabela_que_nao_existe");
        db->close();
    }

    LogFileCapture log;
    EXPECT_EQ(service.avisoDadosNaoEnviados(damaged),
              "Atenção: não foi possível verificar se há dados ainda não enviados ao servidor; os que houver "
              "ficarão só na cópia guardada.");
    EXPECT_EQ(service.avisoDadosNaoEnviados(whole), "");
    EXPECT_EQ(service.avisoDadosNaoEnviados(whole), "");
    const QStringList lines = log.finish();
    EXPECT_EQ(lines.filter("Dados não enviados não contados").size(), 1) << lines.join('\n').toStdString();
}

// Without the database in use (its file does not open), nothing tells what a kept copy holds that
// the data lack: the list says it could not read it, never that it holds nothing, which would let a
// copy with the seller's only work be deleted on that word.
TEST_F(RestoreLeftBehindTest, CopiesReadWithoutTheDatabaseInUseAreNeverSaidToHoldNothing) {
    live();
    const QString empty = backup("vazio");
    seedWork();
    const QString kept = restore(empty);
    ASSERT_EQ(listed(),
              QStringList{"1 pedido, 1 cliente, 1 vínculo de cliente com loja, 1 rascunho de pedido, "
                          "1 rota, 1 execução de rota e 1 visita registrada ainda não enviados ao "
                          "servidor ou que só existem neste aparelho"});

    helper.closeAndReset();
    for (const QString suffix : {"-wal", "-shm"})
        QFile::remove(helper.getDatabaseFilePath() + suffix);
    QFile broken(helper.getDatabaseFilePath());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(QByteArray(8192, 'x'));
    broken.close();

    const QList<RestoreKeptCopies::Copia> copies = service.lerCopiasAnteriores();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first().path, kept);
    EXPECT_FALSE(copies.first().conteudo) << "unknown, not nothing";
    helper.closeAndReset();
    QFile::remove(helper.getDatabaseFilePath());
}

} // namespace
