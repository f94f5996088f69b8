/*
 * Asks the Pivra API which address the company's Drevant server has now and stores it in the local
 * configuration when it differs. The request needs a company number, a configured Pivra address
 * and a saved access token; without one of them nothing is sent and the result is false. The
 * address found in the answer is reduced to its root before it is compared and saved, so different
 * spellings of one server do not cause a write.
 */
#include "services/DrevantEndpointRefreshService.h"

#include "core/network/ApiClient.h"
#include "database/DatabaseHelper.h"
#include "platform/UrlEncoding.h"
#include "services/DrevantAuthService.h"
#include "utils/LogText.h"

#include <QDebug>
#include <QUrl>

namespace {

using L = QLatin1StringView;

// The order is the precedence: when an object carries several of these keys, the first with a
// usable text wins.
const JsonValues::Keys kUrlKeys{L("url"),          L("baseUrl"),   L("base_url"),   L("apiBaseUrl"),
                                L("api_base_url"), L("publicUrl"), L("public_url"), L("host")};

// The result says whether something was cut, so a caller can try the variant with a final slash
// only when the plain one did not match.
bool chopSuffix(QString &text, QLatin1StringView suffix) {
    if (!text.endsWith(suffix))
        return false;
    text.chop(suffix.size());
    return true;
}

} // namespace

DrevantEndpointRefreshService::DrevantEndpointRefreshService()
    : DrevantEndpointRefreshService(DatabaseHelper::instance(), EndpointConfigRepository(),
                                    DrevantAuthService::instance()) {}

DrevantEndpointRefreshService::DrevantEndpointRefreshService(DatabaseHelper &db,
                                                             EndpointConfigRepository endpoints,
                                                             DrevantAuthService &auth, HttpClient *http,
                                                             const Clock &clock)
    : db_(db)
    , endpoints_(std::move(endpoints))
    , auth_(auth)
    , http_(http)
    , clock_(clock) {}

bool DrevantEndpointRefreshService::refreshFromPivra() {
    try {
        // Turns any std::exception into false. True means that the stored address is current,
        // whether it was just written or already matched.
        return refresh();
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [DREVANT ENDPOINT] Endereço não atualizado:"
                             << LogText::failure(error);
        return false;
    }
}

bool DrevantEndpointRefreshService::refresh() {
    const std::optional<ConfigPostgres> row = db_.getConfigPostgres();
    const QString cnpj = row ? row->cnpjNormalizado().value_or(QString()) : QString();
    // The number can only have content when a row exists, so this check also guarantees that row
    // holds a value in the rest of the method.
    if (cnpj.isEmpty())
        return false;

    const EndpointConfig config = endpoints_.load();
    if (!config.hasPivraApi())
        return false;

    auth_.carregarTokens();
    const QString token = auth_.getAccessToken().value_or(QString());
    if (token.isEmpty())
        return false;

    const ApiClient client(config.pivraApiBaseUrl, token, http_);
    const QJsonObject answer = client.get(QStringLiteral("/api/erp/runtime/tenants/") +
                                              UrlEncoding::encodeComponent(cnpj) + QStringLiteral("/context"),
                                          {{QStringLiteral("cnpj"), cnpj}});

    const QString url = readDrevantUrl(answer);
    const QString root = normalizeRootUrl(url);
    if (url.isEmpty() || root.isEmpty())
        return false;
    // The stored host is normalized too, so one saved with /api/v1/app at its end equals the bare
    // root and the row is left alone.
    if (normalizeRootUrl(row->host) == root)
        return true;

    const QDateTime now = clock_.now();
    db_.insertConfigPostgres(
        ConfigPostgres{.host = root,
                       .port = inferPort(root, row->port),
                       .cnpj = cnpj,
                       .dataCriacao = row->dataCriacao.isValid() ? row->dataCriacao : now,
                       .ultimaAtualizacao = now});
    qDebug().noquote() << "✅ [DREVANT ENDPOINT] Endereço do Drevant atualizado para" << root;
    return true;
}

QString DrevantEndpointRefreshService::readDrevantUrl(const QJsonObject &answer) {
    // Looks in the "drevant" object of the context first, then in the one at the top of the
    // answer, and last for flat keys in the context.
    const QJsonObject context = readMap(answer, {L("loginContext"), L("erpContext")});
    QString url = readString(readMap(context, {L("drevant")}), kUrlKeys);
    if (!url.isEmpty())
        return url;
    url = readString(readMap(answer, {L("drevant")}), kUrlKeys);
    if (!url.isEmpty())
        return url;
    return readString(context, {L("drevantUrl"), L("drevant_url"), L("drevantBaseUrl"), L("drevant_base_url"),
                                L("drevantHost"), L("drevant_host")});
}

QJsonObject DrevantEndpointRefreshService::readMap(const QJsonObject &map, JsonValues::Keys keys) {
    for (const QLatin1StringView key : keys) {
        // A key whose value is not an object is passed over. When none fits, the empty object lets
        // readString find nothing, so callers need no check of their own.
        const QJsonValue value = map.value(key);
        if (value.isObject())
            return value.toObject();
    }
    return {};
}

QString DrevantEndpointRefreshService::readString(const QJsonObject &map, JsonValues::Keys keys) {
    for (const QLatin1StringView key : keys)
        if (const std::optional<QString> text = JsonValues::lenientText(map.value(key)))
            return *text;
    return {};
}

QString DrevantEndpointRefreshService::normalizeRootUrl(const QString &text) {
    QString url = text.trimmed();
    if (url.isEmpty())
        return {};
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        url.prepend(QStringLiteral("http://"));
    if (!chopSuffix(url, L("/api/v1/app")))
        chopSuffix(url, L("/api/v1/app/"));
    if (!chopSuffix(url, L("/api/v1")))
        chopSuffix(url, L("/api/v1/"));
    chopSuffix(url, L("/"));
    return url;
}

int DrevantEndpointRefreshService::inferPort(const QString &url, std::optional<int> oldPort) {
    const QUrl uri(url, QUrl::StrictMode);
    if (uri.isValid()) {
        // QUrl gives -1 when the address names no port. A root ending in :3001 gives 3001, and a
        // plain https root gives 443 whatever the old port was; the old port counts only for an
        // invalid address or another scheme.
        if (uri.port() != -1)
            return uri.port();
        if (uri.scheme() == QLatin1String("https"))
            return 443;
        if (uri.scheme() == QLatin1String("http"))
            return 80;
    }
    return oldPort.value_or(80);
}
