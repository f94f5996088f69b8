// A first synchronisation of a large tenant killed (SIGKILL) at random moments: after every kill
// the next start finds a whole database file with the device's unsent rows, and the run after the
// last kill ends with the same rows as a run never interrupted. The suite runs a small tenant and
// a few kills; for the full tenant and 20 kills run this test alone with
// TARNELO_KILL_TEST_FULL=1 (it then takes minutes). TARNELO_KILL_TEST_SEED picks other moments.
// Also the system's stop request (SIGTERM), which the process answers by stopping its run.

#include "database/Database.h"
#include "support/erp/FakeErpTenantGrande.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>

namespace {

const QString kProbe = QStringLiteral(TARNELO_TEST_BINARY_DIR "/sync_kill_probe");
const QString kClienteLocal = QStringLiteral("Cliente cadastrado no aparelho");
// From a stop request to the process's end: far short of the answers it must not wait for
// (ScriptedReply::kStall), far past the second or so it takes on a busy machine.
constexpr int kLimiteParadaMs = 20000;

bool completo() {
    return qEnvironmentVariableIntValue("TARNELO_KILL_TEST_FULL") == 1;
}

fakeerp::TenantGrande tenant() {
    if (completo())
        return {};
    return {.produtos = 300,
            .embalagens = 300,
            .tabelas = 3,
            .precos = 900,
            .estoque = 600,
            .cidades = 120,
            .fotos = 40,
            .bytesFoto = 3000,
            .clientes = 150,
            .pedidos = 6};
}

QString arquivo(const QTemporaryDir &dir) {
    return dir.filePath(QStringLiteral("databases/tarnelo.db"));
}

// Row counts of every table the run fills.
QList<std::pair<QString, qint64>> contagens(Database &db) {
    QList<std::pair<QString, qint64>> lista;
    for (const char *tabela : {"usuarios",
                               "vendedores",
                               "lojas",
                               "produtos",
                               "produtos_fotos",
                               "produto_embalagens",
                               "tabelas_preco",
                               "produtos_tabelas_preco",
                               "produtos_estoque",
                               "cidades",
                               "clientes",
                               "clientes_lojas",
                               "enderecos_cliente",
                               "telefones_cliente",
                               "emails_cliente",
                               "responsaveis",
                               "clientes_formas_pagamento",
                               "clientes_condicoes_pagamento",
                               "clientes_tabelas_preco",
                               "pedidos",
                               "pedidos_itens"})
        lista.append(
            {QString::fromLatin1(tabela),
             db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toLongLong()});
    return lista;
}

class SyncKillTest : public testing::Test {
protected:
    SyncKillTest() {
        erp.acceptAccessToken(QStringLiteral("access-0"));
        erp.acceptRefreshToken(QStringLiteral("refresh-0"));
        erp.healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}));
        fakeerp::serveTenantGrande(erp, tenant());
    }

    // A new data directory whose database holds a client made on the device, with a phone, both
    // waiting to be sent.
    void preparar(const QTemporaryDir &dir) {
        ASSERT_EQ(QProcess::execute(kProbe, {dir.path()}), 0);
        const std::shared_ptr<Database> db = Database::open(arquivo(dir));
        const qint64 id =
            db->insertRow(QStringLiteral("clientes"), {{"razao_social", kClienteLocal},
                                                       {"novo_cliente", 1},
                                                       {"sincronizado", 0},
                                                       {"data_criacao", "2024-06-01T10:00:00.000"}});
        db->insertRow(
            QStringLiteral("telefones_cliente"),
            {{"id_cliente", id}, {"telefone", "(19) 99999-0000"}, {"padrao", 1}, {"sincronizado", 0}});
    }

    // Starts a run and kills it after `ms` milliseconds (a run that ends first is left alone).
    // Returns whether the run ended by itself; what it printed is in `saida`.
    bool rodar(const QTemporaryDir &dir, int ms) {
        // Each start signs in afresh with the platform's tokens (the run renews them).
        erp.acceptRefreshToken(QStringLiteral("refresh-0"));
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(kProbe,
                    {dir.path(), QString::number(erp.port()), QString::number(fakeerp::kVendedorPessoa)});
        EXPECT_TRUE(probe.waitForStarted());
        if (probe.waitForFinished(ms)) {
            saida = probe.readAll();
            return saida.contains("concluida");
        }
        probe.kill();
        probe.waitForFinished();
        return false;
    }

    // What the next start finds: a whole file that still has the device's unsent rows.
    void conferirArquivo(const QTemporaryDir &dir) {
        const std::shared_ptr<Database> db = Database::open(arquivo(dir));
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(db->scalar(QStringLiteral(
                                 "SELECT COUNT(*) FROM clientes c JOIN telefones_cliente t "
                                 "ON t.id_cliente = c.id WHERE c.razao_social = ? AND c.novo_cliente = 1 "
                                 "AND c.id_pessoa IS NULL AND t.sincronizado = 0"),
                             {kClienteLocal})
                      .toInt(),
                  1);
    }

    // Whether the file records a completed run.
    static bool completa(const QTemporaryDir &dir) {
        return Database::open(arquivo(dir))
                   ->scalar(QStringLiteral("SELECT COUNT(*) FROM sync_control WHERE tipo_sync = ?"),
                            {QStringLiteral("sincronizacao_completa")})
                   .toInt() > 0;
    }

    FakeErpServer erp;
    QByteArray saida;
};

