/*
 * Drives the API service through a rig that holds a scripted fake server, a stored configuration,
 * a settable sign-in, a clock and a sleeper that records waits. A typical test signs in, scripts
 * the answers of a route, makes a call, then checks the result or exception and the requests the
 * server logged. The number of logged requests is what proves whether a call was repeated or a
 * token renewed. Server address and tokens are stored state that the service reads, so they must
 * be in place before the call. The last test checks the host name helpers without the rig.
 */
#include "services/DrevantApiService.h"

#include "BuildSettings.h"
#include "database/DatabaseHelper.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "support/LogFileCapture.h"
#include "support/QtTestPrinters.h"
#include "support/erp/ErpClientRig.h"
#include "utils/DrevantHost.h"
#include "utils/JsonValues.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The exception of type E that f throws, or nothing (another type fails the test).
template <typename E, typename F> std::optional<E> thrown(F &&f) {
    // The exception is copied out as an E, so a class derived from E is caught here too and cut
    // down to its E part. An empty result must not be dereferenced, which is why tests that read
    // several fields assert on it first.
    try {
        f();
    } catch (const E &e) {
        return e;
    }
    return std::nullopt;
}

// Default body for call(), which hands it on for POST and PUT but drops it for GET and DELETE.
const QJsonObject kEmpty;

// GoogleTest builds a new fixture for every test, so the rig's own members start afresh each time.
// The two references point into rig, so rig has to stay declared before them.
class DrevantApiServiceTest : public testing::Test {
protected:
    ErpClientRig rig;
    FakeErpServer &erp = rig.erp;
    DrevantApiService &api = rig.api;

    // Picks the service method by name so that one loop can cover several verbs. There is no check
    // of the name: whatever is not GET, POST or PUT ends up as a DELETE.
    QJsonObject call(const QByteArray &method, const QString &endpoint, const QJsonObject &body = kEmpty) {
        if (method == "GET")
            return api.get(endpoint);
        if (method == "POST")
            return api.post(endpoint, body);
        if (method == "PUT")
            return api.put(endpoint, body);
        return api.del(endpoint);
    }
    // Gives one entry per logged request to the path, with "-" standing for a request without the
    // header, so positions in the list still match the requests.
    QList<QByteArray> bearers(const QString &relativePath) const {
        QList<QByteArray> result;
        for (const LoggedRequest &r : erp.appRequests(relativePath))
            result.append(r.header("Authorization").value_or("-"));
        return result;
    }
};

