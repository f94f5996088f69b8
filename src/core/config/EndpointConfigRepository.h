#pragma once

#include "core/config/EndpointConfig.h"
#include "platform/SecureStore.h"

// The endpoint settings in the secure store. Every reader loads them again, so a change is seen
// by the next request. Secure-store failures reach the caller.
class EndpointConfigRepository {
public:
    static QString keyPivraApiBaseUrl() { return QStringLiteral("tarnelo_v2.config.pivra_api_base_url"); }
    static QString keyDrevantApiBaseUrl() { return QStringLiteral("tarnelo_v2.config.drevant_api_base_url"); }
    static QString keyDrevantTestMode() { return QStringLiteral("tarnelo_v2.config.drevant_test_mode"); }
    static QString keyDrevantTestBaseUrl() {
        return QStringLiteral("tarnelo_v2.config.drevant_test_base_url");
    }

    explicit EndpointConfigRepository(SecureStore &store = SecureStore::instance())
        : store_(store) {}

    // Addresses trimmed, without one trailing "/"; test mode only for the text "true" (any
    // letter case, blanks around ignored).
    EndpointConfig load() const;

private:
    SecureStore &store_;
};
