/*
 * Looks up an address by postal code over HTTP; a malformed code, a failed request and an
 * unreadable answer all end in nullopt, so a caller cannot tell them apart.
 */
#include "modules/client/services/CepService.h"

#include "BuildSettings.h"
#include "core/config/AppConfig.h"
#include "modules/client/services/ConsultaPublica.h"
#include "utils/JsonValues.h"
#include "utils/SomenteDigitos.h"

#include <QDebug>

QString CepService::baseUrlPadrao() {
    return AppConfig::normalizeBaseUrl(QString::fromUtf8(BuildSettings::kCepBaseUrl));
}

std::optional<CepData> CepService::buscarPorCep(const QString &cep, const QString &baseUrl,
                                                std::chrono::milliseconds limite, HttpClient &http) {
    const QString digitos = somenteDigitos(cep);
    // Checked before any request: 01001000 goes on to /ws/01001000/json/, while an empty or
    // seven-digit code stops here.
    if (digitos.size() != 8)
        return std::nullopt;
    const std::optional<HttpResponse> response =
        ConsultaPublica::get(baseUrl, QStringLiteral("/ws/%1/json/").arg(digitos), limite, http);
    if (!response || response->status != 200)
        return std::nullopt;
    // Covers parsing only; an exception thrown by the request above would reach the caller.
    try {
        CepData data = CepData::fromJson(JsonValues::parseObject(response->text()));
        // A 200 answer can parse and still lack the code, so a returned CepData has cep set.
        if (!data.cep)
            return std::nullopt;
        return data;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [CEP] Resposta ilegível:" << e.what();
        return std::nullopt;
    }
}
