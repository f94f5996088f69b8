/*
 * Drives login, second-factor verification and company group selection against a fake Pivra
 * server, then compares the session, the error text and the logged HTTP requests with what is
 * expected. A test scripts its replies first, calls the service next and reads the request log
 * last, because the log also keeps earlier calls of the same test until clearLog. The fixture's
 * login helpers turn a JSON literal into a session or a failure text. Group selection starts from
 * a ready-made staff session instead of a login.
 */
#include "modules/auth/services/PivraAuthService.h"
#include "core/config/AppConfig.h"
#include "core/network/ApiException.h"
#include "platform/InMemorySecureStore.h"
#include "platform/ScriptedHttpClient.h"
#include "support/AuthTestPrinters.h"
#include "support/pivra/FakePivraServer.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A literal that does not parse to an object fails the test here but still returns an empty
// object, because the fatal ASSERT macros cannot be used in a function that returns a value.
QJsonObject obj(const char *json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    EXPECT_TRUE(doc.isObject()) << json;
    return doc.object();
}

// Turns a call's outcome into text that EXPECT_EQ can compare. A call that succeeds yields the
// marker text, which matches no expected message, so a missing failure shows up as a mismatch.
// Other exception types pass through and fail the test in gtest.
template <typename Call> QString failureText(Call call) {
    try {
        call();
    } catch (const ApiException &e) {
        return e.message();
    }
    return "no ApiException";
}

class PivraAuthServiceTest : public testing::Test {
protected:
    // The service member already exists when this runs, so it has to read the address from the
    // repository at call time and not in its constructor.
    void SetUp() override { repository.save(EndpointConfig{.pivraApiBaseUrl = pivra.baseUrl()}); }

    // Queues one reply and consumes it with one login. The blanks around both credentials are
    // deliberate: the logged request must show the email trimmed and the password unchanged.
    PivraLoginResult loginWith(const QJsonObject &answer) {
        pivra.loginRoute().then(ScriptedReply::json(200, answer));
        return service.login("  ana@empresa.com ", " s3nha ");
    }
    PivraSession sessionFrom(const char *json) {
        const PivraLoginResult result = loginWith(obj(json));
        // When a challenge came back instead of a session, this records the failure and value_or
        // supplies an empty session, so the caller's comparisons fail without reading an empty
        // optional.
        EXPECT_TRUE(result.session);
        return result.session.value_or(PivraSession{});
    }
    QString loginFailure(const char *json) {
        pivra.loginRoute().then(ScriptedReply::json(200, obj(json)));
        return failureText([&] { service.login("ana@empresa.com", "x"); });
    }

    // Members are built in this order and destroyed in reverse. The repository needs the store and
    // the service needs the repository, so each must stay below the one it uses.
    FakePivraServer pivra;
    InMemorySecureStore store;
    EndpointConfigRepository repository{store};
    PivraAuthService service{repository};
};

// Holds values that need cleaning as well as plain ones: the blank permission is dropped, the text
// "321" becomes the number 321, and 12.9 is cut to 12.
const char *kFullAnswer = R"({
    "accessToken":"tok","refreshToken":"ref",
    "user":{"id":"u1","name":"Ana Souza","email":"ana@empresa.com"},
    "tenant":{"id":"t1","name":"Empresa"},
    "permissions":["pedidos"," "],
    "erpContext":{"principalCnpj":"12.345.678/0001-90","operationalAccessAllowed":true,
        "businessGroupId":"10","businessGroupName":"Grupo Dez",
        "authorizedStores":[{"id":"s1","name":"Centro","code":"1","document":"12345678000190"}],
        "drevant":{"url":"https://erp.empresa.com:8443"},
        "user":{"idPessoa":"321","idUsuarioHadrel":12.9}}})";

