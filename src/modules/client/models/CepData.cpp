#include "modules/client/models/CepData.h"

#include "utils/JsonValues.h"

CepData CepData::fromJson(const QJsonObject &json) {
    CepData data;
    if (json.value(QLatin1String("erro")) == QJsonValue(true))
        return data;
    data.cep = JsonValues::optionalString(json, QStringLiteral("cep"));
    data.logradouro = JsonValues::optionalString(json, QStringLiteral("logradouro"));
    data.bairro = JsonValues::optionalString(json, QStringLiteral("bairro"));
    data.localidade = JsonValues::optionalString(json, QStringLiteral("localidade"));
    data.uf = JsonValues::optionalString(json, QStringLiteral("uf"));
    data.ibge = JsonValues::scalarText(json.value(QLatin1String("ibge")));
    return data;
}
