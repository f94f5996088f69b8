/*
 * Checks how a sync chooses between a full download and a delta, which start time it asks for, and
 * what it records when it closes. The state is two rows of sync_control, one for the point the
 * next delta starts from and one for the last full download. The tests put those rows in place,
 * call SyncWatermarks with a clock set to a known time, and compare the decision or the rows read
 * back.
 */
#include "modules/sync/services/SyncWatermarks.h"

#include "database/DatabaseHelper.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QDateTime kAgora(QDate(2024, 3, 12), QTime(10, 0), Qt::UTC);
const SyncWatermarks::Chaves kChaves{SyncControlKeys::produtosApiSince,
                                     SyncControlKeys::produtosLastFullSync};

class SyncWatermarksTest : public testing::Test {
protected:
    DatabaseHelper &db = DatabaseHelper::instance();
    // Held as local time while the expected values are UTC; the comparisons still work because
    // QDateTime compares instants.
    ManualClock clock{kAgora.toLocalTime()};

    // The tables of cases run inside one test, so a row left by an earlier case would otherwise
    // count in the next.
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
    // The limit is exclusive: at 10:00 on 12 March a full download from 11:00 on 5 March still
    // allows a delta, while one from 10:00 that day is exactly 7 days old and does not.
    for (const auto &c : cases) {
        limpar();
        if (c.since)
            db.registrarSincronizacaoEm(kChaves.since, *c.since);
        if (c.completo)
            db.registrarSincronizacaoEm(kChaves.ultimoCompleto, *c.completo);
        EXPECT_EQ(SyncWatermarks::usarDelta(db, kChaves.since, kChaves.ultimoCompleto, clock), c.delta)
            << c.name;
        // The 12 hour overlap moves only the start time, so both calls must agree on the mode.
        EXPECT_EQ(SyncWatermarks::decidir(db, kChaves, 12h, clock).delta, c.delta) << c.name;
    }
}

TEST_F(SyncWatermarksTest, SinceIsUtcMinusTheOverlapWithMilliseconds) {
    const QDateTime dezHorasUtc(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    // 10:00 on 5 March less 12 hours is 22:00 on the day before.
    EXPECT_EQ(SyncWatermarks::sinceText(dezHorasUtc, 12h), "2024-03-04T22:00:00.000Z");
    EXPECT_EQ(SyncWatermarks::sinceText(dezHorasUtc, 2s), "2024-03-05T09:59:58.000Z");
    // The same instant held as local time.
    EXPECT_EQ(SyncWatermarks::sinceText(dezHorasUtc.toLocalTime(), 2s), "2024-03-05T09:59:58.000Z");

    db.registrarSincronizacaoEm(kChaves.since, dezHorasUtc);
    // Six days is recent enough for a delta, so decidir has to build its start time from the
    // stored row.
    db.registrarSincronizacaoEm(kChaves.ultimoCompleto, kAgora.addDays(-6));
    EXPECT_EQ(SyncWatermarks::decidir(db, kChaves, 12h, clock).since, "2024-03-04T22:00:00.000Z");
}

TEST_F(SyncWatermarksTest, ClosingWritesFollowTheModeAndTheNewestChange) {
    // Differs from both kAgora and mudanca, so a row left alone can be told from one written.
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
        // A full download moves both rows: since to the newest change, or to the clock's time if
        // there was none, and the other to the clock's time. A delta moves only since, and only
        // when it saw a change; with mudanca at 09:00 that row becomes 09:00, not 10:00.
        SyncWatermarks::registrar(db, kChaves, SyncWatermarks::Modo{.delta = c.delta}, c.maisRecente, clock);
        EXPECT_EQ(since(), c.sinceDepois) << c.name;
        EXPECT_EQ(completo(), c.completoDepois) << c.name;
    }
}

// The rows a download wrote and failed to write, as its closing writes see them: never past a
// failure a later attempt can get over, and not at all past one that carries no change time.
TEST_F(SyncWatermarksTest, AFailedRowHoldsTheClosingWritesBackToIt) {
    const QDateTime antes = kAgora.addDays(-2);
    const QDateTime velha = kAgora.addSecs(-7200);
    const QDateTime nova = kAgora.addSecs(-3600);
    // A full disk may have room at the next attempt, so this failure holds the rows back. The
    // repeated key below would be refused again and doesn't.
    const DatabaseError discoCheio(QStringLiteral("database or disk is full"), SQLITE_FULL);
    const DatabaseError chaveRepetida(QStringLiteral("UNIQUE constraint failed"), SQLITE_CONSTRAINT_UNIQUE);
    const struct {
        const char *name;
        bool delta;
        std::optional<QDateTime> falhaEm; // the failed row's change time
        // A reference to one of the two errors above, which outlive the table.
        const DatabaseError &erro;
        QDateTime sinceDepois;
        QDateTime completoDepois;
        // True for a refused row too: it tells whether something is left to try again, not whether
        // each row was stored.
        bool todasGravadas;
    } cases[] = {
        {"delta, falha datada", true, velha, discoCheio, velha, antes, false},
        {"delta, falha sem data", true, std::nullopt, discoCheio, antes, antes, false},
        {"completo, falha sem data", false, std::nullopt, discoCheio, antes, antes, false},
        {"delta, recusa sem data", true, std::nullopt, chaveRepetida, nova, antes, true},
        {"completo, recusa datada", false, velha, chaveRepetida, nova, kAgora, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        limpar();
        db.registrarSincronizacaoEm(kChaves.since, antes);
        db.registrarSincronizacaoEm(kChaves.ultimoCompleto, antes);
        SyncWatermarks::MaisRecente linhas;
        // Written at 09:00, before the failure, so without the hold since would move to 09:00 and
        // the failed row from 08:00 would fall behind it.
        linhas.escrito(nova);
        // The error is noted and still reaches the caller.
        EXPECT_THROW(linhas.gravar(c.falhaEm, [&] { throw c.erro; }), DatabaseError);
        // A later success without a change time must neither clear the failure nor alter the
        // newest change.
        linhas.escrito(std::nullopt);
        // The dated failure stops since at 08:00. An undated one leaves both rows at antes, even
        // after a full download, as nothing tells how far back the failed row lies.
        SyncWatermarks::registrar(db, kChaves, SyncWatermarks::Modo{.delta = c.delta}, linhas, clock);
        EXPECT_EQ(since(), c.sinceDepois);
        EXPECT_EQ(completo(), c.completoDepois);
        EXPECT_EQ(linhas.todasGravadas(), c.todasGravadas);
    }
}

} // namespace