// The expected order is: a usable test address when test mode is on, otherwise the stored host and
// port. A blank test address, as in the third row, falls back to the stored server even though
// test mode is "true".
TEST_F(DrevantApiServiceTest, BaseAddressFollowsTestModeThenTheStoredServer) {
    const QString production = QString::fromLatin1(BuildSettings::kDrevantProductionHost);
    const struct {
        const char *testMode; // nullptr: not stored
        QString testUrl;
        QString host;
        int port;
        QString base;
    } cases[] = {
        {"true", "http://teste:3000/api/v1/", "erp.local", 8080, "http://teste:3000/api/v1/app"},
        {" TRUE ", "http://teste:3000/api/v1/app", "erp.local", 8080, "http://teste:3000/api/v1/app"},
        {"true", "  ", "erp.local", 8080, "http://erp.local:8080/api/v1/app"},
        {"false", "http://teste:3000", "erp.local", 8080, "http://erp.local:8080/api/v1/app"},
        {nullptr, {}, "erp.local", 443, "https://erp.local/api/v1/app"},
        {nullptr, {}, "erp.local", 80, "http://erp.local/api/v1/app"},
        {nullptr, {}, production, 8080, "https://" + production + "/api/v1/app"},
        {nullptr, {}, "https://erp.local:9443", 80, "https://erp.local:9443/api/v1/app"},
        {nullptr, {}, "http://erp.local/api/v1", 80, "http://erp.local/api/v1/app"},
        {nullptr, {}, "http://erp.local/", 80, "http://erp.local/api/v1/app"},
        // The base itself with a trailing "/" stays the base instead of gaining a second one.
        {nullptr, {}, "http://erp.local/api/v1/app/", 80, "http://erp.local/api/v1/app"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host.toStdString() + " " + c.testUrl.toStdString());
        // The rows share one store and a nullptr row writes no flag, so without this removal the
        // fifth row would still see the "false" of the fourth.
        rig.secureStore.remove(EndpointConfigRepository::keyDrevantTestMode());
        if (c.testMode)
            rig.secureStore.write(EndpointConfigRepository::keyDrevantTestMode(), c.testMode);
        // Written in every row, also those without test mode, so that an address from an earlier
        // row cannot linger.
        rig.secureStore.write(EndpointConfigRepository::keyDrevantTestBaseUrl(), c.testUrl);
        rig.writeConfig(c.host, c.port, std::nullopt);
        EXPECT_EQ(api.getBaseUrl(), c.base);
    }

    rig.secureStore.remove(EndpointConfigRepository::keyDrevantTestMode());
    // A host of blanks counts as no host at all, even though a port and a row exist.
    rig.writeConfig("   ", 80, std::nullopt);
    EXPECT_EQ(thrown<PlainError>([&] { api.getBaseUrl(); })->message(),
              "Drevant nao definido pelo Pivra. Faca login novamente.");
    // Now the row itself is gone, a different case from the blank host above, and it must end in
    // the same type of error.
    DatabaseHelper::instance().database()->execute("DELETE FROM config_postgres");
    EXPECT_TRUE(thrown<PlainError>([&] { api.getBaseUrl(); }));

    // The root is what remains after the outer spaces, the closing slash and the "/api/v1/app" or
    // "/api/v1" ending are taken off; a port is kept.
    EXPECT_EQ(DrevantApiService::drevantRootUrl(" http://h:1/api/v1/app/ "), "http://h:1");
    EXPECT_EQ(DrevantApiService::drevantRootUrl("http://h/api/v1/"), "http://h");
}

// Sends the same path with all four verbs and compares the headers, then drops the company from
// the configuration and looks at how query parameters are put together.
TEST_F(DrevantApiServiceTest, EveryRequestCarriesJsonCompanyAndTokenHeaders) {
    rig.signIn("access-0", "refresh-0");
    for (const QByteArray method : {"GET", "POST", "PUT", "DELETE"}) {
        erp.appRoute(method, "clientes/7").reply(FakeErpServer::okReply(QJsonObject{{"id", 7}}));
        EXPECT_EQ(call(method, "clientes/7", QJsonObject{{"nome", "João"}}).value("data")["id"].toInt(), 7);
    }
    const QList<LoggedRequest> sent = erp.appRequests("clientes/7");
    // Stops the test here when a request is lacking, because sent[1] is read further down.
    ASSERT_EQ(sent.size(), 4);
    for (const LoggedRequest &r : sent) {
        SCOPED_TRACE(r.method.toStdString());
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
        // The test sets no company itself; this value comes with the rig's own setup.
        EXPECT_EQ(r.header("X-Tenant-ID"), QByteArray("12345678000199"));
        EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer access-0"));
        EXPECT_EQ(r.header("X-Refresh-Token"), QByteArray("refresh-0"));
    }
    // Index 1 is the POST, as the loop above sends GET first. The body has to be compact JSON in
    // UTF-8, so the accented letter goes out as two bytes and not as an escape.
    EXPECT_EQ(sent[1].body, QString(R"({"nome":"João"})").toUtf8());

    // The last argument is the company; nullopt stores the server without one.
    rig.writeConfig(erp.host(), erp.port(), std::nullopt);
    erp.appRoute("GET", "users").reply(FakeErpServer::okReply(QJsonArray{}));
    // Parameters passed as an argument replace the query written in the endpoint, so "page=9" must
    // not arrive. The plus sign and the colons have to survive encoding: a bare "+" in a query is
    // commonly read back as a space.
    api.get("users?page=9", {{"busca", "a+b@c"}, {"since", "2024-03-05T13:00:00.000Z"}});
    const LoggedRequest listed = erp.appRequests("users").first();
    EXPECT_FALSE(listed.header("X-Tenant-ID").has_value()) << "no company, no header";
    EXPECT_EQ(listed.query,
              (UrlEncoding::QueryItems{{"busca", "a+b@c"}, {"since", "2024-03-05T13:00:00.000Z"}}));
    // Without the argument, the query in the endpoint is kept.
    api.get("users?page=9");
    EXPECT_EQ(erp.appRequests("users").last().queryValue("page"), QString("9"));
}

