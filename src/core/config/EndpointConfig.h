#pragma once

#include <QString>

// The server addresses configured on this device: the identity platform's API and, for the ERP
// API, a stored address and a test mode with its own address. The ERP API address in use
// normally comes from the identity platform at login (config_postgres); the test address
// replaces it while test mode is on and the address is not blank.
struct EndpointConfig {
    QString pivraApiBaseUrl{};
    QString drevantApiBaseUrl{}; // read and written back; nothing connects with it
    bool drevantTestMode = false;
    QString drevantTestBaseUrl{};

    // The platform address through AppConfig::normalizePivraApiBaseUrl, both ERP API addresses
    // through AppConfig::normalizeBaseUrl; the test mode as it is.
    EndpointConfig normalized() const;
    bool hasPivraApi() const { return !pivraApiBaseUrl.trimmed().isEmpty(); }

    bool operator==(const EndpointConfig &) const = default;
};