TEST_F(SyncKillTest, EveryKilledRunLeavesAWholeFileAndTheNextRunEndsWithTheSameRows) {
    QTemporaryDir referencia;
    preparar(referencia);
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(rodar(referencia, -1)) << saida.right(3000).toStdString();
    const int duracao = int(relogio.elapsed());
    const auto esperado = contagens(*Database::open(arquivo(referencia)));

    const quint32 semente = qEnvironmentVariableIsSet("TARNELO_KILL_TEST_SEED")
                                ? quint32(qEnvironmentVariableIntValue("TARNELO_KILL_TEST_SEED"))
                                : 20240610u;
    std::mt19937 aleatorio(semente);
    // Moments in the first half of an uninterrupted run: a run on a less busy moment of the
    // machine than the reference may take much less time, and a kill that comes after its end
    // tests nothing. Each run goes on from where the last one was killed, so the later steps are
    // reached all the same.
    std::uniform_int_distribution<int> momento(0, duracao / 2);
    const int mortes = completo() ? 20 : 4;
    QTemporaryDir dir;
    preparar(dir);
    int interrompidas = 0;
    for (int i = 0; i < mortes; ++i) {
        const int ms = momento(aleatorio);
        SCOPED_TRACE(
            QStringLiteral("morte %1 aos %2 ms (semente %3)").arg(i + 1).arg(ms).arg(semente).toStdString());
        if (!rodar(dir, ms))
            ++interrompidas;
        conferirArquivo(dir);
    }
    EXPECT_GT(interrompidas, 0);
    ASSERT_TRUE(rodar(dir, -1)) << saida.right(3000).toStdString();
    conferirArquivo(dir);
    EXPECT_EQ(contagens(*Database::open(arquivo(dir))), esperado);
}

// The system asks the process to stop (SIGTERM) while the server keeps a download page, an
// upload's answer or, in a run that must log in again, its login and token refresh waiting far
// longer than the bound: the run gives the request up and the process ends within that bound (it
// takes about a second; the bound leaves room for a busy machine, and a process that waited for
// the answer would take minutes), as after a close, its run not recorded as complete; the next
// run completes. Each stop's time is printed.
TEST_F(SyncKillTest, ASystemStopEndsTheProcessWithinSecondsDuringAPageAnUploadOrTheLogin) {
    const struct {
        const char *nome;
        QByteArray metodo;
        QString caminho;
    } cases[] = {{"a download page", "GET", QStringLiteral("produtos")},
                 {"an upload", "POST", QStringLiteral("clientes")},
                 {"the login", "POST", QStringLiteral("auth/login")}};
    erp.setAccount(QStringLiteral("vendedor"), QStringLiteral("segredo1"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const bool login = c.caminho == QLatin1String("auth/login");
        QTemporaryDir dir;
        preparar(dir);
        // With a document, the device's client is sent (no client of the tenant has this one).
        Database::open(arquivo(dir))
            ->update(QStringLiteral("UPDATE clientes SET cnpj = ? WHERE razao_social = ?"),
                     {QStringLiteral("98765432000198"), kClienteLocal});
        if (login) {
            erp.delayLogin(ScriptedReply::kStall);
            erp.delayRefresh(ScriptedReply::kStall);
        } else {
            erp.appRoute(c.metodo, c.caminho)
                .then(ScriptedReply::json(200, QJsonObject{{"success", true}}).stalled());
        }
        erp.acceptRefreshToken(QStringLiteral("refresh-0"));
        erp.http().clearLog();
        const auto pedido = [&] {
            for (const LoggedRequest &r : erp.appRequests(c.caminho))
                if (r.method.toLatin1() == c.metodo)
                    return true;
            return false;
        };
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QStringList argumentos{dir.path(), QString::number(erp.port()),
                               QString::number(fakeerp::kVendedorPessoa), QStringLiteral("--sinais")};
        if (login)
            argumentos.append(QStringLiteral("--login"));
        probe.start(kProbe, argumentos);
        ASSERT_TRUE(probe.waitForStarted());
        ASSERT_TRUE(FakeErpServer::waitUntil(pedido)) << probe.readAll().right(3000).toStdString();

        QElapsedTimer relogio;
        relogio.start();
        probe.terminate();
        ASSERT_TRUE(probe.waitForFinished(60000)) << probe.readAll().right(3000).toStdString();
        const qint64 ms = relogio.elapsed();
        QTextStream(stdout) << "SIGTERM during " << c.nome << ": process ended after " << ms << " ms\n";
        const QByteArray impresso = probe.readAll();
        EXPECT_LT(ms, kLimiteParadaMs) << impresso.right(3000).toStdString();
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << impresso.right(3000).toStdString();
        EXPECT_EQ(probe.exitCode(), 0) << impresso.right(3000).toStdString();
        EXPECT_TRUE(impresso.contains("interrompida a pedido do sistema"))
            << impresso.right(3000).toStdString();
        conferirArquivo(dir);
        EXPECT_FALSE(completa(dir));
        erp.delayLogin(std::chrono::milliseconds(0));
        erp.delayRefresh(std::chrono::milliseconds(0));

        ASSERT_TRUE(rodar(dir, -1)) << saida.right(3000).toStdString();
        conferirArquivo(dir);
    }
}

} // namespace
