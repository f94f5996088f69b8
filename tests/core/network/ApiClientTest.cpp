/*
 * Checks ApiClient from both ends: what goes out on the wire, and how replies and failures come
 * back as values or exceptions. Most tests talk HTTP to a scripted loopback server, which answers
 * by method and path and logs the requests; chosen transport failures come from a scripted client
 * passed to the constructor. Refused calls go through failureOf, which turns the thrown
 * ApiException into a text and an optional status. The status is present when the server refused
 * the call, and absent when the body had the wrong shape or the transport failed.
 */
#include "core/network/ApiClient.h"
#include "core/network/ApiException.h"
#include "platform/ScriptedHttpClient.h"
#include "support/pivra/FakePivraServer.h"
#include "utils/JsonValues.h"

#include <gtest/gtest.h>

namespace {

const QString kInvalid = "Resposta da API em formato invalido.";

// The text and status of the ApiException `call` throws.
template <typename Call> std::pair<QString, std::optional<int>> failureOf(Call call) {
    // Catches ApiException alone; another exception type leaves the helper and fails the test by
    // itself. When nothing is thrown, the failure is recorded and an empty pair returned, so the
    // test goes on to its comparison.
    try {
        call();
    } catch (const ApiException &e) {
        return {e.message(), e.statusCode()};
    }
    ADD_FAILURE() << "no ApiException";
    return {};
}

class ApiClientTest : public testing::Test {
protected:
    // Built anew for each test, so routes and logged requests do not carry over.
    ScriptedLoopbackServer server;
};

TEST_F(ApiClientTest, JoinsAddressesAndSendsItsHeaders) {
    server.route("POST", "/api/erp/auth/login").reply(ScriptedReply::json(200, R"({"ok":true})"));
    // The doubled slash is a path of its own, needed by the second call: its base ends in two
    // slashes, loses one, and the path adds another.
    server.route("POST", "//api/erp/auth/login").reply(ScriptedReply::json(200, "{}"));
    server.route("GET", "/api/x").reply(ScriptedReply::json(200, "{}"));

    EXPECT_EQ(ApiClient(" " + server.baseUrl() + "/ ", "tok-1").post("/api/erp/auth/login"),
              QJsonObject({{"ok", true}}));
    ApiClient(server.baseUrl() + "//").post("/api/erp/auth/login", QJsonObject{{"email", "a@b.c"}});
    // An empty token counts as no token. The version holds a plus sign, which a query decoder may
    // read as a blank, so the log must give it back as a plus.
    ApiClient(server.baseUrl(), "").get("/api/x", {{"productCode", "Olvarix"}, {"version", "2.0.0+1"}});

    const QList<LoggedRequest> log = server.requests();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].path, "/api/erp/auth/login") << "one slash between base and path";
    EXPECT_EQ(log[0].header("Authorization"), QByteArray("Bearer tok-1"));
    EXPECT_EQ(log[0].header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(log[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(log[0].body, "{}") << "a POST without body sends an empty object";
    EXPECT_EQ(log[1].path, "//api/erp/auth/login") << "a base ending in two slashes keeps one";
    EXPECT_EQ(log[1].jsonBody(), QJsonObject({{"email", "a@b.c"}}));
    EXPECT_EQ(log[2].method, "GET");
    EXPECT_FALSE(log[2].header("Authorization")) << "no token, no Authorization";
    EXPECT_TRUE(log[2].body.isEmpty());
    EXPECT_EQ(log[2].query, (UrlEncoding::QueryItems{{"productCode", "Olvarix"}, {"version", "2.0.0+1"}}));
}

TEST_F(ApiClientTest, ReadsObjectsAndListsByTheirShape) {
    server.route("GET", "/vazio").reply(ScriptedReply::bytes(200, "  ", "application/json"));
    server.route("POST", "/vazio").reply(ScriptedReply::bytes(200, "", "application/json"));
    server.route("GET", "/lista").reply(ScriptedReply::json(200, R"([{"id":1},{"id":2}])"));
    server.route("GET", "/dados-lista").reply(ScriptedReply::json(200, R"({"data":[{"id":3}]})"));
    server.route("GET", "/dados-objeto").reply(ScriptedReply::json(200, R"({"data":{"id":3}})"));
    server.route("GET", "/numero").reply(ScriptedReply::json(200, "42"));
    server.route("GET", "/nulo").reply(ScriptedReply::json(200, "null"));
    const ApiClient client(server.baseUrl());

    // A blank or empty body is an empty object for get and post, while getList refuses it.
    EXPECT_EQ(client.get("/vazio"), QJsonObject());
    EXPECT_EQ(client.post("/vazio"), QJsonObject());
    EXPECT_EQ(client.getList("/lista").size(), 2);
    EXPECT_EQ(client.getList("/dados-lista"), QJsonArray({QJsonObject{{"id", 3}}}));

    const struct {
        const char *what;
        std::function<void()> call;
    } refused[] = {
        {"object wanted, list given", [&] { client.get("/lista"); }},
        {"list wanted, data is an object", [&] { client.getList("/dados-objeto"); }},
        {"list wanted, empty body", [&] { client.getList("/vazio"); }},
        {"a bare number", [&] { client.get("/numero"); }},
        {"a bare null", [&] { client.get("/nulo"); }},
    };
    // These replies had status 200, yet the failure carries none: the body's shape is wrong, and
    // the server refused nothing.
    for (const auto &r : refused)
        EXPECT_EQ(failureOf(r.call), std::make_pair(kInvalid, std::optional<int>())) << r.what;
}

// The text comes from the "error" object when there is one, otherwise from the top level. In /b
// the object holds just a code, so the fallback is used and the outer message ignored; in /d
// "error" is a string, so the outer message counts. A null member is passed over, as in /g, where
// the title is used.
TEST_F(ApiClientTest, RefusalsCarryTheServerTextOrAFallbackWithTheStatus) {
    const struct {
        const char *method;
        const char *path;
        int status;
        const char *body;
        QString text;
    } cases[] = {
        {"GET", "/a", 404, R"({"error":{"detail":"Grupo nao existe"}})", "Grupo nao existe"},
        {"GET", "/b", 500, R"({"error":{"code":"X"},"message":"ignorada"})",
         "A API recusou a requisicao. Codigo HTTP: 500."},
        {"GET", "/c", 400, R"({"detail":"Campo email obrigatorio"})", "Campo email obrigatorio"},
        {"GET", "/d", 422, R"({"error":"texto","message":"Mensagem de cima"})", "Mensagem de cima"},
        {"GET", "/e", 401, "",
         "A API recusou o login. Verifique e-mail, senha e se a sessao do Pivra ainda esta valida."},
        {"GET", "/f", 403, "[]", ApiClient::fallbackMessage(403, "GET", "/f")},
        {"POST", "/api/erp/auth/context", 405, "{}",
         "A API do Pivra recusou POST em /api/erp/auth/context. Verifique se a configuracao do Pivra esta "
         "apontando para a API de producao correta."},
        {"GET", "/g", 409, R"({"error":{"message":null,"title":"Conflito"}})", "Conflito"},
    };
    for (const auto &c : cases) {
        server.route(c.method, c.path).reply(ScriptedReply::json(c.status, QByteArray(c.body)));
        const ApiClient client(server.baseUrl());
        const auto failure = failureOf([&] {
            if (QByteArray(c.method) == "GET")
                client.get(c.path);
            else
                client.post(c.path);
        });
        EXPECT_EQ(failure.first, c.text) << c.path;
        EXPECT_EQ(failure.second, c.status) << c.path;
    }
    // This fallback leaves the number out of its text, unlike the one for 500; the caller still
    // gets it from the exception's status.
    EXPECT_FALSE(ApiClient::fallbackMessage(403, "GET", "/f").contains("403"));
    EXPECT_FALSE(ApiClient::fallbackMessage(403, "GET", "/f").isEmpty());

    server.route("GET", "/html").reply(ScriptedReply::bytes(401, "<html>negado</html>", "text/html"));
    EXPECT_THROW(ApiClient(server.baseUrl()).get("/html"), JsonFormatError) << "decoded before the status";
}

TEST_F(ApiClientTest, TransportFailuresHaveTheirOwnTexts) {
    ScriptedHttpClient http;
    // Queued failures are used up one per request in this order, so the calls below must keep the
    // same sequence.
    http.enqueueFailure(HttpFailureKind::Timeout);
    http.enqueueFailure(HttpFailureKind::Connection);
    http.enqueueFailure(HttpFailureKind::Tls);
    http.enqueueFailure(HttpFailureKind::Other);
    const ApiClient client("http://pivra.local", "t", &http);

    EXPECT_EQ(failureOf([&] { client.get("/x"); }),
              std::make_pair(QString("Tempo de resposta esgotado."), std::optional<int>()));
    EXPECT_EQ(failureOf([&] { client.get("/x"); }).first,
              "Falha de conexao: " + HttpError::textFor(HttpFailureKind::Connection));
    EXPECT_EQ(failureOf([&] { client.post("/x"); }).first,
              "Falha de conexao: " + HttpError::textFor(HttpFailureKind::Tls));
    EXPECT_THROW(client.get("/x"), HttpError) << "other failures pass through";
    ASSERT_EQ(http.requests().size(), 4);
    EXPECT_EQ(http.requests()[0].timeouts.total, std::chrono::milliseconds(30000));

    int closedPort = 0;
    {
        // The inner scope closes the server before the call, leaving a port number where nothing
        // should be listening, so the connection is refused for real.
        ScriptedLoopbackServer gone;
        closedPort = gone.port();
    }
    const auto refused =
        failureOf([&] { ApiClient(QString("http://127.0.0.1:%1").arg(closedPort)).get("/x"); });
    EXPECT_TRUE(refused.first.startsWith("Falha de conexao: ")) << refused.first.toStdString();
    EXPECT_FALSE(refused.second);
}

} // namespace