TEST_F(PivraAuthServiceTest, WrappedAndUnwrappedAnswersGiveTheSameSession) {
    const PivraSession plain = sessionFrom(kFullAnswer);
    // Puts the same answer under a "data" key. The temporary byte array behind constData lives
    // until the end of this statement, long enough for the call to parse it.
    const PivraSession wrapped =
        sessionFrom(QJsonDocument(QJsonObject{{"data", obj(kFullAnswer)}}).toJson().constData());
    EXPECT_EQ(plain, wrapped);

    EXPECT_EQ(plain.accessToken, "tok");
    EXPECT_EQ(plain.refreshToken, "ref");
    EXPECT_EQ(plain.userId, "u1");
    EXPECT_EQ(plain.userName, "Ana Souza");
    EXPECT_EQ(plain.email, "ana@empresa.com");
    EXPECT_EQ(plain.tenantId, "t1");
    EXPECT_EQ(plain.tenantName, "Empresa");
    EXPECT_EQ(plain.permissions, QStringList{"pedidos"});
    EXPECT_EQ(plain.cnpj, "12.345.678/0001-90");
    EXPECT_TRUE(plain.operationalAccessAllowed);
    EXPECT_FALSE(plain.requiresTenantSelection);
    EXPECT_FALSE(plain.isStaff);
    EXPECT_EQ(plain.drevantBaseUrl, "https://erp.empresa.com:8443");
    EXPECT_EQ(plain.hadrelPersonId, 321);
    EXPECT_EQ(plain.hadrelUserId, 12);
    // The context names the group but no tenant for it, so the group's "t1" is the id from the
    // answer's tenant object.
    EXPECT_EQ(
        plain.companyGroups,
        (QList<CompanyGroupAccess>{{"10", "Grupo Dez", "t1", {{"s1", "Centro", "1", "12345678000190"}}}}));

    // Two logins are logged by now, and first() is the one with the unwrapped answer.
    const LoggedRequest request = pivra.requestsTo(FakePivraServer::loginPath()).first();
    EXPECT_EQ(request.jsonBody(), QJsonObject({{"email", "ana@empresa.com"}, {"password", " s3nha "}}));
    EXPECT_FALSE(request.header("Authorization"));
}

TEST_F(PivraAuthServiceTest, ReadsLenientSpellingsAndFallbacks) {
    // Mixes capitalised, snake_case and alternative key names, and moves tenant, permissions and
    // person id into the context, to show that each still reaches its session field. The tenant
    // name falls back to the business group's name.
    const PivraSession s = sessionFrom(R"({"Token":"t","refresh_token":"r",
        "User":{"userId":"u","fullName":"Bia","username":"bia@x.com","hadrelUserId":"5"},
        "erp_context":{"TenantId":"t2","businessGroupName":"Grupo","drevant_url":"erp.host",
            "permissions":["a"],"cnpj":"11222333000181","id_pessoa":"77",
            "authorizedCompanies":[{"id":"c1","nome":"Filial"}]}})");
    EXPECT_EQ(s.accessToken, "t");
    EXPECT_EQ(s.refreshToken, "r");
    EXPECT_EQ(s.userName, "Bia");
    EXPECT_EQ(s.email, "bia@x.com");
    EXPECT_EQ(s.tenantId, "t2") << "from the context when the answer has no tenant";
    EXPECT_EQ(s.tenantName, "Grupo");
    EXPECT_EQ(s.drevantBaseUrl, "erp.host");
    EXPECT_EQ(s.permissions, QStringList{"a"});
    EXPECT_EQ(s.hadrelPersonId, 77);
    EXPECT_EQ(s.hadrelUserId, 5);
    // The authorized company becomes a group of its own. It keeps a blank tenant id although the
    // session's tenant is "t2".
    EXPECT_EQ(s.companyGroups, (QList<CompanyGroupAccess>{{"c1", "Filial", "", {}}}));

    // With bare ids in place of store objects, " 7 " is trimmed to "7" and named "Loja 7", while
    // the blank id adds no store.
    const PivraSession idsOnly = sessionFrom(
        R"({"accessToken":"t","erpContext":{"businessGroupId":"9","authorizedStoreIds":[" 7 ",""]}})");
    ASSERT_EQ(idsOnly.companyGroups.size(), 1);
    EXPECT_EQ(idsOnly.companyGroups[0].stores, (QList<StoreAccess>{{"7", "Loja 7", "", ""}}));
}

