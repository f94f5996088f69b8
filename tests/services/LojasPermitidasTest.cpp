/*
 * Tests which stores a user is offered. codigoFilialPermitida reads a branch code out of one
 * granted entry, and ofertar matches such codes with those of the local stores, keeping the local
 * order. The grants come from a query passed in as a function, which lets the tests script an
 * answer, an unreachable ERP or an exception. The offer also carries a flag for having several
 * stores, which does not simply follow the length of the offered list.
 */
#include "services/LojasPermitidas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// QJsonDocument parses an array or object at the top level, so the text is wrapped in brackets and
// taken out again. That lets a case pass a bare 5 or "5".
QJsonValue json(const char *text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

Loja loja(qint64 id, const QString &nome, const std::optional<QString> &codigo) {
    return {.id = id, .nome = nome, .codigo = codigo};
}

Usuario usuario(std::optional<qint64> idPessoa) {
    return {.nome = "Ana", .usuario = "ana", .idPessoa = idPessoa};
}

QStringList nomes(const QList<Loja> &lojas) {
    QStringList result;
    for (const Loja &l : lojas)
        result << l.nome;
    return result;
}

TEST(LojasPermitidasTest, BranchCodeOfAGrantedEntry) {
    // Numbers are cut towards zero, so 3.9 gives 3 and -2.7 gives -2, while text has to be a whole
    // number once trimmed. A key whose value gives no number is passed over: "abc" under
    // cod_filial leads on to "7" under codigo. 1e300 does not fit in 64 bits and gives no code.
    const struct {
        const char *entrada;
        std::optional<qint64> codigo;
    } cases[] = {
        {R"({"cod_filial": 4})", 4},
        {R"({"codFilial": 3.9})", 3},
        {R"({"codFilial": -2.7})", -2},
        {R"({"codigo": " 12 "})", 12},
        {R"({"cod_filial": "abc", "codigo": "7"})", 7},
        {R"({"cod_filial": "3.5", "branch_code": "8"})", 8}, // a decimal text is no whole number
        {R"({"cod_filial": null, "codFilial": true, "code": [1], "storeCode": {"a": 1}, "store_code": 9})",
         9},
        {R"({"codigo": "007"})", 7},
        {R"({"codigo": "+5"})", 5},
        {R"({"codigo_filial": 2, "cod_filial": 1})", 1}, // the key order decides
        {R"({"nome": "Centro"})", std::nullopt},
        {R"({"codigo": ""})", std::nullopt},
        {R"(5)", std::nullopt},
        {R"("5")", std::nullopt},
        {R"([{"codigo": 5}])", std::nullopt},
        {R"({"codigo": 1e300})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(LojasPermitidas::codigoFilialPermitida(json(c.entrada)), c.codigo);
    }
}

TEST(LojasPermitidasTest, OffersTheGrantedLocalStoresOrEveryStoreWhileOffline) {
    // Local codes are text as well: "007" matches a grant of 7 and " 8 " one of 8. The match is
    // stricter than the reading of grants, where "+5" counts as 5: here "+7" and "0x9" match
    // nothing. Such stores, and those with no usable code, appear only when every local store is
    // offered.
    const QList<Loja> locais = {loja(1, "Centro", "007"),     loja(2, "Norte", " 8 "),
                                loja(3, "Sul", "abc"),        loja(4, "Leste", std::nullopt),
                                loja(5, "Oeste", "9"),        loja(6, "Sinal", "+7"),
                                loja(7, "Hexadecimal", "0x9")};
    using Resposta = UsuarioPermissaoService::FiliaisDisponiveis;
    const auto filiais = [](const char *text) { return QJsonDocument::fromJson(text).array(); };
    const struct {
        const char *nome;
        std::optional<Usuario> usuario;
        std::function<Resposta(qint64)> consulta;
        QStringList lojas;
        // When the ERP answers, this follows the number of entries in the answer, not of stores
        // offered: grants 7 and 70 match one store, yet the flag is true. Offline it follows the
        // local list. With no user it is false, though all seven stores are offered.
        bool multiplas;
    } cases[] = {
        {"no user: every local store",
         std::nullopt,
         nullptr,
         {"Centro", "Norte", "Sul", "Leste", "Oeste", "Sinal", "Hexadecimal"},
         false},
        {"no person id: none",
         usuario(std::nullopt),
         [](qint64) -> Resposta { throw std::logic_error("must not be asked"); },
         {},
         false},
        {"one grant",
         usuario(42),
         [&](qint64) {
             return Resposta{filiais(R"([{"codigo": 7}])"), false};
         },
         {"Centro"},
         false},
        {"two grants, one local match",
         usuario(42),
         [&](qint64) {
             return Resposta{filiais(R"([{"codigo": 7}, {"codigo": 70}])"), false};
         },
         {"Centro"},
         true},
        {"entries that are not objects are skipped",
         usuario(42),
         [&](qint64) {
             // The bare 8 does not grant Norte, and 9.4 is cut to 9, which grants Oeste. The
             // skipped entries still count towards the flag, which is why one store comes with
             // true.
             return Resposta{filiais(R"([8, "9", null, {"codFilial": 9.4}])"), false};
         },
         {"Oeste"},
         true},
        {"granted in local order",
         usuario(42),
         [&](qint64) {
             return Resposta{filiais(R"([{"codigo": 9}, {"codigo": 8}, {"codigo": 7}])"), false};
         },
         {"Centro", "Norte", "Oeste"},
         true},
        {"offline: every local store",
         usuario(42),
         [](qint64) {
             return Resposta{{}, true};
         },
         {"Centro", "Norte", "Sul", "Leste", "Oeste", "Sinal", "Hexadecimal"},
         true},
        {"reachable ERP granting nothing",
         usuario(42),
         [](qint64) {
             // The list is as empty as in the offline case, but the second field is false: an ERP
             // that was reached and grants nothing leaves no store, whereas an unreachable one
             // opens them all.
             return Resposta{{}, false};
         },
         {},
         false},
        {"a query that throws",
         usuario(42),
         [](qint64) -> Resposta { throw std::runtime_error("boom"); },
         {},
         false},
        {"a query that throws something else", usuario(42), [](qint64) -> Resposta { throw 5; }, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        // No exception of the query may get out of this call, not even the thrown int, which a
        // handler for std::exception would miss; both throwing cases expect an empty offer.
        const LojasPermitidas::Oferta oferta = LojasPermitidas::ofertar(c.usuario, locais, c.consulta);
        EXPECT_EQ(nomes(oferta.lojas), c.lojas);
        EXPECT_EQ(oferta.temMultiplasLojas, c.multiplas);
    }

    // The table's queries ignore their argument, so this separate call checks that the user's
    // person id is what the query receives.
    std::optional<qint64> perguntado;
    LojasPermitidas::ofertar(usuario(42), locais, [&](qint64 id) {
        perguntado = id;
        return Resposta{};
    });
    EXPECT_EQ(perguntado, 42);
    // Offline with a single local store: nothing to switch to.
    EXPECT_FALSE(LojasPermitidas::ofertar(usuario(42), {locais.first()}, [](qint64) {
                     return Resposta{{}, true};
                 }).temMultiplasLojas);
}

} // namespace
