/*
 * Exercises the countdown to a planned sync retry and the flag that remembers an unfinished run.
 * The service holds the plan, the provider shows it, and both work on the same preference store,
 * which lets a test plant a plan as if left by an earlier start. The time left comes from a manual
 * clock, while the ticks come from a real timer, so a test moves the clock and then lets the event
 * loop run until a tick notices.
 */
#include "providers/SyncRateLimitProvider.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class SyncRateLimitProviderTest : public testing::Test {
protected:
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    // Ten minutes is the wait given to a newly planned retry, shown as "10m 0s" below.
    SyncRateLimitService service{preferences, clock, 10min};
    // A tick of 5 ms keeps the waits for the countdown short.
    SyncRateLimitProvider provider{service, preferences, 5ms};

    // Leaves the two entries of a waiting plan in the store: the due time in milliseconds since
    // the epoch and the waiting mark. No rerun function is registered with the service.
    void planAhead(std::chrono::milliseconds ahead) {
        preferences.setInt(SyncRateLimitService::retryAfterKey(),
                           clock.now().toMSecsSinceEpoch() + ahead.count());
        preferences.setBool(SyncRateLimitService::isWaitingKey(), true);
    }
};

TEST_F(SyncRateLimitProviderTest, FormatsTheTimeLeft) {
    // Parts of a second are cut off, not rounded: 899,900 ms is 899 whole seconds, 14 * 60 + 59.
    // Minutes are left out below 60 s, and no time gives an empty text.
    const struct {
        std::optional<std::chrono::milliseconds> left;
        QString text;
    } cases[] = {{899s, "14m 59s"}, {899'900ms, "14m 59s"}, {845s, "14m 5s"},
                 {60s, "1m 0s"},    {59s, "59s"},           {std::nullopt, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(SyncRateLimitProvider::formatTimeUntilRetry(c.left), c.text);
}

TEST_F(SyncRateLimitProviderTest, APlanFoundAtStartUpIsCountedDownButNotRerun) {
    planAhead(5min);
    provider.initialize();
    EXPECT_TRUE(provider.isWaitingForRetry());
    EXPECT_EQ(provider.formattedTimeUntilRetry(), "5m 0s");
    // A function to rerun cannot be stored in preferences, so a plan from an earlier start has a
    // countdown but nothing to run.
    EXPECT_FALSE(service.hasPendingRerun());

    clock.advanceSecs(60);
    EXPECT_TRUE(QTest::qWaitFor([&] { return provider.formattedTimeUntilRetry() == "4m 0s"; }, 60000));
    // A tick that finds less than one whole second left ends the countdown.
    clock.advanceMs(4 * 60'000 - 800);
    // The clock moved 239,200 of the remaining 240,000 ms, so 800 ms are left, which is zero whole
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !provider.isWaitingForRetry(); }, 60000));
    EXPECT_EQ(provider.timeUntilRetry(), std::nullopt);
    EXPECT_EQ(provider.formattedTimeUntilRetry(), "");
}

// A due time by itself is not a plan, even if it lies in the future; the waiting mark must be
// there too.
TEST_F(SyncRateLimitProviderTest, NoCountdownWithoutTheWaitingKey) {
    preferences.setInt(SyncRateLimitService::retryAfterKey(), clock.now().addSecs(300).toMSecsSinceEpoch());
    provider.initialize();
    EXPECT_FALSE(provider.isWaitingForRetry());
}

TEST_F(SyncRateLimitProviderTest, CancelRetryDropsThePlanAndStopsTheCountdown) {
    service.scheduleAutoRetry([] {});
    // Called after the plan exists, since the countdown takes its time from it. The clock stands
    // still, so the full ten minutes show.
    provider.setWaitingForRetry();
    EXPECT_TRUE(provider.isWaitingForRetry());
    EXPECT_EQ(provider.formattedTimeUntilRetry(), "10m 0s");
    provider.cancelRetry();
    EXPECT_FALSE(provider.isWaitingForRetry());
    EXPECT_FALSE(service.hasPendingRerun());
    EXPECT_FALSE(preferences.contains(SyncRateLimitService::retryAfterKey()));
}

TEST_F(SyncRateLimitProviderTest, RemembersWhetherTheLastRunFinished) {
    int changes = 0;
    QObject::connect(&provider, &SyncRateLimitProvider::changed, [&] { ++changes; });
    provider.marcarSincronizacaoParcial();
    EXPECT_TRUE(provider.sincronizacaoParcialPendente());
    EXPECT_EQ(preferences.getBool(SyncRateLimitProvider::parcialPendenteKey()), true);
    EXPECT_EQ(changes, 1);

    // A second provider on the same store stands for a restart of the program.
    SyncRateLimitProvider restarted{service, preferences, 5ms};
    restarted.initialize();
    EXPECT_TRUE(restarted.sincronizacaoParcialPendente());

    // A store that cannot write leaves the flag as it was.
    preferences.setFailWrites(true);
    // The flag in memory follows the stored one: as the write fails, the run still counts as
    // unfinished.
    provider.marcarSincronizacaoCompleta();
    EXPECT_TRUE(provider.sincronizacaoParcialPendente());
    preferences.setFailWrites(false);
    provider.marcarSincronizacaoCompleta();
    EXPECT_FALSE(provider.sincronizacaoParcialPendente());
}

// The provider listens to the app state and cancels the plan when the user goes away.
TEST_F(SyncRateLimitProviderTest, LoggingOutCancelsThePlannedRerun) {
    AppStateProvider appState{preferences, DatabaseHelper::instance(), clock};
    provider.cancelarAoSair(appState);
    appState.setUsuarioLogado(Usuario{
        .nome = "Ana", .usuario = "ana", .senhaHash = "x", .dataCriacao = clock.now(), .ativo = true});
    // Planned after the login, so it is the logout that has to remove it.
    service.scheduleAutoRetry([] {});
    provider.setWaitingForRetry();

    appState.setUsuarioLogado(std::nullopt);
    EXPECT_FALSE(service.hasPendingRerun());
    EXPECT_FALSE(provider.isWaitingForRetry());
}

} // namespace
