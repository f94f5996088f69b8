/*
 * Checks how a company registry answer in JSON becomes the optional text fields of CnpjData. A
 * table pairs small answers with one field each and the value expected there, and a single loop
 * parses the answer, converts it and compares that field. A last test compares a whole object, to
 * show which fields survive when the establishment part is unusable. Throughout, text that is
 * missing, blank or of the wrong kind must come out as no value, not as an empty string.
 */
#include "modules/client/models/CnpjData.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject json(const char *text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // A typing mistake in a case would otherwise give an empty object, and the cases that expect
    // no value would pass for the wrong reason. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// A field of CnpjData, read from an answer whose "estabelecimento" (or root) is given.
struct FieldCase {
    const char *name;
    const char *answer;
    // A pointer to member, so one loop can read a different field in each case through the .*
    // operator.
    std::optional<QString> CnpjData::*field;
    std::optional<QString> expected;
};

TEST(CnpjDataTest, FieldsFromTheAnswer) {
    const std::optional<QString> none;
    // Numbers become text without a needless fraction: 1001000.0 gives "1001000", while 15.5 stays
    // "15.5". For state registrations, "ativo" counts as true, "true", "S" or "SIM" in exactly
    // that case; with none active the first entry is taken, and if that entry is not an object the
    // result is none, even when a later one has a number. A phone needs its number: ddd1 alone is
    // passed over for ddd2 and telefone2, giving "21" + "55556666". The "simples" flag is looser
    // and also takes "sim" in small letters.
    const FieldCase cases[] = {
        {"razao social trimmed", R"({"razao_social":"  ACME LTDA "})", &CnpjData::razaoSocial, "ACME LTDA"},
        {"blank text", R"({"razao_social":"   "})", &CnpjData::razaoSocial, none},
        {"list", R"({"razao_social":["a"]})", &CnpjData::razaoSocial, none},
        {"object", R"({"razao_social":{"a":1}})", &CnpjData::razaoSocial, none},
        {"null", R"({"razao_social":null})", &CnpjData::razaoSocial, none},
        {"number", R"({"estabelecimento":{"numero":1500}})", &CnpjData::numero, "1500"},
        {"real number", R"({"estabelecimento":{"numero":15.5}})", &CnpjData::numero, "15.5"},
        {"integral real", R"({"estabelecimento":{"cep":1001000.0}})", &CnpjData::cep, "1001000"},
        {"boolean", R"({"estabelecimento":{"complemento":false}})", &CnpjData::complemento, "false"},
        {"nome fantasia", R"({"estabelecimento":{"nome_fantasia":"Acme"}})", &CnpjData::nomeFantasia, "Acme"},
        {"email", R"({"estabelecimento":{"email":"a@b.com"}})", &CnpjData::email, "a@b.com"},
        {"logradouro", R"({"estabelecimento":{"logradouro":"Rua A"}})", &CnpjData::logradouro, "Rua A"},
        {"bairro", R"({"estabelecimento":{"bairro":"Centro"}})", &CnpjData::bairro, "Centro"},

        {"active registration wins", R"({"estabelecimento":{"inscricoes_estaduais":[
            {"inscricao_estadual":"111","ativo":false},{"inscricao_estadual":"222","ativo":"S"}]}})",
         &CnpjData::inscricaoEstadual, "222"},
        {"ativo true", R"({"estabelecimento":{"inscricoes_estaduais":[
            {"inscricao_estadual":"111"},{"inscricao_estadual":"222","ativo":true}]}})",
         &CnpjData::inscricaoEstadual, "222"},
        {"ativo text true", R"({"estabelecimento":{"inscricoes_estaduais":[
            {"inscricao_estadual":"111"},{"inscricao_estadual":"222","ativo":"true"}]}})",
         &CnpjData::inscricaoEstadual, "222"},
        {"ativo SIM", R"({"estabelecimento":{"inscricoes_estaduais":[
            {"inscricao_estadual":"111"},{"inscricao_estadual":"222","ativo":"SIM"}]}})",
         &CnpjData::inscricaoEstadual, "222"},
        {"ativo sim is not exact", R"({"estabelecimento":{"inscricoes_estaduais":[
            {"inscricao_estadual":"111"},{"inscricao_estadual":"222","ativo":"sim"}]}})",
         &CnpjData::inscricaoEstadual, "111"},
        {"none active: the first", R"({"estabelecimento":{"inscricoes_estaduais":[
            {"inscricao_estadual":"111","ativo":"N"},{"inscricao_estadual":"222"}]}})",
         &CnpjData::inscricaoEstadual, "111"},
        {"first not an object",
         R"({"estabelecimento":{"inscricoes_estaduais":["x",{"inscricao_estadual":"2"}]}})",
         &CnpjData::inscricaoEstadual, none},
        {"empty list", R"({"estabelecimento":{"inscricoes_estaduais":[]}})", &CnpjData::inscricaoEstadual,
         none},

        {"ddd1 and telefone1", R"({"estabelecimento":{"ddd1":"11","telefone1":"33334444"}})",
         &CnpjData::telefone, "1133334444"},
        {"telefone1 alone", R"({"estabelecimento":{"telefone1":"33334444"}})", &CnpjData::telefone,
         "33334444"},
        {"second phone", R"({"estabelecimento":{"ddd1":"11","ddd2":"21","telefone2":"55556666"}})",
         &CnpjData::telefone, "2155556666"},
        {"no phone", R"({"estabelecimento":{"ddd1":"11"}})", &CnpjData::telefone, none},

        {"cidade object", R"({"estabelecimento":{"cidade":{"nome":"São Paulo"}}})", &CnpjData::cidade,
         "São Paulo"},
        {"cidade value", R"({"estabelecimento":{"cidade":"Campinas"}})", &CnpjData::cidade, "Campinas"},
        {"cidade object without nome", R"({"estabelecimento":{"cidade":{}}})", &CnpjData::cidade, none},
        {"estado object", R"({"estabelecimento":{"estado":{"sigla":"SP"}}})", &CnpjData::uf, "SP"},
        {"estado value", R"({"estabelecimento":{"estado":"RJ"}})", &CnpjData::uf, "RJ"},

        {"simples S", R"({"simples":{"simples":"S"}})", &CnpjData::regimeTributario, "Simples Nacional"},
        {"simples sim", R"({"simples":{"simples":"sim"}})", &CnpjData::regimeTributario, "Simples Nacional"},
        {"simples true", R"({"simples":{"simples":true}})", &CnpjData::regimeTributario, "Simples Nacional"},
        {"simples Não", R"({"simples":{"simples":"Não"}})", &CnpjData::regimeTributario, none},
        {"simples N", R"({"simples":{"simples":"N"}})", &CnpjData::regimeTributario, none},
        {"simples false", R"({"simples":{"simples":"false"}})", &CnpjData::regimeTributario, none},
        {"simples absent", R"({"simples":{}})", &CnpjData::regimeTributario, none},
        {"simples not an object", R"({"simples":"S"})", &CnpjData::regimeTributario, none},
    };
    for (const FieldCase &c : cases)
        EXPECT_EQ(CnpjData::fromJson(json(c.answer)).*c.field, c.expected) << c.name;
}

TEST(CnpjDataTest, WithoutEstabelecimentoOnlyNameAndRegime) {
    // With "estabelecimento" a plain string, the name and e-mail placed at the root must not be
    // picked up in its stead; the company name and the tax regime do not depend on it.
    const CnpjData data = CnpjData::fromJson(json(R"({"razao_social":"ACME","simples":{"simples":"S"},
        "estabelecimento":"x","nome_fantasia":"ignored","email":"ignored"})"));
    // Comparing with an object that has just two fields set means a field filled by mistake shows
    // up as a difference, with no need to list the empty ones.
    CnpjData expected;
    expected.razaoSocial = "ACME";
    expected.regimeTributario = "Simples Nacional";
    EXPECT_EQ(data, expected);
}

} // namespace
