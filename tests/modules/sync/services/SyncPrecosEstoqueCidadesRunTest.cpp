// Prices, stock, cities and the address and phone types inside a synchronisation run: a page
// that fails on page 2 keeps page 1, moves no watermark or gate row, ends the run only on a
// rate limit (and not for the types), otherwise ends it as incomplete naming the download, and
// the next run completes the lists.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/erp/FakeErpLocalidades.h"
#include "support/sync/SyncRunOutcome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Fault = FakeErpPagedList::Fault;

namespace {

// Two full pages of 1000 and one record more. Page 2 is therefore a middle page, with data both
// before and after the one that fails.
constexpr int kProdutos = 2001;

// One row per download, so that a single test body can put each of them through the same faults.
struct Download {
    const char *name;
    QString nome; // in the incomplete run's message
    QString table;
    QString mark; // its watermark or gate row
    int total;
    int pageSize;
    // Registers the list on the fake server and returns it, so that a test can chain failPage() to
    // it.
    std::function<FakeErpPagedList &(FakeErpServer &)> serve;
    // A pointer to member, which lets run() pick this one operation out of the standard set.
    SyncOperations::Count SyncOperations::*operation;
    // False for the address and phone types: a rate limit there leaves the run incomplete instead
    // of ending it with the automatic retry message.
    bool rateLimitEndsRun;
};

// The list is static, so references to its entries stay valid for the whole program. Its order
// matters: one test takes stock and cities by the indices 1 and 2.
const QList<Download> &downloads() {
    static const QList<Download> list{
        {"precos", "Preços", "produtos_tabelas_preco", SyncControlKeys::produtosTabelasPrecoApiSince,
         kProdutos, 1000,
         [](FakeErpServer &erp) -> FakeErpPagedList & {
             return fakeerp::servePrecosTabela(erp, FakeErpServer::generate(kProdutos, [](int i) {
                                                   return fakeerp::precoTabela(i, kProdutos, 1);
                                               }));
         },
         &SyncOperations::sincronizarProdutosTabelasPreco, true},
        {"estoque", "Estoque", "produtos_estoque", SyncControlKeys::estoqueApiSince, kProdutos, 1000,
         [](FakeErpServer &erp) -> FakeErpPagedList & {
             return fakeerp::serveEstoque(erp, FakeErpServer::generate(kProdutos, [](int i) {
                                              return fakeerp::estoque(i, kProdutos);
                                          }));
         },
         &SyncOperations::sincronizarEstoque, true},
        {"cidades", "Cidades", "cidades", SyncControlKeys::cidades, 1001, 500,
         [](FakeErpServer &erp) -> FakeErpPagedList & {
             // With pages of 500, 1001 records make two full pages and one more, the same shape as
             // the 2001 products.
             return fakeerp::serveCidades(erp, FakeErpServer::generate(1001, fakeerp::cidade));
         },
         &SyncOperations::sincronizarCidades, true},
        {"tipos de endereco", "Tipos de endereço", "tipos_endereco", SyncControlKeys::tiposEndereco, 1001,
         500,
         [](FakeErpServer &erp) -> FakeErpPagedList & {
             return fakeerp::serveTiposEndereco(erp, FakeErpServer::generate(1001, fakeerp::tipoEndereco));
         },
         &SyncOperations::sincronizarTiposEndereco, false},
        {"tipos de telefone", "Tipos de telefone", "tipos_telefone", SyncControlKeys::tiposTelefone, 1001,
         500,
         [](FakeErpServer &erp) -> FakeErpPagedList & {
             return fakeerp::serveTiposTelefone(erp, FakeErpServer::generate(1001, fakeerp::tipoTelefone));
         },
         &SyncOperations::sincronizarTiposTelefone, false},
    };
    return list;
}

class SyncPrecosEstoqueCidadesRunTest : public testing::Test {
protected:
    // Seeds the products and the price list that the price and stock records refer to, under the
    // same generated codes the server uses.
    SyncPrecosEstoqueCidadesRunTest() {
        rig.signIn();
        // Durability is not what is tested here.
        db().execute("PRAGMA synchronous = OFF");
        // One transaction for the 2001 inserts; committing each by itself would make every test's
        // setup slower.
        db().transaction([&] {
            for (int i = 1; i <= kProdutos; ++i)
                db().execute(
                    "INSERT INTO produtos (descricao, codigo, data_criacao) VALUES (?, ?, '2024-01-01')",
                    {fakeerp::codigoProduto(i), fakeerp::codigoProduto(i)});
            db().execute(
                "INSERT INTO tabelas_preco (nome, codigo, data_criacao) VALUES ('T1', 'T1', '2024-01-01')");
        });
    }

