/*
 * Answers a stored code with its JSON object and every other request with status 200 and an "erro"
 * body, so a client must read the body to notice a miss.
 */
#include "support/lookup/FakeCepServer.h"

FakeCepServer::FakeCepServer() {
    http_.setFallback(
        [](const LoggedRequest &) { return ScriptedReply::json(200, QByteArray(R"({"erro": true})")); });
}

void FakeCepServer::serve(const QString &digitos, const QJsonObject &answer) {
    // Serving a code again replaces its earlier standing answer.
    route(digitos).reply(ScriptedReply::json(200, answer));
}

QJsonObject FakeCepServer::se() {
    return {{"cep", "01001-000"},
            {"logradouro", "Praça da Sé"},
            {"complemento", "lado ímpar"},
            {"bairro", "Sé"},
            {"localidade", "São Paulo"},
            {"uf", "SP"},
            {"ibge", "3550308"},
            {"gia", "1004"},
            {"ddd", "11"},
            {"siafi", "7107"}};
}