// There is no signIn here, so the service holds neither token. The empty request log shows that it
// gives up before it tries the route or a renewal.
TEST_F(DrevantApiServiceTest, NoTokenAtAllAsksForThePasswordWithoutARequest) {
    const auto e = thrown<DrevantReauthRequiredException>([&] { api.get("users"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), "Conexão com o servidor precisa de usuário e senha. Informe abaixo.");
    EXPECT_TRUE(erp.requests().isEmpty());
}

// A 429 is tried three times in all, with waits of 2 s and 4 s between the tries and none after
// the last, and then becomes a RateLimitException.
TEST_F(DrevantApiServiceTest, ThreeRateLimitsInARowGiveRateLimitException) {
    rig.signIn();
    for (const QByteArray method : {"GET", "POST", "PUT"}) {
        SCOPED_TRACE(method.toStdString());
        erp.http().clearLog();
        // clearLog empties the server's request log but the sleeper keeps its waits, so the start
        // position is noted. For POST it is 2, after the two waits of GET, and mid(2) leaves just
        // the new ones.
        const auto before = rig.sleeper.waitsMs().size();
        // The three queued 429 answers are used up first and the standing reply below comes after
        // them. A fourth try would therefore succeed, and no exception would be thrown.
        erp.appRoute(method, "pedidos").thenEach(QList<ScriptedReply>(3, ScriptedReply::json(429, "{}")));
        erp.appRoute(method, "pedidos").reply(FakeErpServer::okReply({}));

        const auto e = thrown<RateLimitException>([&] { call(method, "pedidos"); });

        ASSERT_TRUE(e);
        EXPECT_EQ(erp.appRequests("pedidos").size(), 3);
        EXPECT_EQ(rig.sleeper.waitsMs().mid(before), (QList<qint64>{2000, 4000}));
        // The 900 s are the same 15 minutes that the message below announces.
        EXPECT_EQ(e->retryAfter(), rig.clock.now().addSecs(900)) << "900 s after the third answer";
        EXPECT_EQ(e->mensagem(), "Muitas requisições detectadas. A sincronização será retomada "
                                 "automaticamente em 15 minutos.");
    }

    // Each wait writes one information line (debug lines are compiled out of release builds),
    // with its length and its place among the tries.
    erp.http().clearLog();
    // With two 429 answers queued, the third try gets the good reply, so the call succeeds after
    // both waits.
    erp.appRoute("GET", "lojas").thenEach({ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}")});
    erp.appRoute("GET", "lojas").reply(FakeErpServer::okReply(QJsonArray{1}));
    // Has to exist before the call, since it is the call that writes the lines to be read.
    LogFileCapture log;
    EXPECT_TRUE(api.get("lojas?busca=Mercado").value("success").toBool());
    EXPECT_EQ(erp.appRequests("lojas").size(), 3);
    QStringList esperas;
    for (const QString &line : log.finish())
        if (line.contains("429"))
            esperas << line.mid(24); // after the time
    // The call asked for "lojas?busca=Mercado" but the lines name just "lojas": the query, and
    // with it the search text, stays out of the log.
    EXPECT_EQ(esperas, (QStringList{
                           "INFO  ⏳ [DREVANT API] Muitas requisições (429) em GET lojas: 1ª espera, de 2 s, "
                           "antes da tentativa 2",
                           "INFO  ⏳ [DREVANT API] Muitas requisições (429) em GET lojas: 2ª espera, de 4 s, "
                           "antes da tentativa 3",
                       }));
}

// The 429 is a standing reply, so a repeat would show up as a second request. DELETE fails at
// once, with a PlainError instead of the RateLimitException of the other verbs.
TEST_F(DrevantApiServiceTest, DeleteNeverWaitsOutARateLimit) {
    rig.signIn();
    erp.appRoute("DELETE", "rotas/1").reply(ScriptedReply::json(429, "{}"));

    const auto e = thrown<PlainError>([&] { api.del("rotas/1"); });

    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), "Muitas requisições. Tente novamente mais tarde.");
    EXPECT_EQ(erp.appRequests("rotas/1").size(), 1);
    EXPECT_TRUE(rig.sleeper.waitsMs().isEmpty());
}