    static Database &db() { return *DatabaseHelper::instance().database(); }
    // A table name cannot be bound as a parameter, so it is joined into the text. The names come
    // from the fixed list above.
    int count(const QString &table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    bool marked(const QString &key) {
        return DatabaseHelper::instance().getUltimaSincronizacao(key).has_value();
    }
    // Runs a synchronisation with this one operation filled in and returns its message, which is
    // empty when the run completed.
    QString run(const Download &d) {
        SyncOperations ops;
        ops.*d.operation = SyncOperations::standard().*d.operation;
        return syncRunOutcome(rig, rateLimit, ops);
    }
    // Brings the download back to its first-run state. Removing the scheduled retry matters after
    // a 429 case, which would otherwise carry over into the next one. It empties sync_control for
    // the other downloads as well.
    void clear(const Download &d) {
        db().execute("DELETE FROM " + d.table);
        db().execute("DELETE FROM sync_control");
        rateLimit.cancelScheduledRetry();
    }

    ErpClientRig rig;
    // Built from rig's preferences and clock, so it must be declared after rig.
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
};

// Each download meets each fault on page 2 from a clean start, and afterwards completes from what
// the last fault left behind.
TEST_F(SyncPrecosEstoqueCidadesRunTest, PageFaultsOnPageTwo) {
    rig.limitRequests();
    const struct {
        const char *name;
        Fault fault;
        // How many times page 2 fails in a row. The value 3 also marks the rate limit case in the
        // loop below, so another fault given 3 would be taken for one.
        int times;
    } faults[] = {{"429", Fault::httpStatus(429), 3},
                  {"500", Fault::httpStatus(500), 1},
                  {"tempo esgotado", Fault::stall(), 1},
                  {"nao e JSON", Fault::notJson(), 1},
                  {"success false", Fault::successFalse(), 1}};
    for (const Download &d : downloads()) {
        for (const auto &f : faults) {
            SCOPED_TRACE(std::string(d.name) + " / " + f.name);
            clear(d);
            d.serve(rig.erp).failPage(2, f.fault, f.times);
            const bool endsRun = f.times == 3 && d.rateLimitEndsRun;
            // Two endings: the automatic retry message for a rate limit on a download that stops
            // the run, otherwise the incomplete message with the download's name.
            EXPECT_EQ(run(d), endsRun ? SyncRateLimitService::mensagemRetomadaAutomatica()
                                      : SyncService::mensagemNaoConcluida({d.nome}));
            // Page 1 was kept: 1000 rows for prices and stock, 500 for the others.
            EXPECT_EQ(count(d.table), d.pageSize);
            // Without a mark the next run starts the list over. Marking it here would hide the
            // pages that never arrived.
            EXPECT_FALSE(marked(d.mark));
        }
        SCOPED_TRACE(d.name);
        d.serve(rig.erp);
        rateLimit.cancelScheduledRetry();
        // No clear() before this run: page 1 is still stored from the last fault. Reaching exactly
        // the total, 2001 or 1001, shows that receiving it again adds no duplicates.
        EXPECT_EQ(run(d), "");
        EXPECT_EQ(count(d.table), d.total);
        EXPECT_TRUE(marked(d.mark));
    }
}

// Two downloads fail in the same run. Both are named, in the order they ran, so the failure of
// stock did not keep cities from being tried.
TEST_F(SyncPrecosEstoqueCidadesRunTest, AnIncompleteRunNamesWhatStoppedAndRecordsNoCompletion) {
    const Download &estoque = downloads()[1];
    const Download &cidades = downloads()[2];
    SyncOperations ops;
    ops.sincronizarEstoque = SyncOperations::standard().sincronizarEstoque;
    ops.sincronizarCidades = SyncOperations::standard().sincronizarCidades;
    clear(estoque);
    clear(cidades);
    estoque.serve(rig.erp).failPage(2, Fault::httpStatus(500));
    cidades.serve(rig.erp).failPage(2, Fault::notJson());

    EXPECT_EQ(syncRunOutcome(rig, rateLimit, ops), "Sincronização incompleta: Estoque, Cidades.");
    // The mark for a completed synchronisation belongs to the run as a whole and is withheld if a
    // download stopped short.
    EXPECT_FALSE(marked(SyncControlKeys::sincronizacaoCompleta));

    // The lists are not served anew: the failures were used up by the first run, so the same
    // server now answers page 2.
    EXPECT_EQ(syncRunOutcome(rig, rateLimit, ops), "");
    EXPECT_EQ(count(estoque.table), estoque.total);
    EXPECT_EQ(count(cidades.table), cidades.total);
    EXPECT_TRUE(marked(SyncControlKeys::sincronizacaoCompleta));
}

} // namespace
