#pragma once

#include "core/config/EndpointConfigRepository.h"
#include "models/ConfigPostgres.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Sleeper.h"
#include "platform/UrlEncoding.h"

#include <QJsonObject>
#include <QString>

#include <mutex>
#include <optional>

class DrevantAuthService;

// The one client of the ERP API server. Every request of the application to that server goes
// through get/post/put/del (only the token calls of DrevantAuthService and the health check
// send their own). Paths are relative to the application base "<server>/api/v1/app", without a
// leading "/".
//
// For each request: the address is read again (test address of the endpoint settings, else the
// config_postgres row; while a PinnedAddress lives, the one it read), the JSON, company and
// token headers are added, a refused token is renewed once and the request repeated once, 429
// answers are waited out (2 s, then 4 s), and the answer becomes the decoded JSON object or a
// failure:
// - RateLimitException after three 429s in a row (GET, POST, PUT);
// - PayloadTooLargeException for 413 or the code "PAYLOAD_TOO_LARGE";
// - DrevantReauthRequiredException when no token can be had;
// - PlainError with the server's message otherwise; transport failures (HttpError) unchanged.
// A 2xx answer is returned whole, whatever its "success" says.
//
// Work whose stop flag is raised (StopFlag, the synchronisation run's) sends no further request,
// gives up the one in flight, its back-off wait and the health check, and gets
// StopFlag::Stopped. The token refresh is never given up: a refresh the server answered with a
// rotated token, dropped, would end the session (the login is: DrevantAuthService).
//
// A repeated request's failure passes straight out: the repetition has its own rules (with the
// counts so far) and its failure is never handled a second time by the request that repeated it.
//
// Blocking; call it from a worker. The token fields are shared by every thread.
class DrevantApiService {
public:
    using QueryParams = UrlEncoding::QueryItems;

    struct Timeouts {
        HttpTimeouts request{}; // ordinary requests: connect time-out and low-speed abort only
        std::chrono::milliseconds health{5000};
        std::chrono::milliseconds token{10000}; // login and refresh (DrevantAuthService)
    };

    static DrevantApiService &instance();

    DrevantApiService(HttpClient &http, Clock &clock, Sleeper &sleeper, SecureStore &secureStore);
    // The token service to use; without one, DrevantAuthService::instance().
    void setAuthService(DrevantAuthService *auth) { auth_ = auth; }
    void setTimeouts(const Timeouts &timeouts);
    Timeouts timeouts() const;

    // The application base address, always ending in "/api/v1/app". Throws PlainError when no
    // address is configured.
    QString getBaseUrl();
    // Reads the saved tokens into memory when not done yet, or always with force.
    void carregarTokens(bool force = false);

    // queryParams, when not empty, replace any query written into the endpoint.
    QJsonObject get(const QString &endpoint, const QueryParams &queryParams = {});
    QJsonObject post(const QString &endpoint, const QJsonObject &body);
    // POST of a JSON text as given, for bodies whose key order matters (QJsonObject sorts keys).
    QJsonObject postJson(const QString &endpoint, const QByteArray &jsonBody);
    QJsonObject put(const QString &endpoint, const QJsonObject &body);
    // DELETE. Never waits out a 429.
    QJsonObject del(const QString &endpoint);

    // Whether the server of the config_postgres row answers its health check with 200 within
    // 5 s (the test address is not consulted). Throws only RateLimitException, on 429.
    bool testConnection();

    // The tokens in use. DrevantAuthService sets them after a login, a refresh or the adoption of
    // the identity platform's tokens.
    std::optional<QString> accessToken() const;
    std::optional<QString> refreshToken() const;
    void setAccessToken(const std::optional<QString> &token);
    void setRefreshToken(const std::optional<QString> &token);
    bool tokensCarregados() const;
    void setTokensCarregados(bool loaded);

    // "Content-Type" and "Accept" for JSON, and "X-Tenant-ID" with the company CNPJ digits when
    // config_postgres has any (a failure to read it only leaves the header out).
    HttpHeaders jsonAndTenantHeaders();

    // While one lives, getBaseUrl() and jsonAndTenantHeaders() answer what they read when it was
    // made, on every thread, instead of reading the endpoint settings and the database again.
    // A download makes one outside any transaction before requests run on a worker thread
    // while the sync's thread holds a transaction (which holds the database's lock): without
    // it, each such request would wait for that commit. When no address can be read, nothing
    // is pinned and each request fails as it would without one. Nests (the outermost wins).
    class [[nodiscard]] PinnedAddress {
    public:
        explicit PinnedAddress(DrevantApiService &api);
        ~PinnedAddress();
        PinnedAddress(const PinnedAddress &) = delete;
        PinnedAddress &operator=(const PinnedAddress &) = delete;

    private:
        DrevantApiService &api_;
        bool pinned_ = false;
    };

    // Address rules, public for the screens that show them.
    static QString drevantAppApiUrl(const QString &address);
    static QString drevantRootUrl(const QString &address);
    // The server address of a config_postgres row, without any path suffix.
    static QString legacyDrevantBaseUrl(const ConfigPostgres &row);

private:
    enum class Method { Get, Post, Put, Delete };
    static QByteArray methodName(Method method);

    QJsonObject send(Method method, const QString &endpoint, const QueryParams &queryParams,
                     const QByteArray *body);
    HttpHeaders buildHeaders();
    QJsonObject handleResponse(const HttpResponse &response);
    DrevantAuthService &auth();

    HttpClient &http_;
    Clock &clock_;
    Sleeper &sleeper_;
    EndpointConfigRepository endpoints_;
    DrevantAuthService *auth_ = nullptr;

    struct Pinned {
        QString baseUrl;
        HttpHeaders headers;
    };

    mutable std::mutex mutex_;
    std::optional<Pinned> pinned_;
    int pinDepth_ = 0;
    std::optional<QString> accessToken_;
    std::optional<QString> refreshToken_;
    bool tokensCarregados_ = false;
    Timeouts timeouts_;
};
