/*
 * Runs DrevantAuthService against a fake ERP server and checks how it stores, refreshes and
 * obtains tokens, and what text it gives the user when something fails. A test usually queues the
 * server's next reply, calls the service, then compares the returned value with three places that
 * hold state: the drevant_tokens row, the preferences and the API client's in-memory tokens. Many
 * tests are tables of cases run through one rig, so saved state passes from row to row unless the
 * loop resets it. Requests recorded by the fake show what was sent, or that the service gave up
 * before sending.
 */
#include "services/DrevantAuthService.h"

#include "database/DatabaseHelper.h"
#include "platform/ScriptedHttpClient.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "support/LogFileCapture.h"
#include "support/erp/ErpClientRig.h"
#include "utils/JsonValues.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The opening characters of both tokens matter: the summary test expects the preview "eyJh...",
// and the log test searches for the first four of each.
const QString kLongAccess = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.acesso-secreto-123456");
const QString kLongRefresh = QStringLiteral("rf-segredo-renovacao-987654");

// GoogleTest builds a new fixture object for each test, so the rig and its fake server are not
// carried from one test to the next.
class DrevantAuthServiceTest : public testing::Test {
protected:
    ErpClientRig rig;
    // These references point into `rig`, so `rig` must stay declared first: members are
    // initialised in declaration order.
    FakeErpServer &erp = rig.erp;
    DrevantAuthService &auth = rig.auth;

    // Reads the table directly instead of through the service, so a test sees the stored form of
    // the tokens. An empty table gives an empty DbRow instead of an error.
    DbRow tokenRow() const {
        return DatabaseHelper::instance()
            .database()
            ->queryFirst("SELECT * FROM drevant_tokens")
            .value_or(DbRow());
    }
    // An empty list here means the service decided against refreshing without contacting the
    // server.
    QList<LoggedRequest> refreshes() const { return erp.http().requestsTo("/api/v1/auth/refresh"); }
    QList<LoggedRequest> logins() const { return erp.appRequests("auth/login"); }
};

TEST_F(DrevantAuthServiceTest, TokensAreSealedAtRestAndReadBack) {
    // The spaces around the access token are deliberate: the later comparisons with the bare
    // constant hold only if adoption trims before saving.
    auth.usarSessaoPivra("  " + kLongAccess + " ", kLongRefresh);

    const DbRow row = tokenRow();
    // The "v2:" prefix marks a sealed value, and it has to be looked for in the raw row because
    // getAccessToken returns the opened text.
    for (const QString column : {"access_token", "refresh_token"}) {
        EXPECT_TRUE(row.value(column).toString().startsWith("v2:")) << column.toStdString();
        EXPECT_FALSE(row.value(column).toString().contains("segredo"));
    }
    EXPECT_EQ(auth.getAccessToken(), kLongAccess);
    EXPECT_EQ(rig.api.accessToken(), kLongAccess);
    EXPECT_FALSE(rig.api.tokensCarregados()) << "the next request reads the saved tokens again";

    // Emptying the client's copies first means the values seen after carregarTokens can have come
    // only from the sealed row.
    rig.api.setAccessToken(std::nullopt);
    rig.api.setRefreshToken(std::nullopt);
    auth.carregarTokens();
    EXPECT_EQ(rig.api.accessToken(), kLongAccess);
    EXPECT_EQ(rig.api.refreshToken(), kLongRefresh);
}

TEST_F(DrevantAuthServiceTest, ATokenThatDoesNotOpenCountsAsNone) {
    const auto db = DatabaseHelper::instance().database();
    // Writes the row behind the service's back with unsealed text, which lacks the "v2:" prefix.
    // The row exists and both columns are filled, yet the service must act as if no token were
    // saved.
    db->execute("INSERT INTO drevant_tokens (access_token, refresh_token, data_atualizacao) VALUES (?, ?, ?)",
                {"eyJ-guardado-em-claro", "refresh-em-claro", "2024-01-01T00:00:00.000"});

    EXPECT_FALSE(auth.temTokensSalvos());
    EXPECT_FALSE(auth.refreshAccessToken());
    // The unreadable refresh token must not be sent to the server either, so the false above comes
    // from the local check.
    EXPECT_TRUE(refreshes().isEmpty());
    EXPECT_THROW(rig.api.get("users"), DrevantReauthRequiredException) << "the user logs in again";

    // A second store brings a different key while the database stays the same. `elsewhere`
    // therefore finds the row that `auth` has just sealed but cannot open it.
    InMemorySecureStore otherKey;
    auth.usarSessaoPivra(kLongAccess, kLongRefresh);
    DrevantAuthService elsewhere(rig.api, rig.http, rig.clock, rig.preferences, otherKey);
    EXPECT_FALSE(elsewhere.getAccessToken().has_value()) << "sealed under another key";

    // A missing table is treated like a missing token: the read returns nothing instead of
    // throwing, and it leaves a new table behind for the next save.
    db->execute("DROP TABLE drevant_tokens");
    EXPECT_FALSE(auth.getAccessToken().has_value());
    EXPECT_TRUE(db->tableExists("drevant_tokens")) << "made again when found missing";
}

