#include "modules/client/models/CepData.h"

#include "utils/JsonText.h"

namespace {

// Absent or null: none; a text: the text; anything else makes the whole answer unreadable.
bool lerTexto(const QJsonObject &json, const char *chave, std::optional<QString> &campo) {
    const QJsonValue value = json.value(QLatin1String(chave));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    campo = value.toString();
    return true;
}

} // namespace

std::optional<CepData> CepData::fromJson(const QJsonObject &json) {
    CepData data;
    if (json.value(QLatin1String("erro")) == QJsonValue(true))
        return data;
    if (!lerTexto(json, "cep", data.cep) || !lerTexto(json, "logradouro", data.logradouro) ||
        !lerTexto(json, "bairro", data.bairro) || !lerTexto(json, "localidade", data.localidade) ||
        !lerTexto(json, "uf", data.uf))
        return std::nullopt;
    data.ibge = jsonScalarText(json.value(QLatin1String("ibge")));
    return data;
}