TEST_F(PivraAuthServiceTest, StaffAndChallenges) {
    // Upper case here proves that the staff suffix is matched without regard to case.
    const QString suffix = AppConfig::staffEmailSuffix().toUpper();
    // One sign is enough to mark staff: the context flag, the user's kind, or the suffix on either
    // the email or the user name. The fourth case has an ordinary email, so its user name alone
    // decides.
    const struct {
        QByteArray json;
        bool staff;
    } staffCases[] = {
        {R"({"accessToken":"t","erpContext":{"isStaff":"sim"}})", true},
        {R"({"accessToken":"t","user":{"kind":"Staff"}})", true},
        {R"({"accessToken":"t","user":{"email":"ANA)" + suffix.toUtf8() + R"("}})", true},
        {R"({"accessToken":"t","userName":"x)" + suffix.toUtf8() + R"(","user":{"email":"a@b.c"}})", true},
        {R"({"accessToken":"t","user":{"type":"seller","email":"a@b.c"}})", false},
    };
    for (const auto &c : staffCases) {
        const PivraSession s = sessionFrom(c.json.constData());
        EXPECT_EQ(s.isStaff, c.staff) << c.json.constData();
        // None of these answers asks for a tenant selection, so the demand comes from the staff
        // status itself.
        EXPECT_EQ(s.requiresTenantSelection, c.staff) << c.json.constData();
    }

    // This answer has no access token, yet it does not fail: for staff, the challenge is returned
    // in place of a session.
    const PivraLoginResult staff = loginWith(obj(
        R"({"erpContext":{"isStaff":true},"twoFactor":{"challengeId":"ch-1","deliveryTarget":"a***@x.com"}})"));
    ASSERT_TRUE(staff.challenge);
    EXPECT_FALSE(staff.session);
    EXPECT_EQ(*staff.challenge, (TwoFactorChallenge{"ch-1", "a***@x.com"}));

    EXPECT_EQ(loginFailure(R"({"twoFactor":{"challengeId":"ch-1"}})"),
              "O Pivra nao retornou token de acesso.")
        << "a challenge for someone not staff is read as a session";
    // A nested "required" flag leaves a non-staff login with a token alone, whereas the top-level
    // requiresTwoFactor in the next check demands a challenge and fails without one, even though a
    // token is present.
    EXPECT_TRUE(sessionFrom(R"({"accessToken":"t","mfa":{"id":"m1","required":true}})").accessToken == "t");
    EXPECT_EQ(loginFailure(R"({"accessToken":"t","requiresTwoFactor":true})"),
              "O Pivra nao retornou o desafio de 2 fatores.");
}

TEST_F(PivraAuthServiceTest, RefusesAnswersWithoutAccessOrToken) {
    // A message in the context replaces the standard refusal text, and it also wins over the
    // missing-token error, as "Conta bloqueada" shows. A token made of blanks counts as none.
    const struct {
        const char *json;
        QString text;
    } cases[] = {
        {R"({"accessToken":"t","erpContext":{"operationalAccessAllowed":false}})",
         "O Pivra autenticou o usuario, mas nao liberou acesso operacional."},
        {R"({"accessToken":"t","erpContext":{"operationalAccessAllowed":null,"mensagem":"Sem contrato"}})",
         "Sem contrato"},
        {R"({"erpContext":{"message":"Conta bloqueada"}})", "Conta bloqueada"},
        {R"({"accessToken":"  "})", "O Pivra nao retornou token de acesso."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(loginFailure(c.json), c.text) << c.json;

    // Refused access is tolerated when the answer also demands a tenant selection: the two
    // available tenants become the groups to choose from, and access can be granted by that later
    // choice.
    const PivraSession choose =
        sessionFrom(R"({"accessToken":"t","erpContext":{"operationalAccessAllowed":false,
        "requiresTenantSelection":true,"availableTenants":[{"id":"1"},{"id":"2"}]}})");
    EXPECT_FALSE(choose.operationalAccessAllowed);
    EXPECT_TRUE(choose.needsCompanyGroupSelection());

    pivra.loginRoute().then(FakePivraServer::errorReply(401, "Senha incorreta"));
    EXPECT_EQ(failureText([&] { service.login("a", "b"); }), "Senha incorreta");
    // Writes past the repository straight into its store. A lone slash counts as no address, so
    // login fails with the configuration text. Keep this last, since later logins in this test
    // would fail the same way.
    store.write(EndpointConfigRepository::keyPivraApiBaseUrl(), "/");
    EXPECT_EQ(failureText([&] { service.login("a", "b"); }), "Configure a API do Pivra.");
}

