/*
 * Runs the postal-code and company lookups against local fake servers and checks the request sent,
 * the fields read and the result of each kind of failure. A test scripts a reply for one code,
 * calls the service with the fake's baseUrl(), then reads the fake's request log. Input that must
 * be refused before any traffic goes through a ScriptedHttpClient instead, whose log has to stay
 * empty. Failures end in an empty result and not in an exception, but the company lookup reports a
 * 429 answer separately, with a text.
 */
#include "modules/client/services/CepService.h"
#include "modules/client/services/CnpjService.h"
#include "modules/client/services/ConsultaPublica.h"
#include "platform/ScriptedHttpClient.h"
#include "support/lookup/FakeCepServer.h"
#include "support/lookup/FakeCnpjServer.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Far past an ordinary answer on a busy machine; the answer slower than the limit never comes
// while the test runs (ScriptedReply::stalled), so the limit is what ends it.
constexpr auto kLimit = 5s;

// The lookups go to public services, so headers that carry a login, a session or a tenant must not
// be sent with them.
void expectPublicRequest(const LoggedRequest &request, const QString &path) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, path);
    for (const char *header : {"Authorization", "Cookie", "X-Tenant-ID"})
        EXPECT_FALSE(request.header(header).has_value()) << header;
}

TEST(CepServiceTest, AKnownCodeGivesEveryFieldFromOneRequest) {
    FakeCepServer fake;
    fake.serve("01001000", FakeCepServer::se());
    // The hyphen is removed for the path, and the extra slash at the end of the base address must
    // not produce a double slash: the logged path is exactly "/ws/01001000/json/".
    const std::optional<CepData> data = CepService::buscarPorCep("01001-000", fake.baseUrl() + "/");
    // The assertion stops the test here if nothing was logged, because first() on an empty list is
    // not allowed.
    ASSERT_EQ(fake.requests().size(), 1);
    expectPublicRequest(fake.requests().first(), "/ws/01001000/json/");
    const CepData expected{"01001-000", "Praça da Sé", "Sé", "São Paulo", "SP", "3550308"};
    EXPECT_EQ(data, expected);

    // The city code may arrive as a JSON number and is turned into text: 3550308 becomes
    // "3550308". This tolerance does not extend to the street, as the next test shows.
    QJsonObject numeric = FakeCepServer::se();
    numeric["ibge"] = 3550308;
    numeric["bairro"] = QJsonValue::Null;
    fake.serve("01001000", numeric);
    const std::optional<CepData> numericData = CepService::buscarPorCep("01001000", fake.baseUrl());
    ASSERT_TRUE(numericData);
    EXPECT_EQ(numericData->ibge, "3550308");
    EXPECT_EQ(numericData->bairro, std::nullopt) << "null counts as absent";
}

TEST(CepServiceTest, EveryFailureGivesNone) {
    // One field of the wrong type discards the whole answer, not just that field.
    QJsonObject streetAsNumber = FakeCepServer::se();
    streetAsNumber["logradouro"] = 5;
    QJsonObject withoutCep = FakeCepServer::se();
    withoutCep.remove("cep");
    // The 404, 500 and 301 replies carry a complete, valid body, so the status alone must lead to
    // an empty result. The oversized body is well-formed JSON with a cep, slightly over 1.1
    // million bytes, so a syntax error is not what rejects it.
    const struct {
        const char *name;
        ScriptedReply reply;
    } cases[] = {
        {"erro true", ScriptedReply::json(200, QByteArray(R"({"erro": true})"))},
        {"404", ScriptedReply::json(404, FakeCepServer::se())},
        {"500", ScriptedReply::json(500, FakeCepServer::se())},
        {"301", ScriptedReply::json(301, FakeCepServer::se()).withHeader("Location", "/ws/01001000/json")},
        {"not JSON", ScriptedReply::bytes(200, "<html>Erro</html>", "text/html")},
        {"an array", ScriptedReply::json(200, QByteArray("[{\"cep\":\"01001-000\"}]"))},
        {"street as a number", ScriptedReply::json(200, streetAsNumber)},
        {"no cep", ScriptedReply::json(200, withoutCep)},
        {"oversized body",
         ScriptedReply::bytes(200,
                              QByteArray(R"({"cep":"01001-000","x":")") + QByteArray(1100000, 'x') + "\"}",
                              "application/json")},
        {"slower than the limit", ScriptedReply::json(200, FakeCepServer::se()).stalled()},
        {"hang-up", ScriptedReply::closeAbruptly()},
    };
    for (const auto &c : cases) {
        // A new fake per case starts with an empty log, so the count of one below also proves that
        // the redirect is not followed and that a failure is not retried.
        FakeCepServer fake;
        fake.route("01001000").reply(c.reply);
        EXPECT_EQ(CepService::buscarPorCep("01001000", fake.baseUrl(), kLimit), std::nullopt) << c.name;
        EXPECT_EQ(fake.requests().size(), 1) << c.name << ": never repeated";
    }

    QString stoppedUrl;
    {
        // Leaving this block destroys the fake while its address is kept, so the call below goes
        // to a server that is gone.
        FakeCepServer stopped;
        stoppedUrl = stopped.baseUrl();
    }
    EXPECT_EQ(CepService::buscarPorCep("01001000", stoppedUrl, kLimit), std::nullopt) << "fake stopped";
}

