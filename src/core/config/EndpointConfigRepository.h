#pragma once

#include "core/config/EndpointConfig.h"
#include "platform/SecureStore.h"

// The endpoint settings in the secure store. Nothing is cached: every reader loads them again,
// so a save is seen by the next load. Secure-store failures (SecureStoreError) reach the caller.
class EndpointConfigRepository {
public:
    static QString keyPivraApiBaseUrl() { return QStringLiteral("tarnelo_v2.config.pivra_api_base_url"); }
    static QString keyDrevantApiBaseUrl() { return QStringLiteral("tarnelo_v2.config.drevant_api_base_url"); }
    static QString keyDrevantTestMode() { return QStringLiteral("tarnelo_v2.config.drevant_test_mode"); }
    static QString keyDrevantTestBaseUrl() {
        return QStringLiteral("tarnelo_v2.config.drevant_test_base_url");
    }

    explicit EndpointConfigRepository(SecureStore &store = SecureStore::instance());

    // What is stored, normalised; an absent or blank address gives the default (the platform's
    // build-time address, empty ERP API addresses); test mode is on only for the text "true"
    // (trimmed, any letter case).
    EndpointConfig load() const;
    // Normalises, then writes in this order: platform address, ERP API address, test mode
    // ("true" or "false", always written), test address. A blank address removes its key, so
    // a saved blank platform address reads back as the default.
    void save(const EndpointConfig &config) const;
    // Leaves test mode: saves the loaded addresses with test mode off and no test address.
    void saveDrevantTestConfig() const;

    static EndpointConfig defaults();

private:
    SecureStore *store_;
};