// Here the rate limit is told in the error body of a 400, not by the status. GET then follows a
// longer schedule than for a 429 and ends in a PlainError; POST is sent once.
TEST_F(DrevantApiServiceTest, OnlyGetRepeatsOnARateLimitMessage) {
    rig.signIn();
    const ScriptedReply busy = FakeErpServer::failureReply(400, "RATE_LIMIT", "RATE_LIMIT: aguarde");
    erp.appRoute("GET", "produtos").reply(busy);
    erp.appRoute("POST", "produtos").reply(busy);

    EXPECT_EQ(thrown<PlainError>([&] { api.get("produtos"); })->message(),
              "Muitas requisições. Tente novamente mais tarde.");
    // The first try plus three repeats, one after each of the waits of 2, 4 and 8 s.
    EXPECT_EQ(erp.appRequests("produtos").size(), 4);
    EXPECT_EQ(rig.sleeper.waitsMs(), (QList<qint64>{2000, 4000, 8000}));

    erp.http().clearLog();
    EXPECT_TRUE(thrown<PlainError>([&] { api.post("produtos", {}); }));
    EXPECT_EQ(erp.appRequests("produtos").size(), 1);
}

// Walks through a renewal: the old access token is refused, the refresh token buys a new one, and
// the original request goes out again with it.
TEST_F(DrevantApiServiceTest, RefusedTokenIsRenewedOnceAndTheRequestRepeatedOnce) {
    rig.signIn("access-0", "refresh-0");
    // The server now refuses both tokens while the client still holds them. The refresh token is
    // accepted again on the next line, which must come second or it would be forgotten as well.
    erp.forgetTokens();
    erp.acceptRefreshToken("refresh-0");
    for (const QByteArray method : {"GET", "POST", "PUT", "DELETE"})
        erp.appRoute(method, "clientes").reply(FakeErpServer::okReply(QJsonArray{}));

    EXPECT_TRUE(api.get("clientes").value("success").toBool());

    // The first request carries the old token and the repeat carries the renewed one.
    EXPECT_EQ(bearers("clientes"), (QList<QByteArray>{"Bearer access-0", "Bearer access-1"}));
    EXPECT_EQ(erp.http().requestsTo("/api/v1/auth/refresh").size(), 1);
    // The token in use by the service and the one saved by the auth service are checked apart, as
    // both must change with a renewal.
    EXPECT_EQ(api.accessToken(), QString("access-1"));
    EXPECT_EQ(rig.auth.getAccessToken(), QString("access-1")) << "the new token is saved";

    // The others renew the same way.
    for (const QByteArray method : {"POST", "PUT", "DELETE"}) {
        SCOPED_TRACE(method.toStdString());
        erp.forgetTokens();
        // Reads the token the service holds at this moment, because an earlier renewal may have
        // replaced "refresh-0".
        erp.acceptRefreshToken(*api.refreshToken());
        erp.http().clearLog();
        EXPECT_NO_THROW(call(method, "clientes"));
        // One refused request and its repeat; the log was emptied just before, so earlier verbs do
        // not count.
        EXPECT_EQ(erp.appRequests("clientes").size(), 2);
    }
}

