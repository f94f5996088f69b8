/*
 * Answers a stored number with its JSON object and status 200, and requests that no route takes
 * with a 404 that still carries a JSON body. The sample company can be passed to serve() as it is,
 * or changed first.
 */
#include "support/lookup/FakeCnpjServer.h"

#include <QJsonArray>

FakeCnpjServer::FakeCnpjServer() {
    http_.setFallback([](const LoggedRequest &) {
        return ScriptedReply::json(404, QByteArray(R"({"status":404,"titulo":"Não Encontrado"})"));
    });
}

void FakeCnpjServer::serve(const QString &digitos, const QJsonObject &answer) {
    route(digitos).reply(ScriptedReply::json(200, answer));
}

QJsonObject FakeCnpjServer::empresa() {
    // Both registrations are for SP and only the second is active, so taking the first one, or
    // choosing by state alone, gives the wrong number.
    const QJsonArray inscricoes = {
        QJsonObject{{"inscricao_estadual", "111111111111"},
                    {"ativo", false},
                    {"estado", QJsonObject{{"sigla", "SP"}}}},
        QJsonObject{{"inscricao_estadual", "222222222222"},
                    {"ativo", true},
                    {"estado", QJsonObject{{"sigla", "SP"}}}},
    };
    // The second phone is present but null, which differs from a missing key.
    const QJsonObject estabelecimento = {
        {"cnpj", "12345678000190"},
        {"nome_fantasia", "Acme"},
        {"tipo_logradouro", "Rua"},
        {"logradouro", "das Flores"},
        {"numero", "100"},
        {"complemento", "Sala 2"},
        {"bairro", "Centro"},
        {"cep", "01001000"},
        {"ddd1", "11"},
        {"telefone1", "33334444"},
        {"ddd2", QJsonValue::Null},
        {"telefone2", QJsonValue::Null},
        {"email", "contato@acme.com.br"},
        {"cidade", QJsonObject{{"id", 3550308}, {"nome", "São Paulo"}, {"ibge_id", 3550308}}},
        {"estado", QJsonObject{{"id", 35}, {"nome", "São Paulo"}, {"sigla", "SP"}}},
        {"inscricoes_estaduais", inscricoes},
    };
    // The root is the first eight digits of the establishment's 12345678000190.
    return {{"cnpj_raiz", "12345678"},
            {"razao_social", "ACME COMERCIO LTDA"},
            {"simples", QJsonObject{{"simples", "Sim"}, {"mei", "Não"}}},
            {"estabelecimento", estabelecimento}};
}
