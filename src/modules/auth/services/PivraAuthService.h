#pragma once

#include "core/config/EndpointConfigRepository.h"
#include "modules/auth/models/PivraLoginResult.h"

#include <optional>

class ApiClient;
class HttpClient;

// Signs a user in against the identity platform and settles the company group. Synchronous:
// the login runs it on a worker. Every failure is an ApiException with the user's text (a body
// that is not JSON at all passes through as the JSON reader's error). Keeps nothing between calls.
class PivraAuthService {
public:
    // The process-wide secure store and HTTP client, looked up at every call.
    PivraAuthService() = default;
    explicit PivraAuthService(EndpointConfigRepository repository, HttpClient *http = nullptr);

    PivraLoginResult login(const QString &email, const QString &password) const;
    // A verification answered with another challenge gives that challenge again.
    PivraLoginResult verifyTwoFactor(const QString &challengeId, const QString &code) const;

    // The groups the user may choose from: the session's own, or for staff every business group
    // the platform lists (the tenants listing when the staff listing is empty or missing).
    QList<CompanyGroupAccess> loadSelectableCompanyGroups(const PivraSession &session) const;
    // A new session for the chosen group, from the platform's operational context of it.
    PivraSession selectCompanyGroup(const CompanyGroupAccess &group, const PivraSession &session) const;

private:
    EndpointConfig requireConfig() const;
    ApiClient client(const QString &accessToken = {}) const;
    QList<CompanyGroupAccess> listGroups(const ApiClient &client, const QString &path) const;
    CompanyGroupAccess resolveGroupTenant(const ApiClient &client, const CompanyGroupAccess &group) const;
    PivraSession runtimeContext(const ApiClient &client, const CompanyGroupAccess &group,
                                const PivraSession &session) const;

    std::optional<EndpointConfigRepository> repository_;
    HttpClient *http_ = nullptr;
};
