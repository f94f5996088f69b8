/*
 * Looks up a company by its 14-digit number and folds every outcome into one CnpjServiceResult.
 * The input is reduced to digits and counted, ConsultaPublica::get makes the request, and the
 * status decides the rest: 429 becomes the rate-limit result, 200 is parsed, and any other status
 * gives an empty result.
 */
#include "modules/client/services/CnpjService.h"

#include "BuildSettings.h"
#include "core/config/AppConfig.h"
#include "modules/client/services/ConsultaPublica.h"
#include "utils/JsonValues.h"
#include "utils/SomenteDigitos.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

constexpr int kStatusLimite = 429;

} // namespace

QString CnpjService::mensagemLimitePadrao() {
    return QCoreApplication::translate("CnpjService",
                                       "Limite de consultas excedido. Tente novamente mais tarde.");
}

QString CnpjService::baseUrlPadrao() {
    return AppConfig::normalizeBaseUrl(QString::fromUtf8(BuildSettings::kCnpjBaseUrl));
}

CnpjServiceResult CnpjService::buscarPorCnpj(const QString &cnpj, const QString &baseUrl,
                                             std::chrono::milliseconds limite, HttpClient &http) {
    // Punctuation typed with the number does not matter, and the path built below holds digits
    // alone, so nothing in it needs escaping.
    const QString digitos = somenteDigitos(cnpj);
    if (digitos.size() != 14)
        return {};
    const std::optional<HttpResponse> response =
        ConsultaPublica::get(baseUrl, QStringLiteral("/cnpj/%1").arg(digitos), limite, http);
    if (!response)
        return {};
    if (response->status == kStatusLimite) {
        // The standard text goes in before the body is parsed, so a parse that throws, or a body
        // without "detalhes", still leaves a message to show.
        CnpjServiceResult result{.rateLimit = true, .detalhes = mensagemLimitePadrao()};
        try {
            const QJsonObject body = JsonValues::parseObject(response->text());
            if (const std::optional<QString> detalhes =
                    JsonValues::stringOrNothing(body, QStringLiteral("detalhes")))
                result.detalhes = detalhes;
        } catch (const std::exception &) {
            // A refusal without a readable body keeps the standard text.
        }
        return result;
    }
    if (response->status != 200)
        return {};
    try {
        return {.data = CnpjData::fromJson(JsonValues::parseObject(response->text()))};
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [CNPJ] Resposta ilegível:" << e.what();
        return {};
    }
}
