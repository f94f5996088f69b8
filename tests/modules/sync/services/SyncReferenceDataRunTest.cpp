// The reference-data downloads inside a synchronisation run: where a failed second page ends
// the run and where it only ends the download (the run then says which list is incomplete),
// and that the next run completes the lists.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpReferenceData.h"
#include "support/sync/SyncRunOutcome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Fault = FakeErpPagedList::Fault;

namespace {

// One row per reference list, so a single loop can run the same scenario over them all. `serve`
// and `row` are plain function pointers, which a capturing lambda could not fill.
struct Download {
    const char *name;
    QString nome; // in the incomplete run's message
    QString table;
    // Has to equal the `limit` the download asks for: the tests take row pageSize + 1 to be the
    // first one on page 2.
    int pageSize;
    FakeErpPagedList &(*serve)(FakeErpServer &, const QJsonArray &);
    QJsonObject (*row)(int);
    // True where a 429 stops the whole run and schedules a retry; false where the run goes on and
    // names the list as incomplete.
    bool rateLimitEndsRun;
};

// Gives the table a function of exactly the two-argument type that `serve` points to.
FakeErpPagedList &serveUsuarios(FakeErpServer &erp, const QJsonArray &rows) {
    return fakeerp::serveUsuarios(erp, rows);
}

// The order counts: the query test expects the requests in this sequence, and the page-fault test
// picks Lojas by its index, 2.
const QList<Download> kDownloads{
    {"usuarios", "Usuários", "usuarios", 100, serveUsuarios, fakeerp::usuario, true},
    {"vendedores", "Vendedores", "vendedores", 100, fakeerp::serveVendedores, fakeerp::vendedor, true},
    {"lojas", "Lojas", "lojas", 200, fakeerp::serveLojas, fakeerp::loja, true},
    {"formas", "Formas de pagamento", "formas_pagamento", 200, fakeerp::serveFormasPagamento,
     fakeerp::formaPagamento, false},
    {"condicoes", "Condições de pagamento", "condicoes_pagamento", 200, fakeerp::serveCondicoesPagamento,
     fakeerp::condicaoPagamento, false},
    {"tabelas", "Tabelas de preço", "tabelas_preco", 200, fakeerp::serveTabelasPreco, fakeerp::tabelaPreco,
     true},
};

class SyncReferenceDataRunTest : public testing::Test {
protected:
    SyncReferenceDataRunTest() {
        rig.signIn();
        // These downloads commit row by row; durability is not what is tested here.
        DatabaseHelper::instance().database()->execute("PRAGMA synchronous = OFF");
        // Only these six downloads are taken from the standard operations; `ops` keeps its
        // defaults for the rest, so the outcome of a run depends on the lists served here.
        const SyncOperations standard = SyncOperations::standard();
        ops.sincronizarUsuarios = standard.sincronizarUsuarios;
        ops.sincronizarVendedores = standard.sincronizarVendedores;
        ops.sincronizarLojas = standard.sincronizarLojas;
        ops.sincronizarFormasPagamento = standard.sincronizarFormasPagamento;
        ops.sincronizarCondicoesPagamento = standard.sincronizarCondicoesPagamento;
        ops.sincronizarTabelasPreco = standard.sincronizarTabelasPreco;
    }

    // Serves every list, the target one over two pages; the others empty.
    FakeErpPagedList &serveAll(const Download &target, int rows) {
        // Compares pointers, not text. It holds because the target is itself an element of
        // kDownloads; a Download built elsewhere might not match its own row.
        for (const Download &d : kDownloads)
            if (d.name != target.name)
                d.serve(rig.erp, {});
        // Returns the target's list so that the caller can chain a fault on one of its pages.
        return target.serve(rig.erp, FakeErpServer::generate(rows, target.row));
    }

    // What ended the run: empty when it completed.
    QString run() { return syncRunOutcome(rig, rateLimit, ops); }

    int count(const QString &table) {
        return DatabaseHelper::instance().database()->scalar("SELECT COUNT(*) FROM " + table).toInt();
    }
    // Empties the tables and drops any scheduled retry, so that one case's rows or waiting time
    // can't decide the next one's outcome.
    void clear() {
        for (const Download &d : kDownloads)
            DatabaseHelper::instance().database()->execute("DELETE FROM " + d.table);
        rateLimit.cancelScheduledRetry();
    }

    // Declared before `rateLimit`, which is built from its preferences and clock.
    ErpClientRig rig;
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    SyncOperations ops;
};

TEST_F(SyncReferenceDataRunTest, ARateLimitEndsTheRunOnlyWhereTheDownloadSaysSo) {
    for (const Download &d : kDownloads) {
        SCOPED_TRACE(d.name);
        clear();
        // Three rows spill onto page 2: for usuarios, 103 rows make pages of 100 and 3, so 100
        // stay after the failure and 103 after the next run.
        const int total = d.pageSize + 3;
        serveAll(d, total).failPage(2, Fault::httpStatus(429), 3);
        EXPECT_EQ(run(), d.rateLimitEndsRun ? SyncRateLimitService::mensagemRetomadaAutomatica()
                                            : SyncService::mensagemNaoConcluida({d.nome}));
        EXPECT_EQ(rig.preferences.contains(SyncRateLimitService::retryAfterKey()), d.rateLimitEndsRun);
        EXPECT_EQ(count(d.table), d.pageSize);

        // Neither the tables nor the fault are cleared here: the fault is spent by now, and this
        // run has to complete the list over the rows page 1 left.
        EXPECT_EQ(run(), "");
        EXPECT_EQ(count(d.table), total);
    }
}

TEST_F(SyncReferenceDataRunTest, OtherPageFaultsEndOnlyTheDownload) {
    rig.limitRequests();
    const Download &lojas = kDownloads[2];
    const struct {
        const char *name;
        Fault fault;
    } cases[] = {{"500", Fault::httpStatus(500)},
                 {"tempo esgotado", Fault::stall()},
                 {"nao e JSON", Fault::notJson()},
                 {"success false", Fault::successFalse()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // One row past the page of 200, so the failed page 2 costs exactly that row.
        serveAll(lojas, 201).failPage(2, c.fault);
        EXPECT_EQ(run(), "Sincronização incompleta: Lojas.");
        EXPECT_EQ(count("lojas"), 200);
    }
    // Follows the last case only, completing the list from the 200 rows it left.
    EXPECT_EQ(run(), "");
    EXPECT_EQ(count("lojas"), 201);
}

TEST_F(SyncReferenceDataRunTest, EachListIsAskedForWithItsOwnQuery) {
    // A single row keeps each list on its first page, so one request per list is expected.
    for (const Download &d : kDownloads)
        d.serve(rig.erp, {d.row(1)});
    EXPECT_EQ(run(), "");
    const QStringList expected{"users?page=1&limit=100&ativo=true",
                               "vendedores?page=1&limit=100",
                               "lojas?page=1&limit=200",
                               "formas-pagamento?page=1&limit=200",
                               "condicoes-pagamento?page=1&limit=200",
                               "tabelas-preco?page=1&limit=200&ativo=true"};
    QStringList asked;
    // Requests outside the app base are skipped; the + 1 also drops the slash after it, leaving
    // "lojas?page=1&limit=200".
    for (const LoggedRequest &r : rig.erp.requests())
        if (r.path.startsWith(FakeErpServer::appBase()))
            asked.append(r.path.mid(FakeErpServer::appBase().size() + 1) + "?" + r.rawQuery);
    // Compares order and number too, so a repeated request or a needless second page would fail
    // here.
    EXPECT_EQ(asked, expected);
}

} // namespace
