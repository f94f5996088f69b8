#pragma once

#include "core/config/EndpointConfigRepository.h"
#include "services/PivraManagedAppUpdateDecision.h"

#include <optional>

class HttpClient;

// Asks the identity platform which version of the application is current for this product,
// platform and channel, and whether updating is merely possible or required. Nothing is stored
// or cached. Failures are ApiExceptions (ApiClient's, or "Configure a API do Pivra." without a
// platform address).
class PivraManagedAppUpdateService {
public:
    static inline const QString kPath = QStringLiteral("/api/corvenneengine-updates/mobile-apps/effective");
    static inline const QString kProductCode = QStringLiteral("Olvarix");
    static inline const QString kPlatform = QStringLiteral("windows");
    static inline const QString kChannel = QStringLiteral("stable");

    // The process-wide secure store and HTTP client, looked up at every check.
    PivraManagedAppUpdateService() = default;
    explicit PivraManagedAppUpdateService(EndpointConfigRepository repository, HttpClient *http = nullptr);

    PivraManagedAppUpdateDecision check() const;

private:
    std::optional<EndpointConfigRepository> repository_;
    HttpClient *http_ = nullptr;
};

// The check as the synchronisation run and the login use it: one service for the whole process.
class AppUpdateCheckService {
public:
    static PivraManagedAppUpdateDecision check();
};