TEST_F(PivraAuthServiceTest, VerificationEncodesTheChallengeIdAsOnePathSegment) {
    pivra.verifyRoute("ch-1").reply(ScriptedReply::json(200, obj(R"({"data":{"accessToken":"t2"}})")));
    const PivraLoginResult result = service.verifyTwoFactor("ch-1", " 123456 ");
    ASSERT_TRUE(result.session);
    EXPECT_EQ(result.session->accessToken, "t2");
    EXPECT_EQ(pivra.requestsTo(FakePivraServer::verifyPath("ch-1")).first().jsonBody(),
              QJsonObject({{"code", "123456"}}));

    // A bare scripted client exposes the complete URL as sent. Unescaped, the id's slashes would
    // split the path, "?" would start a query and "#" a fragment; as %2F, %3F and %23 they stay
    // inside one segment.
    ScriptedHttpClient http;
    http.enqueueJson(200, R"({"accessToken":"t"})");
    PivraAuthService(repository, &http).verifyTwoFactor("../../x?y=1#z", "1");
    EXPECT_TRUE(
        http.requests().first().url.endsWith("/api/erp/auth/2fa/challenges/..%2F..%2Fx%3Fy%3D1%23z/verify"))
        << http.requests().first().url.toStdString();
}

// Staff must choose when a selection is demanded or when they have more than one group. Other
// users must choose only if access is refused, a selection is demanded and there are at least two
// groups.
TEST(PivraSessionTest, WhoMustChooseACompanyGroup) {
    const CompanyGroupAccess g;
    const struct {
        const char *why;
        bool staff, operational, demanded;
        int groups;
        bool needs;
    } cases[] = {
        {"staff with one group", true, true, true, 1, true},
        {"staff, nothing demanded, one group", true, true, false, 1, false},
        {"staff, two groups", true, true, false, 2, true},
        {"user, refused, demanded, one group", false, false, true, 1, false},
        {"user, refused, demanded, two groups", false, false, true, 2, true},
        {"user, allowed, demanded, two groups", false, true, true, 2, false},
        {"user, refused, not demanded", false, false, false, 3, false},
    };
    for (const auto &c : cases) {
        // Designated initializers must follow the declaration order of PivraSession's members, or
        // this does not compile.
        PivraSession s{.operationalAccessAllowed = c.operational,
                       .requiresTenantSelection = c.demanded,
                       .isStaff = c.staff};
        // Only the number of groups matters here, so the list repeats one default group.
        s.companyGroups = QList<CompanyGroupAccess>(c.groups, g);
        EXPECT_EQ(s.needsCompanyGroupSelection(), c.needs) << c.why;
    }
}

// Adds a staff session and a view of the request log, because these tests check which endpoints
// are called and in what order as much as the resulting session.
class CompanyGroupTest : public PivraAuthServiceTest {
protected:
    // Each call builds a fresh session with recognisable old values, such as "old.erp" and user id
    // 4, so a test can tell what a selection replaced from what it kept.
    PivraSession staff() const {
        return PivraSession{.accessToken = "tok",
                            .userName = "Suporte",
                            .companyGroups = {{"1", "Próprio", "t1", {}}},
                            .permissions = {"p"},
                            .isStaff = true,
                            .drevantBaseUrl = "old.erp",
                            .hadrelUserId = 4,
                            .hadrelPersonId = 5};
    }
    // Lists method and path in the order sent, counting from the last clearLog.
    QStringList paths() const {
        QStringList paths;
        for (const LoggedRequest &r : pivra.requests())
            paths << r.method + " " + r.path;
        return paths;
    }
    static ScriptedReply context(const char *json) { return ScriptedReply::json(200, QByteArray(json)); }
};