TEST_F(DrevantAuthServiceTest, AdoptionWithoutRefreshTokenKeepsTheSavedOne) {
    auth.usarSessaoPivra(kLongAccess, kLongRefresh);
    // A refresh token of blanks counts as absent, so only the access token is replaced in the row.
    auth.usarSessaoPivra("novo-acesso-12345", "   ");

    EXPECT_EQ(auth.getAccessToken(), QString("novo-acesso-12345"));
    EXPECT_EQ(auth.getTokenInfo().value("refreshTokenLength").toInt(), kLongRefresh.size());
    // Row and client differ here: the row keeps the earlier refresh token while the client's copy
    // is cleared, and loading from the row brings the two together again.
    EXPECT_FALSE(rig.api.refreshToken().has_value()) << "until the next reload";
    // The exact time can be expected because the service is given the rig's clock instead of
    // reading the system time.
    EXPECT_EQ(tokenRow().value("data_atualizacao").toString(), "2024-03-05T10:00:00.000");

    // A blank access token is an error, unlike a blank refresh token. ADD_FAILURE catches the case
    // where nothing is thrown, and an exception of another type escapes the handler and fails the
    // test too.
    try {
        auth.usarSessaoPivra("  ", kLongRefresh);
        ADD_FAILURE();
    } catch (const PlainError &e) {
        EXPECT_EQ(e.message(), "Token do Pivra ausente.");
    }
}

