/*
 * Checks how sync_control rows record when each kind of synchronisation last ran, and how those
 * times decide whether another may start. Most tests go through the DatabaseHelper singleton, then
 * read the row with plain SQL to check the exact stored text, or plant text themselves to test
 * only the reading side. Time comes from a ManualClock, so elapsed days are exact. The later tests
 * break the storage with a blocking trigger, a dropped table and a closed connection, to separate
 * the calls that absorb a failure from the reset, which can throw.
 */
#include "database/modules/DatabaseSyncControl.h"
#include "database/DatabaseHelper.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// 10:00 in São Paulo (UTC-3, the tests' time zone) is 13:00 UTC.
const QDateTime kAgora(QDate(2025, 3, 5), QTime(10, 0));

class DatabaseSyncControlTest : public testing::Test {
protected:
    void SetUp() override {
        // The helper outlives each test, so rows left by an earlier one must go first. The handle
        // is taken after the reset, so it is the one the helper holds from then on.
        helper().resetLocalDatabase();
        db = helper().database();
    }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // A missing row gives an empty map, so the comparison on a column fails as an ordinary
    // expectation instead of dereferencing an empty optional.
    QVariantMap linha(const QString &tipo) {
        return db->queryFirst("SELECT * FROM sync_control WHERE tipo_sync = ?", {tipo})
            .value_or(QVariantMap());
    }

    // Bypasses the recording calls so that a test can choose the exact text, including text that
    // is not a date.
    void gravarTexto(const QString &tipo, const QString &texto) {
        db->execute(
            "INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) "
            "VALUES (?, ?, ?, ?)",
            {tipo, texto, texto, texto});
    }

    std::shared_ptr<Database> db;
    ManualClock clock{kAgora};
};

TEST_F(DatabaseSyncControlTest, RecordingAgainMovesTheTimeButKeepsTheFirst) {
    helper().registrarSincronizacao("cidades", clock);
    clock.advanceSecs(3600);
    helper().registrarSincronizacao("cidades", clock);

    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sync_control WHERE tipo_sync = 'cidades'"), 1LL);
    const QVariantMap row = linha("cidades");
    // Clock recordings are stored as local time without an offset suffix, unlike the instants
    // given explicitly, which end in Z.
    EXPECT_EQ(row.value("data_criacao"), "2025-03-05T10:00:00.000");
    EXPECT_EQ(row.value("ultima_sincronizacao"), "2025-03-05T11:00:00.000");
    EXPECT_EQ(row.value("data_atualizacao"), "2025-03-05T11:00:00.000");
    EXPECT_EQ(helper().getUltimaSincronizacao("cidades"), clock.now());
}

TEST_F(DatabaseSyncControlTest, GivenInstantIsStoredInUtc) {
    helper().registrarSincronizacaoEm("produtos_api_since", kAgora);
    EXPECT_EQ(linha("produtos_api_since").value("ultima_sincronizacao"), "2025-03-05T13:00:00.000Z");
    const std::optional<QDateTime> lido = helper().getUltimaSincronizacao("produtos_api_since");
    ASSERT_TRUE(lido);
    // QDateTime equality compares instants, so a value read back as 13:00 UTC equals 10:00 local.
    EXPECT_EQ(*lido, kAgora) << "the same instant";

    helper().registrarSincronizacaoEm("produtos_api_since", QDateTime());
    EXPECT_EQ(linha("produtos_api_since").value("ultima_sincronizacao"), "2025-03-05T13:00:00.000Z")
        << "an invalid instant records nothing";
}

TEST_F(DatabaseSyncControlTest, MaySynchroniseOnceTheWholeDaysHavePassed) {
    helper().registrarSincronizacao("tipos_telefone", clock);
    helper().registrarSincronizacaoEm("estoque_last_full_sync", kAgora);
    struct Case {
        const char *key;
        qint64 secsLater;
        int dias;
        bool expected;
    };
    const qint64 h = 3600, d = 24 * h;
    // Elapsed time is cut to whole days towards zero and compared with dias: 6 days 23 hours
    // counts as 6, below 7, while 12 hours in the future counts as 0 and still meets a limit of 0.
    // Two days in the future gives -2, which fails even that limit. A key with no row is allowed
    // at once.
    const Case cases[] = {
        {"nunca_registrada", 0, 7, true},
        {"tipos_telefone", 6 * d + 23 * h, 7, false},
        {"tipos_telefone", 7 * d, 7, true},
        {"tipos_telefone", 0, 0, true},
        {"tipos_telefone", -12 * h, 0, true}, // less than a day ahead is 0 whole days
        {"tipos_telefone", -12 * h, 1, false},
        {"tipos_telefone", -2 * d, 0, false},
        {"estoque_last_full_sync", 6 * d + 23 * h, 7, false}, // a UTC time measures as the same instant
        {"estoque_last_full_sync", 7 * d, 7, true},
    };
    for (const Case &c : cases) {
        const ManualClock depois(kAgora.addSecs(c.secsLater));
        EXPECT_EQ(helper().podeSincronizar(c.key, c.dias, depois), c.expected)
            << c.key << " after " << c.secsLater << " s, " << c.dias << " days";
    }
}