TEST_F(CompanyGroupTest, StaffListingFallsBackToTenantsAndKeepsOneGroupPerTenant) {
    // A 404 from the staff listing is not an error but the signal to ask the tenants listing
    // instead.
    pivra.staffGroupsRoute().reply(ScriptedReply::json(404, "{}"));
    pivra.tenantsRoute().reply(ScriptedReply::json(200, R"({"data":[
        {"businessGroupId":"1","businessGroupName":"Primeiro","tenantId":"tA"},
        {"id":"tB","businessGroupName":"Outro"},
        {"businessGroupId":"3","businessGroupName":"Segundo","tenantId":"tA","companies":[{"id":"c","name":"Loja"}]},
        {"name":"sem ids"}]})"));

    const QList<CompanyGroupAccess> groups = service.loadSelectableCompanyGroups(staff());

    // Two items share tenant "tA"; the later one, which also lists a company, stands for it. The
    // item without ids cannot be selected and is dropped.
    EXPECT_EQ(groups, (QList<CompanyGroupAccess>{{"3", "Segundo", "tA", {{"c", "Loja", "", ""}}},
                                                 {"", "Outro", "tB", {}}}))
        << "an item without business-group id gets its listing id as tenant only";
    EXPECT_EQ(pivra.requests().first().header("Authorization"), QByteArray("Bearer tok"));
    EXPECT_EQ(paths(), (QStringList{"GET " + FakePivraServer::staffGroupsPath(),
                                    "GET " + FakePivraServer::tenantsPath()}));
}

TEST_F(CompanyGroupTest, ListingsThatGiveNothingOfferTheSessionsGroups) {
    pivra.staffGroupsRoute().reply(ScriptedReply::json(200, "[]"));
    pivra.tenantsRoute().reply(ScriptedReply::json(200, R"([{"name":"sem ids"}])"));
    EXPECT_EQ(service.loadSelectableCompanyGroups(staff()), staff().companyGroups);

    // Unlike a 404, a 500 is reported to the caller and does not fall back to the tenants listing
    // or to the session's own groups.
    pivra.staffGroupsRoute().reply(ScriptedReply::json(500, "{}"));
    EXPECT_EQ(failureText([&] { service.loadSelectableCompanyGroups(staff()); }),
              "A API recusou a requisicao. Codigo HTTP: 500.");

    // Someone who is not staff gets the session's groups back without a single request.
    PivraSession user = staff();
    user.isStaff = false;
    pivra.http().clearLog();
    EXPECT_EQ(service.loadSelectableCompanyGroups(user), user.companyGroups);
    EXPECT_TRUE(pivra.requests().isEmpty());
}

// Three id shapes take three routes. A tenant id equal to the numeric group id is first resolved
// to a real tenant, "015" is used as a tenant id as it stands, and a blank tenant id sends the
// group id to the context endpoint.
TEST_F(CompanyGroupTest, SelectionFollowsTheGroupsIds) {
    const char *ok = R"({"loginContext":{"operationalAccessAllowed":true,"principalCnpj":"11222333000181",
        "authorizedStores":[{"id":"s9","name":"Matriz"}],"drevant":{"url":"https://novo.erp"},
        "user":{"idPessoa":88}}})";
    pivra.businessGroupTenantRoute("15").reply(
        context(R"({"data":{"tenantId":"tenant-15","businessGroupName":"Quinze"}})"));
    pivra.runtimeContextRoute("tenant-15").reply(context(ok));
    pivra.runtimeContextRoute("015").reply(context(ok));
    pivra.contextRoute().reply(
        context(R"({"erpContext":{"tenantId":"t-ctx","operationalAccessAllowed":"1"}})"));

    // The name "G", tenant "15" and store "velha" passed in are all stale on purpose: the lookup
    // supplies the name and tenant, and the runtime context supplies the stores.
    const PivraSession resolved =
        service.selectCompanyGroup({"15", "G", "15", {{"x", "velha", "", ""}}}, staff());
    EXPECT_EQ(paths(), (QStringList{"GET " + FakePivraServer::businessGroupTenantPath("15"),
                                    "GET " + FakePivraServer::runtimeContextPath("tenant-15")}));
    EXPECT_EQ(resolved.tenantId, "tenant-15");
    EXPECT_EQ(resolved.tenantName, "Quinze");
    EXPECT_EQ(resolved.companyGroups,
              (QList<CompanyGroupAccess>{{"15", "Quinze", "tenant-15", {{"s9", "Matriz", "", ""}}}}));
    EXPECT_EQ(resolved.cnpj, "11222333000181");
    EXPECT_EQ(resolved.drevantBaseUrl, "https://novo.erp");
    EXPECT_EQ(resolved.hadrelPersonId, 88);
    EXPECT_EQ(resolved.hadrelUserId, 4) << "kept from the old session";
    EXPECT_EQ(resolved.permissions, QStringList{"p"});
    EXPECT_TRUE(resolved.operationalAccessAllowed);
    EXPECT_FALSE(resolved.requiresTenantSelection);
    EXPECT_EQ(resolved.accessToken, "tok");

    // Clears the logged requests only; the scripted routes stay in force for the next selections.
    pivra.http().clearLog();
    service.selectCompanyGroup({"015", "G", "015", {}}, staff());
    EXPECT_EQ(paths(), QStringList{"GET " + FakePivraServer::runtimeContextPath("015")});

    pivra.http().clearLog();
    const PivraSession byGroup = service.selectCompanyGroup({" 15 ", "G", " ", {}}, staff());
    EXPECT_EQ(paths(), QStringList{"POST " + FakePivraServer::contextPath()});
    EXPECT_EQ(pivra.requests().first().jsonBody(), QJsonObject({{"businessGroupId", 15}}));
    EXPECT_TRUE(pivra.requests().first().body.contains("15}")) << "a number, not a text";
    EXPECT_EQ(byGroup.tenantId, "t-ctx");
    // This context gives no ERP address, so the session's previous one is kept.
    EXPECT_EQ(byGroup.drevantBaseUrl, "old.erp");
    EXPECT_EQ(byGroup.cnpj, "");
}

