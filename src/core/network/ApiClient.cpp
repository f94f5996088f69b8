/*
 * Sends JSON requests to the platform and turns the answers into JSON values or exceptions. get,
 * post and getList all go through send, which builds the request, translates transport failures,
 * decodes the body and checks the status; they then check the shape of the value. The text of a
 * refusal comes from the server's body if it has one, otherwise from fallbackMessage.
 */
#include "core/network/ApiClient.h"

#include "core/config/AppConfig.h"
#include "core/network/ApiException.h"
#include "platform/HttpClient.h"
#include "platform/StopFlag.h"
#include "utils/JsonValues.h"

#include <QJsonDocument>

namespace {

const QString kInvalidFormat = QStringLiteral("Resposta da API em formato invalido.");

// Blank gives an empty object; an object or a list as it is; any other JSON value is refused.
// Text that is not JSON at all throws the reader's JsonFormatError.
QJsonValue decode(const HttpResponse &response) {
    const QString text = response.text();
    if (text.trimmed().isEmpty())
        return QJsonObject();
    const QJsonValue value = JsonValues::parse(text);
    if (!value.isObject() && !value.isArray())
        throw ApiException(kInvalidFormat);
    return value;
}

// The server's own explanation, exact keys only. An "error" object decides alone: when it holds
// none of its keys, the top-level "message" is not consulted.
std::optional<QString> serverMessage(const QJsonObject &body) {
    // Missing and null keys are passed over, and the first key with a value ends the search.
    const auto firstOf = [](const QJsonObject &object, std::initializer_list<const char *> keys) {
        for (const char *key : keys) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (!value.isUndefined() && !value.isNull())
                return std::optional(JsonValues::toDisplayText(value));
        }
        return std::optional<QString>();
    };
    const QJsonValue error = body.value(QStringLiteral("error"));
    std::optional<QString> message = error.isObject()
                                         ? firstOf(error.toObject(), {"message", "detail", "title"})
                                         : firstOf(body, {"message", "detail"});
    // Blank text counts as no message, so the caller uses its fallback. With {"message": "",
    // "detail": "x"} the search has already stopped at "message", and "detail" is not used.
    if (message && message->trimmed().isEmpty())
        return std::nullopt;
    return message;
}

} // namespace

// The HTTP client is kept as a pointer, so one passed in must outlive this object.
ApiClient::ApiClient(const QString &baseUrl, const QString &accessToken, HttpClient *httpClient)
    : baseUrl_(AppConfig::normalizeBaseUrl(baseUrl))
    , accessToken_(accessToken)
    , http_(httpClient ? httpClient : &HttpClient::instance()) {}

QString ApiClient::fallbackMessage(int status, const QString &method, const QString &path) {
    switch (status) {
    case 401:
        return QStringLiteral(
            "A API recusou o login. Verifique e-mail, senha e se a sessao do Pivra ainda esta valida.");
    case 403:
        return QStringLiteral(
            "O Pivra negou acesso a este recurso. Verifique as permissoes do usuario no Pivra.");
    case 405:
        return QStringLiteral("A API do Pivra recusou %1 em %2. Verifique se a configuracao do Pivra esta "
                              "apontando para a API de producao correta.")
            .arg(method, path);
    default:
        return QStringLiteral("A API recusou a requisicao. Codigo HTTP: %1.").arg(status);
    }
}

QJsonValue ApiClient::send(const QByteArray &method, const QString &path,
                           const std::optional<QJsonObject> &body,
                           const UrlEncoding::QueryItems &query) const {
    HttpRequest request;
    const bool isGet = method == "GET";
    // Anything other than "GET" goes out as a POST, which also carries a body below.
    request.method = isGet ? QByteArray("GET") : QByteArray("POST");
    request.url = UrlEncoding::withQuery(baseUrl_ + path, query);
    request.headers.set("Accept", "application/json");
    request.headers.set("Content-Type", "application/json");
    if (!accessToken_.isEmpty())
        request.headers.set("Authorization", "Bearer " + accessToken_.toUtf8());
    if (!isGet)
        request.body = QJsonDocument(body.value_or(QJsonObject())).toJson(QJsonDocument::Compact);
    request.timeouts = HttpTimeouts::withTotal(kTimeout);
    // The platform's reads of a synchronisation run (endpoint refresh, update check) end with it.
    request.stop = StopFlag::current();

    HttpResponse response;
    try {
        response = http_->send(request);
    } catch (const HttpError &e) {
        // Time-outs, connection failures and handshake failures get a text for the user. The Other
        // kind leaves the switch and reaches the bare throw, which passes the original exception
        // on.
        switch (e.kind()) {
        case HttpFailureKind::Timeout:
            throw ApiException(QStringLiteral("Tempo de resposta esgotado."));
        case HttpFailureKind::Connection:
        case HttpFailureKind::Tls:
            throw ApiException(QStringLiteral("Falha de conexao: ") + QString::fromUtf8(e.what()));
        case HttpFailureKind::Other:
            break;
        }
        throw;
    }

    // Decoded before the status is looked at: an HTML error page fails as text that is not JSON.
    const QJsonValue decoded = decode(response);
    // A success without a body, such as a 204, returns the empty object made by decode.
    if (response.status >= 200 && response.status <= 299)
        return decoded;
    // toObject gives an empty object for a list, so a refusal answered with a list ends in the
    // fallback text.
    const std::optional<QString> message = serverMessage(decoded.toObject());
    throw ApiException(
        message.value_or(fallbackMessage(response.status, QString::fromLatin1(request.method), path)),
        response.status);
}

QJsonObject ApiClient::get(const QString &path, const UrlEncoding::QueryItems &query) const {
    const QJsonValue answer = send("GET", path, std::nullopt, query);
    if (!answer.isObject())
        throw ApiException(kInvalidFormat);
    return answer.toObject();
}

QJsonObject ApiClient::post(const QString &path, const std::optional<QJsonObject> &body) const {
    const QJsonValue answer = send("POST", path, body, {});
    if (!answer.isObject())
        throw ApiException(kInvalidFormat);
    return answer.toObject();
}

// An empty body decodes to an object without "data", so it is refused here, whereas get returns it
// as an empty object.
QJsonArray ApiClient::getList(const QString &path) const {
    const QJsonValue answer = send("GET", path, std::nullopt, {});
    if (answer.isArray())
        return answer.toArray();
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    if (data.isArray())
        return data.toArray();
    throw ApiException(kInvalidFormat);
}
