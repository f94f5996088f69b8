#include "core/config/EndpointConfigRepository.h"

namespace {

QString normalizedUrl(const std::optional<QString> &stored) {
    QString url = stored.value_or(QString()).trimmed();
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

EndpointConfig EndpointConfigRepository::load() const {
    EndpointConfig config;
    config.pivraApiBaseUrl = normalizedUrl(store_.read(keyPivraApiBaseUrl()));
    config.drevantApiBaseUrl = normalizedUrl(store_.read(keyDrevantApiBaseUrl()));
    config.drevantTestMode =
        store_.read(keyDrevantTestMode()).value_or(QString()).trimmed().toLower() == QLatin1String("true");
    config.drevantTestBaseUrl = normalizedUrl(store_.read(keyDrevantTestBaseUrl()));
    return config;
}
