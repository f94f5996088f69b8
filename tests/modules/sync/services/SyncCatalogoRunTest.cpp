// The catalogue downloads inside a synchronisation run: which page faults end the run, which only
// end the download, that nothing moves the watermarks after an early stop, and that the next run
// completes the catalogue.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/sync/SyncRunOutcome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Fault = FakeErpPagedList::Fault;

namespace {

class SyncCatalogoRunTest : public testing::Test {
protected:
    SyncCatalogoRunTest() {
        rig.signIn();
        // Durability is not what is tested here.
        DatabaseHelper::instance().database()->execute("PRAGMA synchronous = OFF");
        const SyncOperations standard = SyncOperations::standard();
        ops.sincronizarProdutos = standard.sincronizarProdutos;
        ops.sincronizarProdutosFotos = standard.sincronizarProdutosFotos;
        ops.sincronizarProdutosEmbalagens = standard.sincronizarProdutosEmbalagens;
    }

    // What ended the run: empty when it completed.
    QString run() { return syncRunOutcome(rig, rateLimit, ops); }
    int count(const QString &table) {
        return DatabaseHelper::instance().database()->scalar("SELECT COUNT(*) FROM " + table).toInt();
    }
    void clear() {
        Database &db = *DatabaseHelper::instance().database();
        for (const char *table : {"produto_embalagens", "produtos_fotos", "produtos", "sync_control"})
            db.execute(QStringLiteral("DELETE FROM ") + table);
        rateLimit.cancelScheduledRetry();
    }
    bool watermarked(const QString &key) {
        return DatabaseHelper::instance().getUltimaSincronizacao(key).has_value();
    }

    ErpClientRig rig;
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    SyncOperations ops;
};

struct FaultCase {
    const char *name;
    Fault fault;
    int times;
    // What the run ends with: the rate-limit text, another error (its text starting so), or the
    // incomplete run's message naming the download that stopped.
    enum class End { rateLimit, error, incomplete } productsEnd, packagingsEnd;
    const char *packagingsText;
};

TEST_F(SyncCatalogoRunTest, PageFaultsOnPageTwoOfThree) {
    rig.limitRequests();
    using E = FaultCase::End;
    const FaultCase cases[] = {
        {"429", Fault::httpStatus(429), 3, E::rateLimit, E::rateLimit, ""},
        {"500", Fault::httpStatus(500), 1, E::incomplete, E::error, "Erro interno do servidor"},
        {"tempo esgotado", Fault::stall(), 1, E::incomplete, E::error, ""},
        {"nao e JSON", Fault::notJson(), 1, E::incomplete, E::error, "Erro ao processar resposta da API: "},
        {"success false", Fault::successFalse(), 1, E::incomplete, E::incomplete, ""},
    };
    const QJsonArray produtos = FakeErpServer::generate(2001, fakeerp::produto);
    const QJsonArray embalagens = FakeErpServer::generate(2001, fakeerp::embalagem);
    fakeerp::serveFotos(rig.erp, {});
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);

        // Products: 500 a page, so 2001 are five pages; page 2 fails.
        clear();
        fakeerp::serveEmbalagens(rig.erp, {});
        fakeerp::serveProdutos(rig.erp, produtos).failPage(2, c.fault, c.times);
        const QString productsEnd = run();
        if (c.productsEnd == E::rateLimit)
            EXPECT_EQ(productsEnd, SyncRateLimitService::mensagemRetomadaAutomatica());
        else
            EXPECT_EQ(productsEnd, "Sincronização incompleta: Produtos.");
        EXPECT_EQ(count("produtos"), 500);
        EXPECT_FALSE(watermarked(SyncControlKeys::produtosApiSince));
        EXPECT_FALSE(watermarked(SyncControlKeys::produtosLastFullSync));

        // Packagings: 1000 a page, three pages; page 2 fails.
        clear();
        fakeerp::serveProdutos(rig.erp, produtos);
        fakeerp::serveEmbalagens(rig.erp, embalagens).failPage(2, c.fault, c.times);
        const QString packagingsEnd = run();
        switch (c.packagingsEnd) {
        case E::rateLimit:
            EXPECT_EQ(packagingsEnd, SyncRateLimitService::mensagemRetomadaAutomatica());
            break;
        case E::error:
            EXPECT_FALSE(packagingsEnd.isEmpty());
            EXPECT_NE(packagingsEnd, SyncRateLimitService::mensagemRetomadaAutomatica());
            EXPECT_TRUE(packagingsEnd.startsWith(QString::fromUtf8(c.packagingsText)))
                << packagingsEnd.toStdString();
            break;
        case E::incomplete:
            EXPECT_EQ(packagingsEnd, "Sincronização incompleta: Embalagens.");
            break;
        }
        EXPECT_EQ(count("produto_embalagens"), 1000);
        EXPECT_FALSE(watermarked(SyncControlKeys::produtoEmbalagensApiSince));

        // A healthy server: the next run completes both lists.
        rig.erp.http().clearLog();
        fakeerp::serveEmbalagens(rig.erp, embalagens);
        rateLimit.cancelScheduledRetry();
        EXPECT_EQ(run(), "");
        EXPECT_EQ(count("produtos"), 2001);
        EXPECT_EQ(count("produto_embalagens"), 2001);
        EXPECT_TRUE(watermarked(SyncControlKeys::produtoEmbalagensLastFullSync));
    }
}

} // namespace
