#pragma once

// The ERP API server as the application sees it, on a loopback port: "/health", the token
// refresh "/api/v1/auth/refresh", and everything under the application base "/api/v1/app"
// (the login "auth/login" included). Requests under the base must carry an accepted bearer
// token, or get the server's 401 "Token inválido ou expirado".
//
// Adding the routes of an area (master data, clients, orders, routes):
// - write them in tests/support/erp/FakeErp<Area>.h/.cpp as free functions that take a
//   FakeErpServer& (for instance `void serveUsuarios(FakeErpServer &erp, const QJsonArray &rows)`),
//   built on appRoute(), servePagedList() and the envelope helpers below;
// - tests call the functions of the areas they need.
// An area never edits another area's file; this class only gains helpers every area shares.
// Tests script single answers (429s, hang-ups, delays) on the same routes with then().

#include "support/erp/FakeErpPagedList.h"
#include "support/http/ScriptedLoopbackServer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>

class FakeErpServer {
public:
    using Route = ScriptedLoopbackServer::Route;

    static QString appBase() { return QStringLiteral("/api/v1/app"); }

    explicit FakeErpServer(ScriptedLoopbackServer::Options options = {});

    ScriptedLoopbackServer &http() { return http_; }
    QString host() const { return http_.host(); }
    int port() const { return http_.port(); }
    QString rootUrl() const { return http_.baseUrl(); }
    QString appUrl() const { return rootUrl() + appBase(); }

    // A route under the application base; relativePath has no leading "/" ("users/12/filiais").
    Route &appRoute(const QByteArray &method, const QString &relativePath);
    // relativePattern is a regular expression for the rest of the path ("users/\\d+/filiais").
    Route &appRouteMatching(const QByteArray &method, const QString &relativePattern);
    Route &healthRoute() { return http_.route("GET", QStringLiteral("/health")); }
    Route &refreshRoute() { return http_.route("POST", QStringLiteral("/api/v1/auth/refresh")); }
    Route &loginRoute() { return appRoute("POST", QStringLiteral("auth/login")); }

    // The answer envelope.
    static QJsonObject ok(const QJsonValue &data);
    static QJsonObject failure(const QString &code, const QString &message,
                               const QJsonValue &details = QJsonValue(QJsonValue::Undefined));
    static ScriptedReply okReply(const QJsonValue &data) { return ScriptedReply::json(200, ok(data)); }
    static ScriptedReply failureReply(int status, const QString &code, const QString &message,
                                      const QJsonValue &details = QJsonValue(QJsonValue::Undefined));

    // The ways a server turns down one write, as single answers to queue with then() on the
    // write's route: the server refusing the record (400 with its message, 200 with "success"
    // false and its message) or failing on the way (500, a proxy's HTML page with 200, a
    // redirect to a login page).
    enum class Refusal { status500, status400, successFalse, html200, redirect301 };
    static ScriptedReply refusalReply(Refusal kind, const QString &message);
    // Whether the application must take the answer as the server refusing the record.
    static bool refusesTheRecord(Refusal kind) {
        return kind == Refusal::status400 || kind == Refusal::successFalse;
    }

    // Paged lists: "page" (from 1) and "limit" from the query; the page's rows under listKey
    // beside "pagination" {page, limit, total, totalPages}. The list lives as long as the
    // server; use it to change the rows, the pagination form or to script faults per page.
    FakeErpPagedList &servePagedList(const QString &relativePath, const QString &listKey,
                                     const QJsonArray &rows, int defaultLimit = 100);
    FakeErpPagedList &servePagedList(const QString &relativePath, const QString &listKey,
                                     const QJsonArray &rows, const FakeErpPagedList::Options &options);
    static QJsonObject pagedAnswer(const LoggedRequest &request, const QString &listKey,
                                   const QJsonArray &rows, int defaultLimit = 100);
    // count rows made by make(index), index from 1.
    static QJsonArray generate(int count, const std::function<QJsonObject(int)> &make);

    // Session. Tokens the server issues are "access-<n>" and "refresh-<n>".
    void acceptAccessToken(const QString &token);
    void acceptRefreshToken(const QString &token);
    // Every token known so far is refused from now on (an expired session).
    void forgetTokens();
    // The session ends in the middle of things: the next `requests` requests under the
    // application base are answered, then every token known so far is forgotten, so the next
    // one gets 401 and its refresh "REFRESH_TOKEN_EXPIRED". 0: the very next request. Tokens
    // issued later (a new login) work as usual.
    void expireSessionAfter(int requests);
    // The same, right before the first request under the application base for which `when`
    // answers true (called on the server's threads, one request at a time): that request gets
    // the 401. sessionExpired() tells whether it came.
    void expireSessionWhen(std::function<bool(const LoggedRequest &)> when);
    bool sessionExpired() const;
    // Run (on the server's threads) as each request arrives, before anything answers it: a test
    // acts while the application waits for that answer, whatever answers it.
    void onRequest(std::function<void(const LoggedRequest &)> hook);
    // The user name and password "auth/login" accepts.
    void setAccount(const QString &usuario, const QString &senha);
    // The login and the token refresh answer only after these waits, their work done first (a
    // login so held has issued its tokens, as a slow server's has). Zero: at once.
    void delayLogin(std::chrono::milliseconds wait);
    void delayRefresh(std::chrono::milliseconds wait);
    QString lastIssuedAccessToken() const;

    // Whether ready() (say, a look at the request log) comes true within 60 s: for requests
    // made on another thread. The bound only ends a broken run; it times nothing.
    static bool waitUntil(const std::function<bool()> &ready);

    QList<LoggedRequest> requests() const { return http_.requests(); }
    QList<LoggedRequest> appRequests(const QString &relativePath) const {
        return http_.requestsTo(appBase() + QLatin1Char('/') + relativePath);
    }

private:
    struct State;
    ScriptedLoopbackServer http_;
    std::shared_ptr<State> state_;
};