TEST_F(DatabaseSyncControlTest, LastSynchronisationPrefersTheCompleteRunThenTheNewestInstant) {
    EXPECT_FALSE(helper().getUltimaSincronizacaoGeral()) << "empty table";

    // The UTC text sorts after the local one but denotes an earlier instant (12:00Z is 09:00 local).
    gravarTexto("cidades", "2025-03-05T10:00:00.000");
    gravarTexto("produtos_api_since", "2025-03-05T12:00:00.000Z");
    // As text, "ontem" sorts after the digits, so picking the largest string would choose it. The
    // expected result shows that unparseable rows are skipped.
    gravarTexto("estranha", "ontem");
    EXPECT_EQ(helper().getUltimaSincronizacaoGeral(), kAgora);
    // A run that started and did not complete brought nothing the seller can count on.
    gravarTexto(SyncControlKeys::sincronizacaoIniciada, "2025-03-06T10:00:00.000");
    EXPECT_EQ(helper().getUltimaSincronizacaoGeral(), kAgora);

    // Four days older than the cidades row, yet it wins: a complete run takes precedence over
    // recency.
    gravarTexto("sincronizacao_completa", "2025-03-01T08:00:00.000");
    EXPECT_EQ(helper().getUltimaSincronizacaoGeral(), QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
}

TEST_F(DatabaseSyncControlTest, ResetForgetsOnlyTheCities) {
    helper().registrarSincronizacao("cidades", clock);
    helper().registrarSincronizacao("tipos_endereco", clock);
    helper().resetarSincronizacao();
    EXPECT_FALSE(helper().getUltimaSincronizacao("cidades"));
    // No time has passed on the clock, so the 15-day wait is lifted only because the row is gone.
    EXPECT_TRUE(helper().podeSincronizar("cidades", 15, clock));
    EXPECT_TRUE(helper().getUltimaSincronizacao("tipos_endereco"));
    EXPECT_NO_THROW(helper().resetarSincronizacao()) << "nothing left to forget is a success";
}

TEST_F(DatabaseSyncControlTest, FailedResetReachesTheCaller) {
    helper().registrarSincronizacao("cidades", clock);
    // SQLite fires this trigger once per deleted row, so the cidades row recorded above is needed
    // for the reset to fail.
    db->execute(
        "CREATE TRIGGER bloqueia BEFORE DELETE ON sync_control BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    EXPECT_THROW(helper().resetarSincronizacao(), DatabaseError);
    EXPECT_TRUE(helper().getUltimaSincronizacao("cidades"));
}

TEST_F(DatabaseSyncControlTest, MissingTableReadsEmptyAndIsCreatedByTheNextRecording) {
    helper().registrarSincronizacao("cidades", clock);
    db->execute("DROP TABLE sync_control");

    EXPECT_FALSE(helper().getUltimaSincronizacao("cidades"));
    EXPECT_TRUE(helper().podeSincronizar("cidades", 15, clock));
    EXPECT_FALSE(helper().getUltimaSincronizacaoGeral());
    EXPECT_NO_THROW(helper().resetarSincronizacao());
    // Without the table this recording is dropped silently, neither throwing nor creating it.
    helper().registrarSincronizacaoEm("clientes_api_since", kAgora);
    EXPECT_FALSE(db->tableExists("sync_control")) << "only the local-time recording creates the table";

    helper().registrarSincronizacao("cidades", clock);
    // Recreating the table must bring its index back too, since DROP TABLE removed both.
    EXPECT_TRUE(db->indexExists("idx_sync_control_tipo"));
    EXPECT_EQ(helper().getUltimaSincronizacao("cidades"), kAgora);
}

TEST(DatabaseSyncControlClosedTest, OnlyTheResetThrowsOnceTheConnectionIsGone) {
    // Uses its own database file, so closing the connection does not disturb the helper's.
    // Declared before the connection, the directory is destroyed after it.
    QTemporaryDir dir;
    const std::shared_ptr<Database> closed = Database::open(dir.filePath("fechado.db"));
    closed->close();
    const ManualClock clock(kAgora);
    EXPECT_NO_THROW(DatabaseSyncControl::registrarSincronizacao(*closed, "cidades", clock));
    EXPECT_NO_THROW(DatabaseSyncControl::registrarSincronizacaoEm(*closed, "cidades", kAgora));
    EXPECT_FALSE(DatabaseSyncControl::getUltimaSincronizacao(*closed, "cidades"));
    // A history that cannot be read counts as never synchronised, so the answer is yes.
    EXPECT_TRUE(DatabaseSyncControl::podeSincronizar(*closed, "cidades", 7, clock));
    EXPECT_FALSE(DatabaseSyncControl::getUltimaSincronizacaoGeral(*closed));
    EXPECT_THROW(DatabaseSyncControl::resetarSincronizacao(*closed), DatabaseError);
}

} // namespace
