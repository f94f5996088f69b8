/*
 * Runs the update check against a fake HTTP server and pins both sides of the exchange: the
 * request sent and the decision or error text the caller gets. The server's address reaches the
 * service through a repository over an in-memory store, so a test changes the configuration by
 * writing to that store. The app version is static state, set before each test and cleared after
 * it.
 */
#include "services/PivraManagedAppUpdateService.h"
#include "core/network/ApiException.h"
#include "platform/InMemorySecureStore.h"
#include "support/pivra/FakePivraServer.h"
#include "utils/AppVersion.h"

#include <gtest/gtest.h>

namespace {

class PivraManagedAppUpdateServiceTest : public testing::Test {
protected:
    void SetUp() override {
        AppVersion::set(QString("2.3.1"), QString("17"));
        // The extra slash makes the base URL end in one; the path expected in the first test still
        // starts with a single "/api".
        repository.save(EndpointConfig{.pivraApiBaseUrl = pivra.baseUrl() + "/"});
    }
    void TearDown() override { AppVersion::set(std::nullopt, std::nullopt); }

    QString failureText() {
        try {
            service.check();
        } catch (const ApiException &e) {
            return e.message();
        }
        // Reached only when the check succeeds, so a missing failure shows up as a text mismatch.
        // Exceptions of other types pass through and fail the test.
        return "no ApiException";
    }

    FakePivraServer pivra;
    InMemorySecureStore store;
    // Members are built in declaration order, so the store must precede the repository, and the
    // repository the service.
    EndpointConfigRepository repository{store};
    PivraManagedAppUpdateService service{repository};
};

TEST_F(PivraManagedAppUpdateServiceTest, AsksForThisVersionWithoutToken) {
    pivra.updatesRoute().reply(ScriptedReply::json(
        200, FakePivraServer::updateAnswer(true, false, "2.4.0", "https://x/tarnelo.msi")));

    const PivraManagedAppUpdateDecision decision = service.check();

    EXPECT_TRUE(decision.shouldNotify());
    ASSERT_TRUE(decision.latest);
    EXPECT_EQ(decision.latest->version, "2.4.0");
    const QList<LoggedRequest> log = pivra.requests();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/api/corvenneengine-updates/mobile-apps/effective");
    EXPECT_EQ(log[0].query, (UrlEncoding::QueryItems{{"productCode", "Olvarix"},
                                                     {"platform", "windows"},
                                                     {"version", "2.3.1"},
                                                     {"buildNumber", "17"},
                                                     {"channel", "stable"}}));
    EXPECT_FALSE(log[0].header("Authorization"));
}

TEST_F(PivraManagedAppUpdateServiceTest, UnknownVersionIsSentAsZeros) {
    // Undoes the 2.3.1 and 17 from SetUp.
    AppVersion::set(std::nullopt, std::nullopt);
    service.check();
    EXPECT_EQ(pivra.requests().first().queryValue("version"), QString("0.0.0"));
    EXPECT_EQ(pivra.requests().first().queryValue("buildNumber"), QString("0"));
}

TEST_F(PivraManagedAppUpdateServiceTest, FailuresReachTheCallerAsTheirTexts) {
    const struct {
        const char *what;
        ScriptedReply reply;
        QString text;
    } cases[] = {
        {"server error", ScriptedReply::json(500, "{}"), "A API recusou a requisicao. Codigo HTTP: 500."},
        {"list body", ScriptedReply::json(200, "[]"), "Resposta da API em formato invalido."},
    };
    for (const auto &c : cases) {
        pivra.updatesRoute().then(c.reply);
        EXPECT_EQ(failureText(), c.text) << c.what;
    }

    // Written straight to the store, bypassing save(): a lone slash counts as no address, and the
    // check fails before sending anything.
    store.write(EndpointConfigRepository::keyPivraApiBaseUrl(), "/");
    // Drops the loop's requests, which would otherwise make the emptiness check below fail.
    pivra.http().clearLog();
    EXPECT_EQ(failureText(), "Configure a API do Pivra.");
    EXPECT_TRUE(pivra.requests().isEmpty());
}

} // namespace