TEST_F(DrevantAuthServiceTest, RefreshAnswers) {
    // refreshAccessToken reports in four ways: it returns true or false, or throws one of two
    // exceptions. The enum folds these into one value that a table row can state.
    enum Outcome { False, True, Reauth, RateLimit };
    // Saved tokens are dropped only when the answer condemns the refresh token itself, by code or
    // by message. A 401 with TOKEN_INVALID, a malformed success, a 500 page or a broken connection
    // just yields false and leaves access-0 and refresh-0 in place, so a later attempt can still
    // use them.
    const struct {
        const char *what;
        std::optional<ScriptedReply> reply; // none: the fake's own refresh
        Outcome outcome;
        QString accessAfter;
        QString refreshAfter; // empty: no saved refresh token
    } cases[] = {
        {"new pair", std::nullopt, True, "access-1", "refresh-1"},
        {"access only", FakeErpServer::okReply(QJsonObject{{"accessToken", "so-acesso-1"}}), True,
         "so-acesso-1", "refresh-0"},
        {"success without data", ScriptedReply::json(200, R"({"success":true})"), False, "access-0",
         "refresh-0"},
        {"success false", ScriptedReply::json(200, R"({"success":false,"data":{"accessToken":"x"}})"), False,
         "access-0", "refresh-0"},
        {"token of another type", FakeErpServer::okReply(QJsonObject{{"accessToken", 123}}), False,
         "access-0", "refresh-0"},
        {"not JSON", ScriptedReply::bytes(200, "ok", "text/plain"), False, "access-0", "refresh-0"},
        {"refresh expired code",
         FakeErpServer::failureReply(401, "REFRESH_TOKEN_EXPIRED", "x"),
         Reauth,
         {},
         {}},
        {"refresh invalid code",
         FakeErpServer::failureReply(400, "REFRESH_TOKEN_INVALID", "x"),
         Reauth,
         {},
         {}},
        {"message names the refresh token",
         FakeErpServer::failureReply(400, "X", "O refresh token está expirado"),
         Reauth,
         {},
         {}},
        {"access token refused", FakeErpServer::failureReply(401, "TOKEN_INVALID", "Token inválido"), False,
         "access-0", "refresh-0"},
        {"server error page", ScriptedReply::bytes(500, "<html/>", "text/html"), False, "access-0",
         "refresh-0"},
        {"hangs up", ScriptedReply::closeAbruptly(), False, "access-0", "refresh-0"},
        {"rate limit", ScriptedReply::json(429, "{}"), RateLimit, "access-0", "refresh-0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the same pair back for each row, since an earlier row may have replaced or erased
        // it.
        rig.signIn("access-0", "refresh-0");
        if (c.reply)
            erp.refreshRoute().then(*c.reply);
        Outcome outcome = False;
        try {
            outcome = auth.refreshAccessToken() ? True : False;
        } catch (const DrevantReauthRequiredException &e) {
            // The message is fixed by the service: the replies in these rows say "x" or name the
            // expired token, and neither text reaches the user.
            outcome = Reauth;
            EXPECT_EQ(e.message(), "Sessão expirada. Informe usuário e senha para sincronizar.");
        } catch (const RateLimitException &e) {
            outcome = RateLimit;
            // The 429 body is just {} and names no waiting time, so the expected wait is 900
            // seconds, or 15 minutes, from the rig's clock.
            EXPECT_EQ(e.retryAfter(), rig.clock.now().addSecs(900));
        }
        EXPECT_EQ(outcome, c.outcome);
        // Reauth rows leave accessAfter as a null QString, which compares equal to the "" used
        // when no token is saved.
        EXPECT_EQ(auth.getAccessToken().value_or(""), c.accessAfter);
        EXPECT_EQ(auth.getTokenInfo().value("hasRefreshToken").toBool(), !c.refreshAfter.isEmpty());
        // A successful refresh must update the client in memory as well as the row, or its next
        // request would carry the old token.
        if (outcome == True) {
            EXPECT_EQ(rig.api.accessToken(), c.accessAfter);
        }
        if (outcome == Reauth) {
            EXPECT_FALSE(rig.api.accessToken().has_value());
        }
    }

    // The first recorded refresh belongs to the "new pair" row. It identifies the company by
    // header and carries the refresh token in the body, but does not send the old access token.
    const LoggedRequest sent = refreshes().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.jsonBody(), (QJsonObject{{"refreshToken", "refresh-0"}}));
    EXPECT_EQ(sent.header("X-Tenant-ID"), QByteArray("12345678000199"));
    EXPECT_FALSE(sent.header("Authorization").has_value());
}

TEST_F(DrevantAuthServiceTest, RefreshNeedsBothSavedTokens) {
    EXPECT_FALSE(auth.refreshAccessToken()) << "nothing saved";
    // With nothing saved before, an empty refresh token has no earlier value to fall back on, so
    // the row holds an access token alone.
    auth.usarSessaoPivra(kLongAccess, "");
    EXPECT_FALSE(auth.refreshAccessToken()) << "no refresh token";
    EXPECT_TRUE(refreshes().isEmpty());
}

