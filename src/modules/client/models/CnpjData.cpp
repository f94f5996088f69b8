#include "modules/client/models/CnpjData.h"

#include "utils/JsonValues.h"

#include <QJsonArray>

namespace {

std::optional<QString> texto(const QJsonObject &json, const char *chave) {
    return CnpjData::safeString(json.value(QLatin1String(chave)));
}

// The registration marked active ("ativo" true, "true", "S" or "SIM", exactly), else the first.
std::optional<QString> lerInscricaoEstadual(const QJsonObject &estabelecimento) {
    const QJsonArray inscricoes = estabelecimento.value(QLatin1String("inscricoes_estaduais")).toArray();
    for (const QJsonValue &item : inscricoes) {
        if (!item.isObject())
            continue;
        const QJsonValue ativo = item.toObject().value(QLatin1String("ativo"));
        const bool marcada = ativo == QJsonValue(true) ||
                             (ativo.isString() && QStringList{"true", "S", "SIM"}.contains(ativo.toString()));
        if (!marcada)
            continue;
        if (std::optional<QString> numero = texto(item.toObject(), "inscricao_estadual"))
            return numero;
        break;
    }
    if (!inscricoes.isEmpty() && inscricoes.first().isObject())
        return texto(inscricoes.first().toObject(), "inscricao_estadual");
    return std::nullopt;
}

std::optional<QString> lerTelefone(const QJsonObject &estabelecimento, const char *chaveDdd,
                                   const char *chaveNumero) {
    const std::optional<QString> numero = texto(estabelecimento, chaveNumero);
    if (!numero)
        return std::nullopt;
    const std::optional<QString> ddd = texto(estabelecimento, chaveDdd);
    return ddd ? *ddd + *numero : *numero;
}

// A key that holds either an object (its `campo` counts) or the value itself.
std::optional<QString> objetoOuValor(const QJsonObject &estabelecimento, const char *chave,
                                     const char *campo) {
    const QJsonValue value = estabelecimento.value(QLatin1String(chave));
    if (value.isObject())
        return texto(value.toObject(), campo);
    return CnpjData::safeString(value);
}

std::optional<QString> lerRegimeTributario(const QJsonObject &json) {
    const QJsonValue simples = json.value(QLatin1String("simples"));
    if (!simples.isObject())
        return std::nullopt;
    const std::optional<QString> optante = texto(simples.toObject(), "simples");
    if (!optante)
        return std::nullopt;
    const QString upper = optante->toUpper();
    if (upper == QLatin1String("SIM") || upper == QLatin1String("S") || *optante == QLatin1String("true"))
        return QStringLiteral("Simples Nacional");
    return std::nullopt;
}

} // namespace

std::optional<QString> CnpjData::safeString(const QJsonValue &value) {
    const std::optional<QString> text = JsonValues::scalarText(value);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

CnpjData CnpjData::fromJson(const QJsonObject &json) {
    CnpjData data;
    data.razaoSocial = texto(json, "razao_social");
    data.regimeTributario = lerRegimeTributario(json);
    const QJsonValue estabelecimentoValue = json.value(QLatin1String("estabelecimento"));
    if (!estabelecimentoValue.isObject())
        return data;
    const QJsonObject e = estabelecimentoValue.toObject();
    data.nomeFantasia = texto(e, "nome_fantasia");
    data.inscricaoEstadual = lerInscricaoEstadual(e);
    data.telefone = lerTelefone(e, "ddd1", "telefone1");
    if (!data.telefone)
        data.telefone = lerTelefone(e, "ddd2", "telefone2");
    data.email = texto(e, "email");
    data.logradouro = texto(e, "logradouro");
    data.numero = texto(e, "numero");
    data.complemento = texto(e, "complemento");
    data.bairro = texto(e, "bairro");
    data.cidade = objetoOuValor(e, "cidade", "nome");
    data.uf = objetoOuValor(e, "estado", "sigla");
    data.cep = texto(e, "cep");
    return data;
}