// The refusal is a standing reply, so the repeat with the new token is refused too. That second
// refusal must surface as its own message instead of starting another renewal, which would loop
// for as long as the server refuses.
TEST_F(DrevantApiServiceTest, ARepeatedRequestIsNeverRenewedASecondTime) {
    rig.signIn();
    const ScriptedReply refused =
        FakeErpServer::failureReply(401, "TOKEN_INVALID", "Token inválido ou expirado");
    erp.appRoute("GET", "users").reply(refused);

    const auto e = thrown<PlainError>([&] { api.get("users"); });

    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), "Token inválido ou expirado");
    EXPECT_EQ(erp.appRequests("users").size(), 2);
    EXPECT_EQ(erp.http().requestsTo("/api/v1/auth/refresh").size(), 1);
}

// With the code "X", only the English text hints at the token. GET takes it as a reason to renew,
// while POST reports the text as an ordinary error and leaves the refresh route alone.
TEST_F(DrevantApiServiceTest, InvalidTokenInEnglishRenewsOnlyForGet) {
    rig.signIn();
    erp.appRoute("GET", "lojas")
        .then(FakeErpServer::failureReply(401, "X", "invalid token"))
        .reply(FakeErpServer::okReply(QJsonArray{}));
    erp.appRoute("POST", "lojas").reply(FakeErpServer::failureReply(401, "X", "invalid token"));

    EXPECT_NO_THROW(api.get("lojas"));
    EXPECT_EQ(erp.appRequests("lojas").size(), 2);

    erp.http().clearLog();
    EXPECT_EQ(thrown<PlainError>([&] { api.post("lojas", {}); })->message(), "invalid token");
    EXPECT_EQ(erp.appRequests("lojas").size(), 1);
    EXPECT_TRUE(erp.http().requestsTo("/api/v1/auth/refresh").isEmpty());
}

// When the server refuses the refresh token itself, the saved tokens are of no more use: they must
// vanish from the auth service, from the table and from the service's memory.
TEST_F(DrevantApiServiceTest, RefusedRefreshClearsTheTokensAndAsksForThePassword) {
    rig.signIn();
    erp.forgetTokens(); // the refresh token is refused too

    const auto e = thrown<DrevantReauthRequiredException>([&] { api.get("users"); });

    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), "Sessão expirada. Informe usuário e senha para sincronizar.");
    EXPECT_FALSE(rig.auth.temTokensSalvos());
    EXPECT_EQ(DatabaseHelper::instance().database()->scalar("SELECT COUNT(*) FROM drevant_tokens").toInt(),
              0);
    EXPECT_FALSE(api.accessToken().has_value());
    EXPECT_FALSE(api.refreshToken().has_value());
}

// The counterpart of the refused refresh: a 500 with an HTML page says nothing about the token, so
// the user is asked for the password but the saved tokens stay.
TEST_F(DrevantApiServiceTest, RefreshWithoutNewTokenKeepsTheTokensAndAsksForThePassword) {
    rig.signIn();
    // A 403 with a token error starts a renewal just as a 401 does.
    erp.appRoute("GET", "users").reply(FakeErpServer::failureReply(403, "TOKEN_INVALID", "Token expirado"));
    erp.refreshRoute().reply(ScriptedReply::bytes(500, "<html>erro</html>", "text/html"));

    const auto e = thrown<DrevantReauthRequiredException>([&] { api.get("users"); });

    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), "Sessão expirada. Informe usuário e senha para continuar.");
    EXPECT_EQ(rig.auth.getAccessToken(), QString("access-0"));
}