TEST_F(DrevantAuthServiceTest, LoginIsRefusedBeforeAnyRequestWhenItCannotWork) {
    // Two kinds of refusal are covered. Input that is too short (2 of 3 characters, 5 of 6) leaves
    // tenantNaoConfigurado false, while a missing or malformed company sets it, so a caller can
    // tell a typing mistake from a setup problem. "123.456.789-01" has 11 digits, but a CNPJ has
    // 14.
    const struct {
        const char *what;
        QString usuario;
        QString senha;
        std::optional<QString> cnpj; // the stored row's
        bool row;
        QString mensagem;
        bool tenant;
    } cases[] = {
        {"short user", "ab", "segredo1", "12345678000199", true, "Usuário deve ter no mínimo 3 caracteres",
         false},
        {"short password", "joao", "12345", "12345678000199", true,
         "Senha deve ter no mínimo 6 caracteres para autenticação na API", false},
        {"no row", "joao", "segredo1", std::nullopt, false,
         "Entre novamente pelo Pivra para carregar o Drevant autorizado antes de sincronizar.", true},
        {"no company", "joao", "segredo1", std::nullopt, true,
         "Entre novamente pelo Pivra para carregar a empresa autorizada antes de sincronizar.", true},
        {"11 digits", "joao", "segredo1", "123.456.789-01", true,
         "O Pivra retornou uma identificacao de empresa invalida para o Drevant.", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the configuration left by the rig or the previous row. Without this the "no row"
        // case would find a valid company and go on to the server.
        DatabaseHelper::instance().database()->execute("DELETE FROM config_postgres");
        if (c.row)
            rig.writeConfig(erp.host(), erp.port(), c.cnpj);
        const QVariantMap result = auth.login(c.usuario, c.senha);
        EXPECT_FALSE(result.value("sucesso").toBool());
        EXPECT_EQ(result.value("mensagem").toString(), c.mensagem);
        EXPECT_EQ(result.value("tenantNaoConfigurado").toBool(), c.tenant);
    }
    // Checked once after the loop, this covers all the rows: none of the refusals came from the
    // server.
    EXPECT_TRUE(erp.requests().isEmpty());
}

TEST_F(DrevantAuthServiceTest, SuccessfulLoginSavesTokensAndSealedCredentials) {
    erp.setAccount("joao", "segredo1");
    // Sets the flag beforehand so that finding it false later proves that login cleared it, making
    // the next request reload the saved tokens.
    rig.api.setTokensCarregados(true);

    const QVariantMap result = auth.login("joao", "segredo1");

    EXPECT_TRUE(result.value("sucesso").toBool());
    EXPECT_EQ(result.value("mensagem").toString(), "Login realizado com sucesso");
    EXPECT_EQ(result.value("accessToken").toString(), "access-1");
    EXPECT_EQ(result.value("refreshToken").toString(), "refresh-1");
    EXPECT_EQ(result.value("user").toMap().value("usuario").toString(), "joao");
    EXPECT_EQ(result.value("tenant").toMap().value("cnpj").toString(), "12345678000199");
    EXPECT_EQ(auth.getAccessToken(), QString("access-1"));
    EXPECT_EQ(rig.api.accessToken(), QString("access-1"));
    EXPECT_FALSE(rig.api.tokensCarregados());
    // The user name is sealed as well as the password, so neither may appear in the stored
    // preferences.
    for (const QString &key : {DrevantAuthService::keyUsuario(), DrevantAuthService::keySenha()}) {
        const QString stored = rig.preferences.getString(key).value_or("");
        EXPECT_TRUE(stored.startsWith("v2:")) << key.toStdString();
        EXPECT_FALSE(stored.contains("joao") || stored.contains("segredo1"));
    }
    // Shows that the sealed user name can be opened again, not merely that it was stored.
    EXPECT_EQ(auth.obterUsuarioSalvoParaReautenticacao(), QString("joao"));

    const LoggedRequest sent = logins().first();
    EXPECT_EQ(sent.jsonBody(), (QJsonObject{{"usuario", "joao"}, {"senha", "segredo1"}}));
    EXPECT_EQ(sent.header("X-Tenant-ID"), QByteArray("12345678000199"));

    // The queued reply replaces the fake's normal answer for one login and leaves out the refresh
    // token. The saved "refresh-1" must survive, so the reported length stays 9.
    erp.loginRoute().then(FakeErpServer::okReply(QJsonObject{{"accessToken", "sem-refresh-1"}}));
    EXPECT_TRUE(auth.login("joao", "segredo1").value("sucesso").toBool());
    EXPECT_EQ(auth.getAccessToken(), QString("sem-refresh-1"));
    EXPECT_EQ(auth.getTokenInfo().value("refreshTokenLength").toInt(), QString("refresh-1").size())
        << "a login without refresh token keeps the saved one";
}

TEST_F(DrevantAuthServiceTest, LoginFailureTexts) {
    // The rows fix an order of choice. A known code decides first, even against the status:
    // TENANT_NOT_FOUND beats 500. Statuses such as 401, 403, 404 and 502 have their own texts.
    // Otherwise the server's message is shown if it reads like one for people, and a general text
    // replaces technical ones. "UsuÃ¡rio" is UTF-8 read as Latin-1, which must be turned back into
    // "Usuário".
    const struct {
        const char *what;
        ScriptedReply reply;
        QString mensagem;
    } cases[] = {
        {"wrong password", FakeErpServer::failureReply(401, "INVALID_CREDENTIALS", "Senha errada"),
         "Usuário ou senha incorretos."},
        {"401 without code", ScriptedReply::json(401, "{}"), "Usuário ou senha incorretos."},
        {"403", ScriptedReply::json(403, "{}"), "Acesso negado. Verifique suas permissões."},
        {"404 HTML", ScriptedReply::bytes(404, "<html/>", "text/html"),
         "Serviço não encontrado neste endereço. Confira host e porta nas configurações."},
        {"502 HTML", ScriptedReply::bytes(502, "<html>Bad Gateway</html>", "text/html"),
         "O servidor está indisponível no momento. Tente novamente em alguns minutos."},
        {"code wins over status", FakeErpServer::failureReply(500, "TENANT_NOT_FOUND", "x"),
         "Nao encontramos o cadastro desta empresa no servidor. Verifique se ela esta liberada no Pivra ou "
         "peca "
         "ao suporte para liberar o acesso."},
        {"technical message", FakeErpServer::failureReply(400, "X", "NullPointerException at Login.java:12"),
         "Não foi possível conectar. Verifique o endereço do servidor e tente novamente."},
        {"C++ error text", FakeErpServer::failureReply(400, "X", "Error: C++ std::bad_alloc"),
         "Não foi possível conectar. Verifique o endereço do servidor e tente novamente."},
        {"server message repaired", FakeErpServer::failureReply(400, "X", "UsuÃ¡rio bloqueado"),
         "Usuário bloqueado"},
        {"400 not JSON", ScriptedReply::bytes(400, "ruim", "text/plain"),
         "Não foi possível conectar. Verifique o endereço do servidor e tente novamente."},
        {"200 refused by code", ScriptedReply::json(200, FakeErpServer::failure("USER_NOT_FOUND", "x")),
         "Usuário não encontrado no servidor. Sincronize os usuários ou confira o login."},
        {"200 refused with message", ScriptedReply::json(200, FakeErpServer::failure("X", "Usuário inativo")),
         "Usuário inativo"},
        {"200 refused, technical", ScriptedReply::json(200, FakeErpServer::failure("X", "StackTrace: ...")),
         "Não foi possível concluir o login. Verifique usuário e senha e tente novamente."},
        {"200 token of another type", FakeErpServer::okReply(QJsonObject{{"accessToken", 5}}),
         "Não foi possível concluir o login. Verifique usuário e senha e tente novamente."},
        {"200 not JSON", ScriptedReply::bytes(200, "<html/>", "text/html"),
         "Resposta inválida do servidor. Tente novamente ou atualize o aplicativo."},
        {"200 list", ScriptedReply::json(200, "[]"),
         "Resposta inválida do servidor. Tente novamente ou atualize o aplicativo."},
        {"hangs up", ScriptedReply::closeAbruptly(),
         "Não foi possível conectar ao servidor. Verifique o endereço, a internet e se o equipamento está na "
         "rede "
         "correta."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The reply is used up by the next login, so one has to be queued for each row.
        erp.loginRoute().then(c.reply);
        const QVariantMap result = auth.login("joao", "segredo1");
        EXPECT_FALSE(result.value("sucesso").toBool());
        EXPECT_EQ(result.value("mensagem").toString(), c.mensagem);
    }
    // Holds after the whole table: no failed login, including those answered with status 200, may
    // leave tokens or credentials behind.
    EXPECT_FALSE(auth.temTokensSalvos());
    EXPECT_FALSE(rig.preferences.contains(DrevantAuthService::keyUsuario()));

    // Kept out of the table because it also sets the rateLimit flag. Login reports a 429 in its
    // result map, where refreshAccessToken throws RateLimitException.
    erp.loginRoute().then(ScriptedReply::json(429, "{}"));
    const QVariantMap limited = auth.login("joao", "segredo1");
    EXPECT_EQ(limited.value("mensagem").toString(), "Muitas requisições. Tente novamente mais tarde.");
    EXPECT_TRUE(limited.value("rateLimit").toBool());
}

TEST_F(DrevantAuthServiceTest, LoginTransportFailureTexts) {
    // Later checks refer to these rows by position, cases[0] for the time-out and cases[2] for
    // TLS, so the order must be kept.
    const struct {
        HttpFailureKind kind;
        QString mensagem;
    } cases[] = {
        {HttpFailureKind::Timeout,
         "O servidor não respondeu a tempo. Verifique o endereço nas configurações, a "
         "rede e se o serviço está no ar."},
        {HttpFailureKind::Connection,
         "Não foi possível conectar ao servidor. Verifique o endereço, a internet e "
         "se o equipamento está na rede correta."},
        {HttpFailureKind::Tls,
         "Falha na conexão segura (HTTPS). Verifique o endereço e o certificado do servidor."},
        {HttpFailureKind::Other,
         "Falha na comunicação com o servidor. Verifique o endereço e tente novamente."},
    };
    // Stands in for the network, so each failure kind can be produced directly without a server.
    // `offline` shares everything else with the rig.
    ScriptedHttpClient scripted;
    DrevantAuthService offline(rig.api, scripted, rig.clock, rig.preferences, rig.secureStore);
    for (const auto &c : cases) {
        scripted.enqueueFailure(c.kind);
        EXPECT_EQ(offline.login("joao", "segredo1").value("mensagem").toString(), c.mensagem);
        // Without an override, a login is limited to 10 seconds in total.
        EXPECT_EQ(scripted.requests().last().timeouts.total, std::chrono::milliseconds(10000));
    }

    // The same kinds as a real server produces them.
    ErpClientRig https({.tls = true});
    // This client has not been given the fake's certificate to trust, so the handshake fails and a
    // real TLS error takes the place of the scripted one.
    CurlHttpClient untrusting;
    DrevantAuthService strict(https.api, untrusting, https.clock, https.preferences, https.secureStore);
    EXPECT_EQ(strict.login("joao", "segredo1").value("mensagem").toString(), cases[2].mensagem);

    // Aims the client at the first fake again, since the https rig was set up after it and the
    // remaining check goes through `auth`.
    rig.pointAtFake();
    DrevantApiService::Timeouts quick;
    // Shortens the 10-second limit so that the stalled reply times out quickly.
    quick.token = 200ms;
    rig.api.setTimeouts(quick);
    erp.loginRoute().then(ScriptedReply::json(200, "{}").stalled());
    EXPECT_EQ(auth.login("joao", "segredo1").value("mensagem").toString(), cases[0].mensagem);
}

TEST_F(DrevantAuthServiceTest, AutomaticLoginUsesTheSavedCredentialsAndForgetsThemOnFailure) {
    EXPECT_FALSE(auth.tentarLoginAutomatico());
    EXPECT_TRUE(erp.requests().isEmpty()) << "nothing saved, nothing sent";

    erp.setAccount("joao", "segredo1");
    // ASSERT stops the test here, because the automatic login below has nothing to use unless this
    // one saved the credentials.
    ASSERT_TRUE(auth.login("joao", "segredo1").value("sucesso").toBool());
    EXPECT_TRUE(auth.tentarLoginAutomatico());
    // One request from the manual login and one from the automatic one: the latter asks the server
    // again instead of reusing the saved token.
    EXPECT_EQ(logins().size(), 2);

    // The credentials are erased after any of these failures, even a rate limit or a dropped
    // connection, which say nothing about whether the password is still right.
    const struct {
        const char *what;
        ScriptedReply reply;
    } failures[] = {
        {"password changed", FakeErpServer::failureReply(401, "INVALID_CREDENTIALS", "x")},
        {"rate limit", ScriptedReply::json(429, "{}")},
        {"server gone", ScriptedReply::closeAbruptly()},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.what);
        // Each round must log in afresh because the round before erased the credentials. The bad
        // reply is queued only afterwards, or this login would use it up.
        ASSERT_TRUE(auth.login("joao", "segredo1").value("sucesso").toBool());
        erp.loginRoute().then(f.reply);
        EXPECT_FALSE(auth.tentarLoginAutomatico());
        EXPECT_FALSE(rig.preferences.contains(DrevantAuthService::keyUsuario()));
        EXPECT_FALSE(rig.preferences.contains(DrevantAuthService::keySenha()));
        EXPECT_FALSE(auth.obterUsuarioSalvoParaReautenticacao().has_value());
    }
}

TEST_F(DrevantAuthServiceTest, NoSecretReachesTheLog) {
    // Capture has to begin before the first call, so that the lines written by the successful
    // login are examined too.
    LogFileCapture log;
    erp.setAccount("joao", "senha-muito-secreta");
    auth.login("joao", "senha-muito-secreta");
    auth.usarSessaoPivra(kLongAccess, kLongRefresh);
    // Makes the fake accept this refresh token, so the refresh succeeds and issues a new access
    // token, which is among the secrets searched for below.
    erp.acceptRefreshToken(kLongRefresh);
    auth.refreshAccessToken();
    // The server has forgotten the refresh token by now: it refuses it, and the warning says so.
    auth.usarSessaoPivra(kLongAccess, kLongRefresh);
    EXPECT_THROW(auth.refreshAccessToken(), DrevantReauthRequiredException);
    erp.loginRoute().then(ScriptedReply::closeAbruptly());
    auth.login("joao", "senha-muito-secreta");

    // The warnings of the refused refresh and the failed login are written in every build type.
    const QStringList lines = log.finish();
    // Proves that the capture worked and the refusal was logged. With no lines at all, the loop
    // below would pass without checking anything.
    ASSERT_FALSE(lines.filter("Refresh token recusado").isEmpty());
    for (const QString &line : lines) {
        // The four-character prefixes are stricter than the full tokens: even the short preview
        // offered by getTokenInfo must stay out of the log.
        for (const QString &secret : {QString("senha-muito-secreta"), kLongAccess, kLongRefresh,
                                      erp.lastIssuedAccessToken(), kLongAccess.left(4), kLongRefresh.left(4)})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

TEST_F(DrevantAuthServiceTest, TokenSummaryShowsLengthsAndAtMostFourCharacters) {
    QVariantMap info = auth.getTokenInfo();
    EXPECT_FALSE(info.value("hasAccessToken").toBool());
    EXPECT_EQ(info.value("accessTokenPreview").toString(), "N/A");
    EXPECT_EQ(info.value("refreshTokenLength").toInt(), 0);

    // "curto" has only five characters, so showing four would give away nearly all of it. It is
    // masked as "***", while the long token shows "eyJh...".
    auth.usarSessaoPivra(kLongAccess, "curto");
    info = auth.getTokenInfo();
    EXPECT_TRUE(info.value("hasAccessToken").toBool());
    EXPECT_EQ(info.value("accessTokenLength").toInt(), kLongAccess.size());
    EXPECT_EQ(info.value("accessTokenPreview").toString(), "eyJh...");
    EXPECT_EQ(info.value("refreshTokenPreview").toString(), "***");
}

TEST_F(DrevantAuthServiceTest, UserTextForAnyFailure) {
    // The rows go from typed failures to plain text. The exception's type decides where it is
    // known; otherwise words such as "TimeoutException" or "Failed host lookup" inside the message
    // pick the text, and a message matching nothing is passed on unchanged.
    const struct {
        const char *what;
        // A callable that throws is stored instead of an exception object, because copying into a
        // std::exception would slice off the derived type that the function depends on.
        std::function<void()> raise;
        QString text;
    } cases[] = {
        {"re-login", [] { throw DrevantReauthRequiredException("Sessão expirada. Faça login."); },
         "Sessão expirada. Faça login."},
        {"time-out", [] { throw HttpError(HttpFailureKind::Timeout); },
         "O servidor não respondeu a tempo. Verifique o endereço nas configurações, a rede e se o serviço "
         "está no "
         "ar."},
        {"bad JSON", [] { JsonValues::parseObject("{"); },
         "Resposta inválida do servidor. Tente novamente ou atualize o aplicativo."},
        {"time-out named in the text", [] { throw PlainError("TimeoutException after 0:00:10"); },
         "O servidor não respondeu a tempo. Verifique o endereço nas configurações, a rede e se o serviço "
         "está no "
         "ar."},
        {"socket named in the text", [] { throw PlainError("Failed host lookup: erp"); },
         "Não foi possível conectar ao servidor. Verifique o endereço e a rede."},
        {"the application's own failure",
         [] { throw PlainError("Drevant nao definido pelo Pivra. Faca login novamente."); },
         "Drevant nao definido pelo Pivra. Faca login novamente."},
        {"anything else", [] { throw std::runtime_error("UNIQUE constraint failed: lojas.codigo"); },
         "UNIQUE constraint failed: lojas.codigo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.raise();
            // Reached only if raise() returned normally, which would otherwise let the row pass
            // unchecked.
            ADD_FAILURE();
        } catch (const std::exception &e) {
            // The argument is a plain std::exception reference, so the function has to find the
            // real type at run time, as it would in a general catch block.
            EXPECT_EQ(DrevantAuthService::mensagemErroParaUsuario(e), c.text);
        }
    }
}

} // namespace
