/*
 * Asks for the current version with a single GET that carries the product, platform, channel and
 * the running version and build, then hands the JSON answer to the decision type for reading.
 */
#include "services/PivraManagedAppUpdateService.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiException.h"
#include "utils/AppVersion.h"

PivraManagedAppUpdateService::PivraManagedAppUpdateService(EndpointConfigRepository repository,
                                                           HttpClient *http)
    : repository_(repository)
    , http_(http) {}

PivraManagedAppUpdateDecision PivraManagedAppUpdateService::check() const {
    // Loaded at each check instead of being kept in the service; without a repository of its own,
    // a default one is made just for this call.
    const EndpointConfig config = repository_.value_or(EndpointConfigRepository()).load();
    if (!config.hasPivraApi())
        throw ApiException(QStringLiteral("Configure a API do Pivra."));
    // No access token: the question is asked before anyone is logged in.
    const ApiClient client(config.pivraApiBaseUrl, QString(), http_);
    const UrlEncoding::QueryItems query{
        {QStringLiteral("productCode"), kProductCode},
        {QStringLiteral("platform"), kPlatform},
        {QStringLiteral("version"), AppVersion::version()},
        {QStringLiteral("buildNumber"), AppVersion::buildNumber()},
        {QStringLiteral("channel"), kChannel},
    };
    return PivraManagedAppUpdateDecision::fromJson(client.get(kPath, query));
}

PivraManagedAppUpdateDecision AppUpdateCheckService::check() {
    // Built on the first call, which C++ makes safe across threads. It holds no repository or
    // client, so living as long as the process pins no configuration.
    static const PivraManagedAppUpdateService service;
    return service.check();
}