TEST(CepServiceTest, NoRequestWithoutEightDigitsOrASafeAddress) {
    // The client is passed in so that its log can show that the refusals happen before any request
    // is made.
    auto http = std::make_shared<ScriptedHttpClient>();
    // Seven digits, none, nine, and eight full-width digits: the last has the right length but
    // does not consist of ASCII digits.
    for (const char *cep : {"0100100", "", "010010001", "０１００１０００"})
        EXPECT_EQ(CepService::buscarPorCep(cep, "https://cep.example", kLimit, *http), std::nullopt) << cep;
    for (const char *unsafe : {"http://cep.example", "ftp://127.0.0.1", "file:///etc", "", "https://"})
        EXPECT_EQ(CepService::buscarPorCep("01001000", unsafe, kLimit, *http), std::nullopt) << unsafe;
    EXPECT_TRUE(http->requests().isEmpty()) << http->requests().value(0).url.toStdString();

    // Plain http is accepted for the local machine, by name or by IPv4 or IPv6 address; this is
    // what lets the fakes above be reached.
    for (const char *allowed :
         {"https://viacep.com.br", "http://127.0.0.1:8080", "http://localhost:1", "http://[::1]:2"})
        EXPECT_TRUE(ConsultaPublica::enderecoPermitido(allowed)) << allowed;
    EXPECT_EQ(CepService::baseUrlPadrao(), "https://viacep.com.br");
}

TEST(CnpjServiceTest, AKnownCompanyGivesItsData) {
    FakeCnpjServer fake;
    fake.serve("12345678000190", FakeCnpjServer::empresa());
    // The punctuation is stripped before the request, so the path holds the fourteen digits alone.
    const CnpjServiceResult result = CnpjService::buscarPorCnpj("12.345.678/0001-90", fake.baseUrl());
    ASSERT_EQ(fake.requests().size(), 1);
    expectPublicRequest(fake.requests().first(), "/cnpj/12345678000190");
    EXPECT_FALSE(result.rateLimit);
    ASSERT_TRUE(result.data);
    // Designated initialisers must follow the order in which CnpjData declares its fields, so
    // reordering the struct means reordering this list.
    const CnpjData expected{.razaoSocial = "ACME COMERCIO LTDA",
                            .nomeFantasia = "Acme",
                            .inscricaoEstadual = "222222222222",
                            .telefone = "1133334444",
                            .email = "contato@acme.com.br",
                            .logradouro = "das Flores",
                            .numero = "100",
                            .complemento = "Sala 2",
                            .bairro = "Centro",
                            .cidade = "São Paulo",
                            .uf = "SP",
                            .cep = "01001000",
                            .regimeTributario = "Simples Nacional"};
    EXPECT_EQ(*result.data, expected);
    EXPECT_EQ(CnpjService::baseUrlPadrao(), "https://publica.cnpj.ws");
}

TEST(CnpjServiceTest, RefusalsAndFailures) {
    // This text stands in when a 429 answer has no usable detalhes, and it must match the
    // service's own text exactly.
    const QString limite = "Limite de consultas excedido. Tente novamente mais tarde.";
    // A default result has no data and no rate limit; it is what an ordinary failure has to equal.
    const CnpjServiceResult nothing;
    const struct {
        const char *name;
        ScriptedReply reply;
        CnpjServiceResult expected;
    } cases[] = {
        {"429 with detalhes",
         ScriptedReply::json(429, QByteArray(R"({"detalhes":"Aguarde 60 segundos"})")),
         {.rateLimit = true, .detalhes = "Aguarde 60 segundos"}},
        {"429 not JSON",
         ScriptedReply::bytes(429, "Too Many Requests", "text/plain"),
         {.rateLimit = true, .detalhes = limite}},
        {"429 detalhes not a text",
         ScriptedReply::json(429, QByteArray(R"({"detalhes":5})")),
         {.rateLimit = true, .detalhes = limite}},
        {"404", ScriptedReply::json(404, QByteArray("{}")), nothing},
        {"500", ScriptedReply::json(500, FakeCnpjServer::empresa()), nothing},
        {"garbage", ScriptedReply::bytes(200, "\x01\x02garbage", "application/json"), nothing},
        {"a list", ScriptedReply::json(200, QByteArray("[]")), nothing},
        {"time-out", ScriptedReply::json(200, FakeCnpjServer::empresa()).stalled(), nothing},
    };
    for (const auto &c : cases) {
        FakeCnpjServer fake;
        fake.route("12345678000190").reply(c.reply);
        EXPECT_EQ(CnpjService::buscarPorCnpj("12345678000190", fake.baseUrl(), kLimit), c.expected) << c.name;
    }

    auto http = std::make_shared<ScriptedHttpClient>();
    // Thirteen, fifteen and zero digits: a company number needs exactly fourteen.
    for (const char *cnpj : {"1234567800019", "123456780001901", ""})
        EXPECT_EQ(CnpjService::buscarPorCnpj(cnpj, "https://cnpj.example", kLimit, *http), nothing) << cnpj;
    EXPECT_TRUE(http->requests().isEmpty());
}

} // namespace
