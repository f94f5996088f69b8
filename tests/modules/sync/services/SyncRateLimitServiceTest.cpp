/*
 * Checks the service that plans a sync rerun after a rate limit. A plan lives in two places, a
 * pair of preference keys and a pending rerun in the service, and the tests check that running,
 * cancelling, replacing or outliving a plan leaves them as expected. The planned time comes from a
 * manual clock, while the rerun itself fires in real time through the Qt event loop, so the tests
 * have to wait for it.
 */
#include "modules/sync/services/SyncRateLimitService.h"

#include "platform/InMemoryPreferenceStore.h"
#include "shared/errors/RateLimitException.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

class SyncRateLimitServiceTest : public testing::Test {
protected:
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    // Declared after the store and the clock it is built on, so it is destroyed before them. The
    // 30ms delay keeps the real waits short.
    SyncRateLimitService service{preferences, clock, 30ms};
    int reruns = 0;

    std::function<void()> rerun() {
        return [this] { ++reruns; };
    }
    bool keysPresent() const {
        return preferences.contains(SyncRateLimitService::retryAfterKey()) ||
               preferences.contains(SyncRateLimitService::isWaitingKey());
    }
};

TEST_F(SyncRateLimitServiceTest, PlansOneRerunAndRunsItOnceItsTimeComes) {
    service.scheduleAutoRetry(rerun());
    EXPECT_EQ(preferences.getInt(SyncRateLimitService::retryAfterKey()),
              clock.now().addMSecs(30).toMSecsSinceEpoch());
    EXPECT_EQ(preferences.getBool(SyncRateLimitService::isWaitingKey()), true);
    EXPECT_TRUE(service.hasScheduledRetry());
    EXPECT_EQ(service.getTimeUntilRetry(), 30ms);

    // Waiting here processes events, without which the rerun could not fire. The long limit only
    // matters on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reruns == 1; }, 60000));
    EXPECT_FALSE(keysPresent());
    // More than twice the delay, so a second rerun would show up.
    QTest::qWait(80);
    EXPECT_EQ(reruns, 1);
}

TEST_F(SyncRateLimitServiceTest, CancellingFromAnyThreadDropsThePlanAndItsKeys) {
    service.scheduleAutoRetry(rerun());
    std::thread([&] { service.cancelScheduledRetry(); }).join();
    EXPECT_FALSE(keysPresent());
    EXPECT_FALSE(service.hasPendingRerun());
    QTest::qWait(100);
    EXPECT_EQ(reruns, 0);
}

TEST_F(SyncRateLimitServiceTest, ANewPlanReplacesTheOldOneAndRunsOnTheServiceThread) {
    int first = 0;
    service.scheduleAutoRetry([&] { ++first; });
    QThread *ranOn = nullptr;
    // The planning thread has ended before the rerun is due, so the callback must run on the
    // service's own thread.
    std::thread([&] { service.scheduleAutoRetry([&] { ranOn = QThread::currentThread(); }); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranOn != nullptr; }, 60000));
    EXPECT_EQ(ranOn, service.thread());
    EXPECT_EQ(first, 0);
}

TEST_F(SyncRateLimitServiceTest, HandleRateLimitPlansThenAlwaysThrows) {
    try {
        service.handleRateLimit(rerun());
        ADD_FAILURE() << "sem exceção";
    } catch (const RateLimitException &e) {
        EXPECT_EQ(e.mensagem(),
                  "Muitas requisições. A sincronização será retomada automaticamente em 15 minutos.");
        // The 900 seconds are the 15 minutes of the message, not the fixture's 30ms.
        EXPECT_EQ(e.retryAfter(), clock.now().addSecs(900));
    }
    EXPECT_TRUE(service.hasPendingRerun());
}

TEST_F(SyncRateLimitServiceTest, QueriesReadTheKeysAndForgetAPassedPlan) {
    const qint64 planned = clock.now().addSecs(60).toMSecsSinceEpoch();
    preferences.setInt(SyncRateLimitService::retryAfterKey(), planned);
    EXPECT_FALSE(service.hasScheduledRetry()) << "sem a chave de espera";
    EXPECT_EQ(service.getTimeUntilRetry(), 60s);

    preferences.setBool(SyncRateLimitService::isWaitingKey(), true);
    EXPECT_TRUE(service.hasScheduledRetry());
    // One second past the plan: the queries then report nothing and also remove both keys.
    clock.advanceSecs(61);
    EXPECT_EQ(service.getTimeUntilRetry(), std::nullopt);
    EXPECT_FALSE(service.hasScheduledRetry());
    EXPECT_FALSE(keysPresent());
}

TEST_F(SyncRateLimitServiceTest, PreferenceFailuresNeverReachTheCaller) {
    preferences.setFailWrites(true);
    EXPECT_NO_THROW(service.scheduleAutoRetry(rerun()));
    EXPECT_NO_THROW(service.cancelScheduledRetry());
}

} // namespace
