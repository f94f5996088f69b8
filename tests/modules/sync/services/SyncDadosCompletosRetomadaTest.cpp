// A first synchronisation that does not get as far as the clients' complete data (the batch's
// requests fail, or the run stops right after the client download) leaves every client marked,
// and the next run fetches them all: the device ends with the same addresses, phones, e-mails,
// responsible persons and authorisations as after an uninterrupted first run.

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncClientesDadosCompletosApi.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "platform/StopFlag.h"
#include "shared/errors/RateLimitException.h"
#include "support/QtTestPrinters.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/erp/FakeErpReferenceData.h"
#include "support/sync/ClientDataSnapshot.h"
#include "support/sync/SyncRunOutcome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

constexpr int kClientes = 120; // three slices

// Every test starts and ends with an empty database (before the rig writes its configuration).
struct FreshDatabase {
    FreshDatabase() { DatabaseHelper::instance().resetLocalDatabase(); }
    ~FreshDatabase() { DatabaseHelper::instance().resetLocalDatabase(); }
};

class SyncDadosCompletosRetomadaTest : public testing::Test {
protected:
    SyncDadosCompletosRetomadaTest() {
        fakeerp::addClientes(loja, servidor, kClientes);
        fakeerp::serveTabelasPreco(rig.erp, FakeErpServer::generate(10, fakeerp::tabelaPreco));
    }

    // The steps that matter here: the client download, the price tables the authorisations
    // point at, the complete-data batch.
    static SyncOperations passos() {
        using O = SyncOperations;
        return syncOnly(&O::sincronizarClientes, &O::sincronizarTabelasPreco, &O::sincronizarDadosCompletos);
    }
    // Ends the run with an error right after the client download.
    static SyncOperations paradaAposClientes() {
        SyncOperations ops = passos();
        ops.enviarEnderecosPendentes = [](const SyncStepContext &) -> int {
            throw std::runtime_error("parada depois do download de clientes");
        };
        return ops;
    }
    QString sincronizar(const SyncOperations &ops) { return syncRunOutcome(rig, rateLimit, ops); }

    // An empty database pointing at the fake, with the session (its tokens live there).
    void bancoNovo() {
        DatabaseHelper::instance().resetLocalDatabase();
        rig.pointAtFake();
        rig.signIn();
        rig.erp.http().clearLog();
    }
    // What an uninterrupted first run leaves, from a database of its own.
    QStringList semInterrupcao() {
        bancoNovo();
        EXPECT_EQ(sincronizar(passos()), "");
        const QStringList retrato = retratoAtual();
        bancoNovo();
        return retrato;
    }
    QStringList retratoAtual() { return clientDataSnapshot(*db.database()); }
    int marcados() { return int(DatabaseSyncControl::getDadosCompletosPendentes(*db.database()).size()); }
    int clientesPedidos() {
        int n = 0;
        for (const QList<qint64> &ids : servidor.requests())
            n += int(ids.size());
        return n;
    }

    FreshDatabase fresh;
    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    fakeerp::FakeErpClientStore loja{rig.erp};
    fakeerp::FakeErpDadosCompletos servidor{rig.erp};
};

TEST_F(SyncDadosCompletosRetomadaTest, TheNextRunCompletesWhatAnInterruptedFirstRunLeft) {
    const QStringList esperado = semInterrupcao();
    ASSERT_EQ(clientDataCounts(esperado).value("enderecos"), kClientes + kClientes / 7);

    struct Case {
        const char *name;
        std::function<void()> antes;
        SyncOperations primeira;
        std::function<void()> depois;
        QString fim; // what ended the first run
    };
    const QList<Case> cases{
        {"every complete-data request answers 500",
         [&] { servidor.failWith(FakeErpServer::failureReply(500, "INTERNAL", "Falha interna")); }, passos(),
         [&] { servidor.failWith(std::nullopt); }, "Sincronização incompleta: Dados completos de clientes."},
        {"the run stops right after the client download", [] {}, paradaAposClientes(), [] {},
         "parada depois do download de clientes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bancoNovo();
        c.antes();
        EXPECT_EQ(sincronizar(c.primeira), c.fim);
        EXPECT_FALSE(db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta));
        c.depois();
        EXPECT_EQ(clientDataCounts(retratoAtual()).value("enderecos"), 0);
        EXPECT_EQ(marcados(), kClientes);

        rig.erp.http().clearLog();
        EXPECT_EQ(sincronizar(passos()), "");
        EXPECT_EQ(clientesPedidos(), kClientes) << "the second run's download changed none of them";
        EXPECT_EQ(clientDataDifference(esperado, retratoAtual()), "");
        EXPECT_EQ(marcados(), 0);
    }
}