// Status alone does not start a renewal. A 403 about permissions is reported with its own text,
// and a 401 whose body is not JSON fails in the parser.
TEST_F(DrevantApiServiceTest, RefusalWithoutATokenTextOrAJsonBodyIsNotRenewed) {
    rig.signIn();
    erp.appRoute("GET", "vendedores").reply(FakeErpServer::failureReply(403, "FORBIDDEN", "Sem permissão"));
    erp.appRoute("GET", "html").reply(ScriptedReply::bytes(401, "<html>Unauthorized</html>", "text/html"));

    EXPECT_EQ(thrown<PlainError>([&] { api.get("vendedores"); })->message(), "Sem permissão");
    EXPECT_TRUE(thrown<JsonFormatError>([&] { api.get("html"); })) << "the parser's own error";
    EXPECT_TRUE(erp.http().requestsTo("/api/v1/auth/refresh").isEmpty());
}

// Each row is one answer to a POST and the exception it must become. For a 413 the text comes from
// the body if it has one, an object without an error gives the short default, and an unreadable
// body or message gives the longer one. The code PAYLOAD_TOO_LARGE counts like a 413 even with
// status 400.
TEST_F(DrevantApiServiceTest, AnswersBecomeTheObjectOrTheirFailure) {
    rig.signIn();
    // The details are joined as plain text, "[a, b]", without the quotes JSON would have.
    const QJsonArray details{"nome é obrigatório", "cpf inválido"};
    // Each row fills one of the two message columns. An exception of the wrong kind is compared
    // with the empty column and so fails the row.
    const struct {
        const char *what;
        ScriptedReply reply;
        QString plainError; // empty: not a plain error
        QString tooLarge;   // empty: not a payload-too-large failure
    } cases[] = {
        {"413 with message",
         FakeErpServer::failureReply(413, "PAYLOAD_TOO_LARGE", "Lote grande demais"),
         {},
         "Lote grande demais"},
        {"413 without error", ScriptedReply::json(413, "{}"), {}, "Payload muito grande"},
        {"413 not JSON",
         ScriptedReply::bytes(413, "<html/>", "text/html"),
         {},
         "Payload muito grande. Reduza o tamanho da requisição."},
        {"413 message of another type",
         ScriptedReply::json(413, R"({"error":{"message":5}})"),
         {},
         "Payload muito grande. Reduza o tamanho da requisição."},
        {"code PAYLOAD_TOO_LARGE",
         FakeErpServer::failureReply(400, "PAYLOAD_TOO_LARGE", "Reduza o lote"),
         {},
         "Reduza o lote"},
        {"validation with details",
         FakeErpServer::failureReply(400, "VALIDATION_ERROR", "Dados inválidos", details),
         "Dados inválidos\nDetalhes: [nome é obrigatório, cpf inválido]",
         {}},
        {"validation without details",
         FakeErpServer::failureReply(400, "VALIDATION_ERROR", "Dados inválidos"),
         "Dados inválidos",
         {}},
        {"not found",
         FakeErpServer::failureReply(404, "NOT_FOUND", "Cliente não encontrado"),
         "Cliente não encontrado\nVerifique se os dados foram sincronizados corretamente.",
         {}},
        {"no error object", ScriptedReply::json(404, "{}"), "Erro na requisição: 404", {}},
        {"error of another type",
         ScriptedReply::json(500, R"({"error":"falhou"})"),
         "Erro na requisição: 500",
         {}},
        {"rate-limit message",
         FakeErpServer::failureReply(400, "X", "Muitas requisições por minuto"),
         "Muitas requisições. Tente novamente mais tarde.",
         {}},
        {"empty 2xx body",
         ScriptedReply::bytes(200, "", "application/json"),
         "Erro ao processar resposta da API: ",
         {}},
        // A page or text that is not the API's is told in a sentence: it would be stored on a
        // record and shown whole.
        {"HTML error page",
         ScriptedReply::bytes(502, "<html>Bad Gateway</html>", "text/html"),
         "Erro ao processar resposta da API: O servidor respondeu com uma página HTML (HTTP 502).",
         {}},
        {"HTML page with 200, no type",
         ScriptedReply::bytes(200, "  <!DOCTYPE html><p>Manutenção</p>", ""),
         "Erro ao processar resposta da API: O servidor respondeu com uma página HTML (HTTP 200).",
         {}},
        {"plain text",
         ScriptedReply::bytes(503, "upstream timed out", "text/plain"),
         "Erro ao processar resposta da API: O servidor respondeu com um texto que não é JSON (HTTP 503).",
         {}},
        {"empty redirect",
         ScriptedReply::bytes(301, "", "text/html"),
         "Erro ao processar resposta da API: O servidor respondeu sem conteúdo (HTTP 301).",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Queues one answer per row; a repeated request would take more than its row's share and
        // break the count after the loop.
        erp.appRoute("POST", "lote").then(c.reply);
        try {
            api.post("lote", {});
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "no failure";
        } catch (const PlainError &e) {
            EXPECT_EQ(e.message(), c.plainError);
        } catch (const PayloadTooLargeException &e) {
            EXPECT_EQ(e.message(), c.tooLarge);
        }
    }
    EXPECT_EQ(erp.appRequests("lote").size(), qsizetype(std::size(cases))) << "none of them is repeated";
}

// A 2xx answer is handed back as it came, even with "success" false, so callers must look at that
// field themselves. The body must still be a JSON object: an array or a number is valid JSON but
// gives a JsonTypeError.
TEST_F(DrevantApiServiceTest, SuccessfulAnswersComeBackWhole) {
    rig.signIn();
    erp.appRoute("GET", "falso").reply(ScriptedReply::json(200, FakeErpServer::failure("X", "não deu")));
    // In Latin-1 the "ã" is the single byte E3, which is not valid UTF-8 before an "o". The name
    // comes out right only if the charset of the header is used.
    erp.appRoute("GET", "latin1")
        .reply(ScriptedReply::bytes(200, QString(R"({"success":true,"data":{"nome":"São João"}})").toLatin1(),
                                    "application/json; charset=iso-8859-1"));
    erp.appRoute("GET", "lista").reply(ScriptedReply::json(200, "[1,2]"));
    erp.appRoute("GET", "numero").reply(ScriptedReply::json(201, "42"));

    const QJsonObject refused = api.get("falso");
    EXPECT_FALSE(refused.value("success").toBool());
    EXPECT_EQ(refused.value("error")["message"].toString(), "não deu");
    EXPECT_EQ(api.get("latin1").value("data")["nome"].toString(), "São João");
    EXPECT_TRUE(thrown<JsonTypeError>([&] { api.get("lista"); }));
    EXPECT_TRUE(thrown<JsonTypeError>([&] { api.get("numero"); }));
}

// Failures below HTTP reach the caller as HttpError with their kind, not turned into a PlainError
// or a request for the password.
TEST_F(DrevantApiServiceTest, TransportFailuresPassUnchanged) {
    rig.signIn();
    int closedPort = 0;
    {
        // The server lives just for this block. Its port is kept after it is gone, which gives an
        // address where nothing listens.
        ScriptedLoopbackServer gone;
        closedPort = gone.port();
    }
    rig.writeConfig("127.0.0.1", closedPort, ErpClientRig::cnpjDigits());
    EXPECT_EQ(thrown<HttpError>([&] { api.get("users"); })->kind(), HttpFailureKind::Connection);

    ErpClientRig https({.tls = true});
    https.signIn();
    // This client is not given the rig's trust in its certificate, so the handshake must fail.
    CurlHttpClient untrusting;
    DrevantApiService strict(untrusting, https.clock, https.sleeper, https.secureStore);
    DrevantAuthService strictAuth(strict, untrusting, https.clock, https.preferences, https.secureStore);
    // The two services need each other: the auth service takes the API service when built, so the
    // link back can be set only afterwards.
    strict.setAuthService(&strictAuth);
    EXPECT_EQ(thrown<HttpError>([&] { strict.get("users"); })->kind(), HttpFailureKind::Tls);
    https.erp.appRoute("GET", "users").reply(FakeErpServer::okReply(QJsonArray{}));
    EXPECT_NO_THROW(https.api.get("users")) << "the same server, trusted";
}

TEST_F(DrevantApiServiceTest, HealthCheckAnswersTrueOnlyFor200AndThrowsOnlyOn429) {
    DrevantApiService::Timeouts timeouts;
    // Shortens the limit so that the stalled answer below fails quickly instead of holding up the
    // test.
    timeouts.health = ErpClientRig::kFaultTimeout;
    api.setTimeouts(timeouts);
    // The stored host is a full API address with its own port, so the 0 is not used, and the check
    // must cut it back to the root to reach "/health".
    rig.writeConfig(erp.rootUrl() + "/api/v1/app/", 0, std::nullopt); // the root is still found
    const struct {
        const char *what;
        ScriptedReply reply;
        bool healthy;
    } cases[] = {
        {"200", ScriptedReply::json(200, "{}"), true},
        {"500", ScriptedReply::json(500, "{}"), false},
        {"204", ScriptedReply::bytes(204, {}, {}), false},
        {"slower than the limit", ScriptedReply::json(200, "{}").stalled(), false},
        {"hangs up", ScriptedReply::closeAbruptly(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        erp.healthRoute().then(c.reply);
        EXPECT_EQ(api.testConnection(), c.healthy);
    }
    ASSERT_FALSE(erp.http().requestsTo("/health").isEmpty());
    const LoggedRequest health = erp.http().requestsTo("/health").first();
    EXPECT_EQ(health.header("Accept"), QByteArray("application/json"));
    EXPECT_FALSE(health.header("Authorization").has_value());
    EXPECT_FALSE(health.header("X-Tenant-ID").has_value());

    // A 429 is not reported as an unhealthy server but thrown, with the same 900 s pause as for
    // ordinary requests.
    erp.healthRoute().then(ScriptedReply::json(429, "{}"));
    EXPECT_EQ(thrown<RateLimitException>([&] { api.testConnection(); })->retryAfter(),
              rig.clock.now().addSecs(900));

    rig.writeConfig("127.0.0.1", 1, std::nullopt);
    EXPECT_FALSE(api.testConnection()) << "server down";
    DatabaseHelper::instance().database()->execute("DELETE FROM config_postgres");
    rig.secureStore.write(EndpointConfigRepository::keyDrevantTestMode(), "true");
    // The test address points to the running fake server, so the false below does not come from an
    // address that cannot be reached.
    rig.secureStore.write(EndpointConfigRepository::keyDrevantTestBaseUrl(), erp.rootUrl());
    EXPECT_FALSE(api.testConnection()) << "no row: the test address is not consulted";
}

// The normal form is the bare host in lower case: outer spaces, scheme, port and path are dropped,
// and a blank or absent input gives nothing.
TEST(DrevantHostTest, HostRules) {
    const QString production = QString::fromLatin1(BuildSettings::kDrevantProductionAddress);
    EXPECT_EQ(normalizeDrevantHost("  HTTPS://ERP.Exemplo.COM:8443/api/v1/app  "),
              QString("erp.exemplo.com"));
    EXPECT_EQ(normalizeDrevantHost("http://10.0.0.5:3000"), QString("10.0.0.5"));
    EXPECT_FALSE(normalizeDrevantHost("   ").has_value());
    EXPECT_FALSE(normalizeDrevantHost(std::nullopt).has_value());

    // The check accepts a whole address, so the scheme, the port and the slash must not hide the
    // production host.
    EXPECT_TRUE(isDrevantHostProducaoCorvenne("https://" + production + ":443/"));
    EXPECT_FALSE(isDrevantHostProducaoCorvenne("10.0.0.5"));
    EXPECT_EQ(drevantSyncButtonIcon(production), DrevantSyncIcon::CloudSync);
    // An unknown host gets the plain icon, as the cloud icon is for the production server.
    EXPECT_EQ(drevantSyncButtonIcon(std::nullopt), DrevantSyncIcon::Sync);
}

} // namespace
