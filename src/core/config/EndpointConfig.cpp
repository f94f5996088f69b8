/*
 * Returns a normalised copy of the settings and leaves the original as it is; the public host rule
 * applies to the platform address alone.
 */
#include "core/config/EndpointConfig.h"

#include "core/config/AppConfig.h"

EndpointConfig EndpointConfig::normalized() const {
    return EndpointConfig{
        .pivraApiBaseUrl = AppConfig::normalizePivraApiBaseUrl(pivraApiBaseUrl),
        .drevantApiBaseUrl = AppConfig::normalizeBaseUrl(drevantApiBaseUrl),
        .drevantTestMode = drevantTestMode,
        .drevantTestBaseUrl = AppConfig::normalizeBaseUrl(drevantTestBaseUrl),
    };
}