TEST_F(CompanyGroupTest, TenantNotFoundIsRetriedOnceThroughTheBusinessGroup) {
    // Capitals and the accented Ã must not hide the "tenant not found" message, which is what
    // triggers the lookup through the business group.
    pivra.runtimeContextRoute("t7").reply(FakePivraServer::errorReply(404, "TENANT ERP NÃO ENCONTRADO"));
    pivra.businessGroupTenantRoute("7").reply(context(R"({"tenantId":"t7b"})"));
    // The second tenant fails in the same way, so an unbounded retry would show up as extra
    // entries in the path list. The caller gets this second error, not the first.
    pivra.runtimeContextRoute("t7b").reply(FakePivraServer::errorReply(404, "Tenant ERP nao encontrado"));

    EXPECT_EQ(failureText([&] {
                  service.selectCompanyGroup({"7", "Sete", "t7", {}}, staff());
              }),
              "Tenant ERP nao encontrado");
    EXPECT_EQ(paths(), (QStringList{"GET " + FakePivraServer::runtimeContextPath("t7"),
                                    "GET " + FakePivraServer::businessGroupTenantPath("7"),
                                    "GET " + FakePivraServer::runtimeContextPath("t7b")}));

    pivra.http().clearLog();
    EXPECT_EQ(failureText([&] {
                  service.selectCompanyGroup({"g-sete", "Sete", "t7", {}}, staff());
              }),
              QString("TENANT ERP NÃO ENCONTRADO"))
        << "no retry for a group id that is no number";
    EXPECT_EQ(pivra.requests().size(), 1);
}

TEST_F(CompanyGroupTest, RefusedSelectionsCarryTheirTexts) {
    pivra.runtimeContextRoute("t1").reply(context(R"({"context":{}})"));
    pivra.runtimeContextRoute("t2").reply(context(R"({"loginContext":{"operationalAccessAllowed":false}})"));
    pivra.runtimeContextRoute("t3").reply(
        context(R"({"erpContext":{"operationalAccessAllowed":"nao","message":"Grupo suspenso"}})"));
    pivra.businessGroupTenantRoute("4").reply(context(R"({"data":{"businessGroupId":"4"}})"));
    // The last two cases fail before a runtime context is read: "abc" is no number and has no
    // tenant, and the lookup for "4" answers with a business group id, which is not accepted as a
    // tenant.
    const struct {
        CompanyGroupAccess group;
        QString text;
    } cases[] = {
        {{"g", "", "t1", {}}, "O Pivra nao retornou o contexto operacional do grupo."},
        {{"g", "", "t2", {}}, "O Pivra autenticou o usuario, mas nao liberou acesso operacional."},
        {{"g", "", "t3", {}}, "Grupo suspenso"},
        {{"abc", "", "", {}}, "O Pivra nao retornou o tenant ERP deste grupo."},
        {{"4", "", "4", {}}, "O Pivra nao retornou o tenant ERP deste grupo."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureText([&] { service.selectCompanyGroup(c.group, staff()); }), c.text)
            << c.group.tenantId.toStdString();
}

} // namespace
