#pragma once

// The identity platform as the application sees it, on a loopback port: login and two-factor
// verification, the company-group listings and contexts, and the managed update query. Every
// route answers what the test scripts on it; unscripted routes get the platform's 404.
//
//   FakePivraServer pivra;
//   pivra.loginRoute().reply(ScriptedReply::json(200, FakePivraServer::loginAnswer(account)));
//   ... pivra.requestsTo(FakePivraServer::loginPath()) ...
//
// The update query answers "no update" until a test scripts another answer, since nearly every
// login asks it. Later areas add helpers here; the routes stay one per platform path.

#include "support/http/ScriptedLoopbackServer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// What a typical login answer of the platform says about a user.
struct FakePivraAccount {
    QString email = QStringLiteral("vendedor@empresa.com");
    QString name = QStringLiteral("Vendedor Um");
    QString accessToken = QStringLiteral("pivra-access-1");
    QString refreshToken = QStringLiteral("pivra-refresh-1");
    QString businessGroupId = QStringLiteral("10");
    QString tenantId = QStringLiteral("t-1");
    QString tenantName = QStringLiteral("Empresa Um");
    QString cnpj = QStringLiteral("12.345.678/0001-90");
    QString drevantUrl;                     // the ERP API address the platform hands out
    std::optional<qint64> hadrelPersonId{}; // ERP person id
    std::optional<qint64> hadrelUserId{};
    bool staff = false;
    QJsonArray stores{}; // authorised stores of the company ({id, name, code, document})
};

class FakePivraServer {
public:
    using Route = ScriptedLoopbackServer::Route;

    static QString loginPath() { return QStringLiteral("/api/erp/auth/login"); }
    // The challenge id as it appears decoded in the request log.
    static QString verifyPath(const QString &challengeId) {
        return QStringLiteral("/api/erp/auth/2fa/challenges/") + challengeId + QStringLiteral("/verify");
    }
    static QString staffGroupsPath() { return QStringLiteral("/api/erp/governance/staff-business-groups"); }
    static QString tenantsPath() { return QStringLiteral("/api/erp/governance/tenants"); }
    static QString contextPath() { return QStringLiteral("/api/erp/auth/context"); }
    static QString businessGroupTenantPath(const QString &groupId) {
        return QStringLiteral("/api/erp/governance/business-groups/") + groupId + QStringLiteral("/tenant");
    }
    static QString runtimeContextPath(const QString &tenantId) {
        return QStringLiteral("/api/erp/runtime/tenants/") + tenantId + QStringLiteral("/context");
    }
    static QString updatesPath() {
        return QStringLiteral("/api/corvenneengine-updates/mobile-apps/effective");
    }

    explicit FakePivraServer(ScriptedLoopbackServer::Options options = {});

    ScriptedLoopbackServer &http() { return http_; }
    QString baseUrl() const { return http_.baseUrl(); }

    Route &loginRoute() { return http_.route("POST", loginPath()); }
    Route &verifyRoute(const QString &challengeId) { return http_.route("POST", verifyPath(challengeId)); }
    Route &staffGroupsRoute() { return http_.route("GET", staffGroupsPath()); }
    Route &tenantsRoute() { return http_.route("GET", tenantsPath()); }
    Route &contextRoute() { return http_.route("POST", contextPath()); }
    Route &businessGroupTenantRoute(const QString &groupId) {
        return http_.route("GET", businessGroupTenantPath(groupId));
    }
    Route &runtimeContextRoute(const QString &tenantId) {
        return http_.route("GET", runtimeContextPath(tenantId));
    }
    Route &updatesRoute() { return http_.route("GET", updatesPath()); }

    // {"error": {"message": text}} with the status.
    static ScriptedReply errorReply(int status, const QString &message);
    // A login answer of a user with one company and its operational context.
    static QJsonObject loginAnswer(const FakePivraAccount &account);
    // The update answer: status, flags and, with a version, the "latest" package.
    static QJsonObject updateAnswer(bool updateAvailable, bool forceUpdate, const QString &version = {},
                                    const QString &downloadUrl = {}, const QString &status = {});

    QList<LoggedRequest> requests() const { return http_.requests(); }
    QList<LoggedRequest> requestsTo(const QString &path) const { return http_.requestsTo(path); }

private:
    ScriptedLoopbackServer http_;
};