// The next run asks for each slice while the one before is applied (inside its transaction), and
// a slice's marks go only once it is applied: three 429s on the slice asked for early end the
// step with the first slice settled and the others still marked.
TEST_F(SyncDadosCompletosRetomadaTest, ASliceAskedForEarlyClearsItsMarksOnlyOnceApplied) {
    bancoNovo();
    sincronizar(paradaAposClientes());
    ASSERT_EQ(marcados(), kClientes);
    rig.erp.http().clearLog();
    std::atomic<int> pedidos = 0;
    servidor.setHook([&](const LoggedRequest &) {
        if (++pedidos == 2)
            servidor.failWith(ScriptedReply::json(429, "{}"));
    });
    bool primeiro = true;
    bool pedidoDuranteOPrimeiro = false;
    SyncClientesDadosCompletosApi::setGanchoAntesDeGravarParaTeste([&](qint64) {
        if (std::exchange(primeiro, false))
            pedidoDuranteOPrimeiro =
                FakeErpServer::waitUntil([&] { return servidor.requests().size() >= 2; });
    });
    EXPECT_THROW(SyncClientesDadosCompletosApi::sincronizar(db, rig.api, {}, rig.clock), RateLimitException);
    SyncClientesDadosCompletosApi::setGanchoAntesDeGravarParaTeste({});
    servidor.setHook({});
    servidor.failWith(std::nullopt);
    EXPECT_TRUE(pedidoDuranteOPrimeiro);
    EXPECT_EQ(servidor.requests().size(), 1 + 3);
    EXPECT_EQ(marcados(), kClientes - SyncClientesDadosCompletosApi::kLote);
}

// A run asked to stop once the second slice's answer, asked for while the first is applied, came
// whole: the first slice is applied and its marks cleared, nothing of the second is written, and
// its clients, like the third's, stay marked for the next run.
TEST_F(SyncDadosCompletosRetomadaTest, AStopAppliesNoSliceAfterIt) {
    bancoNovo();
    sincronizar(paradaAposClientes());
    ASSERT_EQ(marcados(), kClientes);
    rig.erp.http().clearLog();
    const auto parada = std::make_shared<StopFlag>();
    const StopFlag::Scope escopo(parada);
    std::atomic<int> respostas = 0;
    rig.onAnswer([&](const HttpRequest &r, const HttpResponse &) {
        if (r.url.endsWith(QStringLiteral("/clientes/dados-completos-batch")) && ++respostas == 2)
            parada->raise();
    });
    EXPECT_THROW(SyncClientesDadosCompletosApi::sincronizar(db, rig.api, {}, rig.clock), StopFlag::Stopped);
    rig.onAnswer({});
    EXPECT_EQ(servidor.requests().size(), 2);
    EXPECT_EQ(marcados(), kClientes - SyncClientesDadosCompletosApi::kLote);
    EXPECT_EQ(db.database()
                  ->scalar("SELECT COUNT(*) FROM enderecos_cliente e JOIN clientes c ON c.id = e.id_cliente "
                           "JOIN clientes_dados_completos_pendentes p ON p.id_pessoa = c.id_pessoa")
                  .toInt(),
              0)
        << "no client still marked got its data";
}

// A contact the user saves between the interrupted run and the next one is still the user's
// after it: the merge's guards hold for a client fetched because it was left marked.
TEST_F(SyncDadosCompletosRetomadaTest, AContactEditedWhileTheClientWaitsIsNeverOverwritten) {
    const QStringList esperado = semInterrupcao();
    sincronizar(paradaAposClientes());
    const qint64 idPessoa = 500004; // two phones at the ERP, one address
    const qint64 id = *db.getClienteByIdPessoa(idPessoa)->id;
    db.insertTelefoneCliente(
        TelefoneCliente{.idCliente = id, .telefone = "19 30 0004", .observacao = "ligar à tarde"}, rig.clock);
    db.insertEnderecoCliente(EnderecoCliente{.idCliente = id, .endereco = "Rua Nova", .numero = "1"},
                             rig.clock);

    EXPECT_EQ(sincronizar(passos()), "");
    const QList<TelefoneCliente> telefones = db.getTelefonesCliente(id);
    ASSERT_EQ(telefones.size(), 2);
    for (const TelefoneCliente &t : telefones) {
        EXPECT_TRUE(t.idTelefone) << t.telefone.toStdString();
        EXPECT_EQ(t.sincronizado, t.observacao != "ligar à tarde") << t.telefone.toStdString();
    }
    const QList<EnderecoCliente> enderecos = db.getEnderecosCliente(id);
    ASSERT_EQ(enderecos.size(), 1) << "no ERP address is added while one waits for upload";
    EXPECT_EQ(enderecos[0].endereco, "Rua Nova");
    EXPECT_FALSE(enderecos[0].sincronizado);

    // Every other client as after an uninterrupted run.
    const QString doEditado = QStringLiteral("|%1|").arg(idPessoa);
    const auto semEditado = [&](const QStringList &linhas) {
        QStringList outros;
        for (const QString &l : linhas)
            if (!l.contains(doEditado) || l.startsWith("responsaveis|") || l.startsWith("formas") ||
                l.startsWith("condicoes") || l.startsWith("tabelas") || l.startsWith("emails"))
                outros.append(l);
        return outros;
    };
    EXPECT_EQ(clientDataDifference(semEditado(esperado), semEditado(retratoAtual())), "");
    EXPECT_EQ(marcados(), 0);
}

} // namespace
