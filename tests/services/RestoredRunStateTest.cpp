#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "providers/SyncRateLimitProvider.h"
#include "services/BackupRestoreService.h"
#include "support/ZoneScope.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/sync/SyncRunOutcome.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Fault = FakeErpPagedList::Fault;

constexpr int kProdutos = 3;

// Synchronisation runs on this device's clock bring a database to where a backup is taken; the
// restore tells from the file alone whether the last of those runs completed, which the home
// screen's incomplete-run notice ("sync_parcial_pendente") then says.
class RestoredRunStateTest : public testing::Test {
protected:
    RestoredRunStateTest() { rig.signIn(); }
    // The restores leave the last file restored live and keep the ones they replaced.
    ~RestoredRunStateTest() override {
        for (const QString &kept : service.copiasAnteriores().all())
            service.copiasAnteriores().remove(kept);
        db().executeScript("DELETE FROM sync_control; DELETE FROM produtos_estoque; DELETE FROM produtos");
    }

    static Database &db() { return *DatabaseHelper::instance().database(); }
    // Products with no stock and nothing synchronised yet, their stock served by the fake.
    void freshProducts() {
        db().executeScript("DELETE FROM sync_control; DELETE FROM produtos_estoque; DELETE FROM produtos");
        db().transaction([&] {
            for (int i = 1; i <= kProdutos; ++i)
                db().execute(
                    "INSERT INTO produtos (descricao, codigo, data_criacao) VALUES (?, ?, '2024-01-01')",
                    {fakeerp::codigoProduto(i), fakeerp::codigoProduto(i)});
        });
        serveStock();
    }
    void serveStock() {
        estoque_ = &fakeerp::serveEstoque(rig.erp, FakeErpServer::generate(kProdutos, [](int i) {
                                              return fakeerp::estoque(i, kProdutos);
                                          }));
    }
    // A stock-only run: the download is full when it has no recent full one, else it asks only for
    // the changes since the last run.
    QString run() { return syncRunOutcome(rig, rateLimit, syncOnly(&SyncOperations::sincronizarEstoque)); }
    QString backup(const QString &name) {
        dialogs.answerSave(QDir(dir.path()).filePath(name));
        const QVariantMap result = service.salvarBackup(dialogs);
        EXPECT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        return QDir(dir.path()).filePath(name + ".db");
    }
    // Whether the restored database shows its last run as incomplete.
    bool restoredAsIncomplete(const QString &backup) {
        preferences.remove(SyncRateLimitProvider::parcialPendenteKey());
        const QVariantMap result = service.restaurarBackup(backup);
        EXPECT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        return preferences.getBool(SyncRateLimitProvider::parcialPendenteKey()).value_or(false);
    }

    ErpClientRig rig;
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    InMemoryPreferenceStore preferences;
    ManualClock restoreClock;
    BackupRestoreService service{DatabaseHelper::instance(), preferences, restoreClock};
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
    FakeErpPagedList *estoque_ = nullptr;
};

// A delta run inside the full download's window writes no step time of this device's, so only
// the run's own start shows that it came after the last completion; and a run's times are judged
// alike whatever time zone the runs and the restore happen in.
TEST_F(RestoredRunStateTest, ABackupTakenAfterARunThatStoppedEarlyRestoresAsIncompleteInAnyZone) {
    const char *zones[] = {"America/Sao_Paulo", "Asia/Tokyo"};
    for (const char *runZone : zones) {
        const ZoneScope runs(runZone);
        freshProducts();
        ASSERT_EQ(run(), "");
        const std::optional<QDateTime> fullDownload =
            DatabaseHelper::instance().getUltimaSincronizacao(SyncControlKeys::estoqueLastFullSync);
        ASSERT_TRUE(fullDownload);
        const QString completed = backup("completa");

        rig.clock.advanceSecs(3 * 3600);
        estoque_->failPage(1, Fault::httpStatus(500));
        ASSERT_EQ(run(), SyncService::mensagemNaoConcluida({"Estoque"}));
        ASSERT_EQ(DatabaseHelper::instance().getUltimaSincronizacao(SyncControlKeys::estoqueLastFullSync),
                  fullDownload)
            << "a delta run";
        const QString stopped = backup("parcial");

        for (const char *restoreZone : zones) {
            SCOPED_TRACE(std::string("runs in ") + runZone + ", restore in " + restoreZone);
            const ZoneScope restore(restoreZone);
            EXPECT_FALSE(restoredAsIncomplete(completed));
            EXPECT_TRUE(restoredAsIncomplete(stopped));
        }
        rig.clock.advanceSecs(24 * 3600);
    }
}

// The device's clock set back between runs (by the network's time, or by the seller): the run that
// then stops early starts before the last completion by the clock, and still shows as incomplete.
TEST_F(RestoredRunStateTest, ARunThatStoppedEarlyAfterTheClockWasSetBackRestoresAsIncomplete) {
    freshProducts();
    ASSERT_EQ(run(), "");
    rig.clock.advanceSecs(-2 * 3600);
    estoque_->failPage(1, Fault::httpStatus(500));
    ASSERT_EQ(run(), SyncService::mensagemNaoConcluida({"Estoque"}));
    EXPECT_TRUE(restoredAsIncomplete(backup("parcial")));
}

} // namespace
