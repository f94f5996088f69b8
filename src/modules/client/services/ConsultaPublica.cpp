/*
 * Sends one GET and turns each failure into an empty optional, so callers have a single kind of
 * miss to handle. The base is normalised, judged by enderecoPermitido and only then joined to the
 * path; the body's size is checked once the response is in. The HTTP status is not examined here,
 * so the caller must judge it.
 */
#include "modules/client/services/ConsultaPublica.h"

#include "core/config/AppConfig.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

bool ConsultaPublica::enderecoPermitido(const QString &url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = parsed.host().toLower();
    static const QRegularExpression loopbackV4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return host == QLatin1String("localhost") || host == QLatin1String("::1") ||
           loopbackV4.match(host).hasMatch();
}

std::optional<HttpResponse> ConsultaPublica::get(const QString &baseUrl, const QString &path,
                                                 std::chrono::milliseconds limite, HttpClient &http) {
    const QString base = AppConfig::normalizeBaseUrl(baseUrl);
    // The base itself is checked: a path glued to a broken base could name another host.
    if (!enderecoPermitido(base)) {
        qWarning().noquote() << "⚠️ [CONSULTA] Endereço recusado (somente https):" << base;
        return std::nullopt;
    }
    HttpRequest request;
    request.method = "GET";
    request.url = base + path;
    request.timeouts = HttpTimeouts::withTotal(limite);
    try {
        HttpResponse response = http.send(request);
        // The limit itself still passes: 1048576 bytes are accepted, one more is refused.
        if (response.body.size() > kMaxBodyBytes) {
            qWarning().noquote() << "⚠️ [CONSULTA] Resposta grande demais ignorada:"
                                 << response.body.size() << "bytes";
            return std::nullopt;
        }
        return response;
    } catch (const HttpError &e) {
        // HttpError has its own handler, ahead of the general one, so that its detail() reaches
        // the log too.
        qWarning().noquote() << "⚠️ [CONSULTA] Falha na requisição:" << e.what() << e.detail();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [CONSULTA] Falha na requisição:" << e.what();
    }
    return std::nullopt;
}
