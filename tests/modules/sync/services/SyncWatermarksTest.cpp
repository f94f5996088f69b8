#include "modules/sync/services/SyncWatermarks.h"

#include "database/DatabaseHelper.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QDateTime kAgora(QDate(2024, 3, 12), QTime(10, 0), Qt::UTC);
const SyncWatermarks::Chaves kChaves{SyncControlKeys::produtosApiSince,
                                     SyncControlKeys::produtosLastFullSync};

class SyncWatermarksTest : public testing::Test {
protected:
    DatabaseHelper &db = DatabaseHelper::instance();
    ManualClock clock{kAgora.toLocalTime()};

    void limpar() { db.database()->execute(QStringLiteral("DELETE FROM sync_control")); }
    std::optional<QDateTime> since() { return db.getUltimaSincronizacao(kChaves.since); }
    std::optional<QDateTime> completo() { return db.getUltimaSincronizacao(kChaves.ultimoCompleto); }
};

TEST_F(SyncWatermarksTest, DeltaOnlyWithBothRowsAndARecentFullDownload) {
    const struct {
        const char *name;
        std::optional<QDateTime> since;
        std::optional<QDateTime> completo;
        bool delta;
    } cases[] = {
        {"sem linhas", std::nullopt, std::nullopt, false},
        {"so since", kAgora.addDays(-1), std::nullopt, false},
        {"so completo", std::nullopt, kAgora.addDays(-1), false},
        {"6 dias e 23 horas", kAgora.addDays(-1), kAgora.addDays(-7).addSecs(3600), true},
        {"7 dias", kAgora.addDays(-1), kAgora.addDays(-7), false},
    };
    for (const auto &c : cases) {
        limpar();
        if (c.since)
            db.registrarSincronizacaoEm(kChaves.since, *c.since);
        if (c.completo)
            db.registrarSincronizacaoEm(kChaves.ultimoCompleto, *c.completo);
        EXPECT_EQ(SyncWatermarks::usarDelta(db, kChaves.since, kChaves.ultimoCompleto, clock), c.delta)
            << c.name;
        EXPECT_EQ(SyncWatermarks::decidir(db, kChaves, 12h, clock).delta, c.delta) << c.name;
    }
}

TEST_F(SyncWatermarksTest, SinceIsUtcMinusTheOverlapWithMilliseconds) {
    const QDateTime dezHorasUtc(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(SyncWatermarks::sinceText(dezHorasUtc, 12h), "2024-03-04T22:00:00.000Z");
    EXPECT_EQ(SyncWatermarks::sinceText(dezHorasUtc, 2s), "2024-03-05T09:59:58.000Z");
    // The same instant held as local time.
    EXPECT_EQ(SyncWatermarks::sinceText(dezHorasUtc.toLocalTime(), 2s), "2024-03-05T09:59:58.000Z");

    db.registrarSincronizacaoEm(kChaves.since, dezHorasUtc);
    db.registrarSincronizacaoEm(kChaves.ultimoCompleto, kAgora.addDays(-6));
    EXPECT_EQ(SyncWatermarks::decidir(db, kChaves, 12h, clock).since, "2024-03-04T22:00:00.000Z");
}

TEST_F(SyncWatermarksTest, ClosingWritesFollowTheModeAndTheNewestChange) {
    const QDateTime antes = kAgora.addDays(-2);
    const QDateTime mudanca = kAgora.addSecs(-3600);
    const struct {
        const char *name;
        bool delta;
        std::optional<QDateTime> maisRecente;
        QDateTime sinceDepois;
        QDateTime completoDepois;
    } cases[] = {
        {"completo sem mudancas", false, std::nullopt, kAgora, kAgora},
        {"completo com mudanca", false, mudanca, mudanca, kAgora},
        {"delta sem mudancas", true, std::nullopt, antes, antes},
        {"delta com mudanca", true, mudanca, mudanca, antes},
    };
    for (const auto &c : cases) {
        limpar();
        db.registrarSincronizacaoEm(kChaves.since, antes);
        db.registrarSincronizacaoEm(kChaves.ultimoCompleto, antes);
        SyncWatermarks::registrar(db, kChaves, SyncWatermarks::Modo{.delta = c.delta}, c.maisRecente, clock);
        EXPECT_EQ(since(), c.sinceDepois) << c.name;
        EXPECT_EQ(completo(), c.completoDepois) << c.name;
    }
}

} // namespace
