/*
 * Tests how the stored server address is renewed from the runtime context that the platform
 * returns. The first two tests call static helpers directly: one picks the address out of the JSON
 * answer, the others turn it into a root address and a port. The fixture tests run the whole
 * refresh against a fake platform server and compare the config row in the database before and
 * after it. The last test hands the same refresh to a synchronisation run as a callback, so that
 * it is exercised from its caller's side too.
 */
#include "services/DrevantEndpointRefreshService.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "support/erp/ErpClientRig.h"
#include "support/pivra/FakePivraServer.h"

#include <gtest/gtest.h>

namespace {

const QString kCnpj = ErpClientRig::cnpjDigits();

TEST(DrevantEndpointRefreshAddressTest, FindsTheAddressWhereverTheContextPutsIt) {
    const struct {
        const char *answer;
        QString url;
    } cases[] = {
        {R"({"drevant": {"url": "https://erp.novo/api/v1/app/"}})", "https://erp.novo/api/v1/app/"},
        {R"({"erpContext": {"drevantHost": " erp.novo:9000 "}})", "erp.novo:9000"},
        {R"({"loginContext": {"drevant": {"url": "  ", "publicUrl": "http://a"}}, "drevant": {"url": "http://b"}})",
         "http://a"},
        {R"({"loginContext": "texto", "erpContext": {"drevant": {"host": 42}}})", "42"},
        {R"({"erpContext": {"drevant": {}}, "drevant": {"url": ""}})", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DrevantEndpointRefreshService::readDrevantUrl(JsonValues::parseObject(c.answer)), c.url)
            << c.answer;
}

TEST(DrevantEndpointRefreshAddressTest, RootAddressAndPort) {
    const struct {
        QString text;
        QString root;
        int port; // with an old port of 8080
    } cases[] = {
        {"erp.novo:9000", "http://erp.novo:9000", 9000},
        {" erp.novo ", "http://erp.novo", 80},
        {"https://erp.novo/api/v1/app/", "https://erp.novo", 443},
        {"http://erp.novo/api/v1/", "http://erp.novo", 80},
        {"https://erp.novo:8443/", "https://erp.novo:8443", 8443},
        {"   ", "", 8080},
    };
    for (const auto &c : cases) {
        const QString root = DrevantEndpointRefreshService::normalizeRootUrl(c.text);
        EXPECT_EQ(root, c.root) << c.text.toStdString();
        EXPECT_EQ(DrevantEndpointRefreshService::inferPort(root, 8080), c.port) << c.text.toStdString();
    }
    // A port that is not a number leaves the old one in force. In the next check there is neither
    // a port in the address nor an old one to keep, and 80 comes back.
    EXPECT_EQ(DrevantEndpointRefreshService::inferPort("http://erp:porta", 8080), 8080);
    EXPECT_EQ(DrevantEndpointRefreshService::inferPort("ftp://erp", std::nullopt), 80);
}

class DrevantEndpointRefreshServiceTest : public testing::Test {
public:
    // The config is loaded, changed in one field and saved whole, so the rest of what the rig
    // stored stays as it was. This has to precede refresh(), which reads its endpoints from the
    // same secure store.
    DrevantEndpointRefreshServiceTest() {
        rig.signIn();
        EndpointConfig config = EndpointConfigRepository(rig.secureStore).load();
        config.pivraApiBaseUrl = pivra.baseUrl();
        EndpointConfigRepository(rig.secureStore).save(config);
    }

    // A new service is built for each call, so no state of the service object carries over between
    // two refreshes in one test; what persists is in the database, the secure store and the rig.
    bool refresh() {
        return DrevantEndpointRefreshService(DatabaseHelper::instance(),
                                             EndpointConfigRepository(rig.secureStore), rig.auth, &rig.http,
                                             rig.clock)
            .refreshFromPivra();
    }
    // Reads the database anew and returns a copy, so a row taken before a refresh can be compared
    // with one taken after it. A config row must exist, since the result is dereferenced without a
    // check.
    ConfigPostgres row() { return *DatabaseHelper::instance().getConfigPostgres(); }
    // This is a reference to the fake server's own route, so a reply set on it is the one the next
    // refresh() receives.
    FakePivraServer::Route &context() { return pivra.runtimeContextRoute(kCnpj); }
    // Puts the address under erpContext.drevant.url, one of the places that readDrevantUrl
    // searches.
    static ScriptedReply answer(const QString &url) {
        return ScriptedReply::json(
            200, QJsonObject{{"erpContext", QJsonObject{{"drevant", QJsonObject{{"url", url}}}}}});
    }

    ErpClientRig rig;
    FakePivraServer pivra;
};

TEST_F(DrevantEndpointRefreshServiceTest, RewritesTheRowWithTheAddressThePlatformGives) {
    const ConfigPostgres before = row();
    // Without this step a last-update time left untouched could equal the clock's present time and
    // pass the check at the end. The creation time, by contrast, must survive the rewrite.
    rig.clock.advanceSecs(60);
    context().reply(answer("erp.novo:9000"));
    EXPECT_TRUE(refresh());

    const LoggedRequest request = pivra.requestsTo(FakePivraServer::runtimeContextPath(kCnpj)).first();
    EXPECT_EQ(request.rawQuery, "cnpj=" + kCnpj);
    EXPECT_EQ(request.header("Authorization"), "Bearer access-0");
    const ConfigPostgres after = row();
    EXPECT_EQ(after.host, "http://erp.novo:9000");
    EXPECT_EQ(after.port, 9000);
    EXPECT_EQ(after.cnpj, kCnpj);
    EXPECT_EQ(after.dataCriacao, before.dataCriacao);
    EXPECT_EQ(after.ultimaAtualizacao, rig.clock.now());
}

TEST_F(DrevantEndpointRefreshServiceTest, TheSameAddressIsCurrentWithoutAWrite) {
    rig.writeConfig("erp.novo", 9443, "12.345.678/0001-99");
    const ConfigPostgres before = row();
    context().reply(answer("http://erp.novo/api/v1/app"));
    EXPECT_TRUE(refresh());
    EXPECT_EQ(row().id, before.id);
    EXPECT_EQ(row().port, 9443);
}

TEST_F(DrevantEndpointRefreshServiceTest, AnythingElseIsFalseAndKeepsTheRow) {
    const struct {
        const char *name;
        std::function<void(DrevantEndpointRefreshServiceTest &)> setUp;
        bool asked; // whether the platform was asked at all
    } cases[] = {
        {"401", [](auto &t) { t.context().reply(FakePivraServer::errorReply(401, "Nao autorizado")); }, true},
        {"404", [](auto &t) { t.context().reply(FakePivraServer::errorReply(404, "Nao encontrado")); }, true},
        {"nao e JSON", [](auto &t) { t.context().reply(ScriptedReply::bytes(200, "<html/>", "text/html")); },
         true},
        {"conexao encerrada", [](auto &t) { t.context().reply(ScriptedReply::closeAbruptly()); }, true},
        {"sem endereco", [](auto &t) { t.context().reply(ScriptedReply::json(200, "{}")); }, true},
        {"sem token",
         [](auto &t) {
             // The platform would give a good address here, so the refusal must come from the
             // missing token. The token is removed from both the table and the API client.
             t.context().reply(answer("erp.novo"));
             DatabaseHelper::instance().database()->execute("DELETE FROM drevant_tokens");
             t.rig.api.setAccessToken(std::nullopt);
         },
         false},
        {"sem CNPJ",
         [](auto &t) {
             // Again the answer itself would be good; only the row written next, which has no
             // CNPJ, stands in the way.
             t.context().reply(answer("erp.novo"));
             t.rig.writeConfig("erp.antigo", 80, std::nullopt);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each starts by undoing the last: without a new sign-in,
        // the case with no CNPJ would also run without a token. The log is cleared after that, so
        // that only requests made from here on count for `asked`.
        rig.pointAtFake();
        rig.signIn();
        pivra.http().clearLog();
        c.setUp(*this);
        // Taken after setUp, because the case with no CNPJ writes the row itself.
        const ConfigPostgres before = row();
        EXPECT_FALSE(refresh());
        EXPECT_EQ(row().host, before.host);
        EXPECT_EQ(row().id, before.id);
        EXPECT_EQ(!pivra.requests().isEmpty(), c.asked);
    }
}

// The synchronisation run, finding the server gone from the stored address, asks the platform
// once and goes on at the new one.
TEST_F(DrevantEndpointRefreshServiceTest, TheRunGoesOnAtTheNewAddress) {
    rig.writeConfig(rig.erp.host(), 1, "12.345.678/0001-99"); // nothing listens on port 1
    // The host is already right and only the port is wrong, so the port in the row tells whether
    // the refresh took place. The path added here must not end up in the stored address.
    context().reply(answer(rig.erp.rootUrl() + "/api/v1/app"));
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    SyncService service(SyncService::Services{
        DatabaseHelper::instance(), rig.api, rig.auth, rateLimit, rig.clock, [this] { return refresh(); },
        [] { return PivraManagedAppUpdateDecision{}; }, SyncOperations{}});
    EXPECT_EQ(service.sincronizar({}, {}).mensagem, "Sincronização concluída");
    EXPECT_EQ(row().port, rig.erp.port());
    // The attempt on port 1 cannot reach the fake ERP, so the single health request is the one
    // made at the new address.
    EXPECT_EQ(rig.erp.http().requestsTo("/health").size(), 1);
}

} // namespace
