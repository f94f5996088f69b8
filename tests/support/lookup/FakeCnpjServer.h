#pragma once

// The public company-registry lookup service on a loopback port: GET "/cnpj/<14 digits>" answers
// the company a test stored for that number, and 404 for any other. Tests script refusals for
// too many queries (429), statuses, garbage and delays on the same routes with then() / reply().

#include "support/http/ScriptedLoopbackServer.h"

#include <QJsonObject>

class FakeCnpjServer {
public:
    FakeCnpjServer();

    ScriptedLoopbackServer &http() { return http_; }
    QString baseUrl() const { return http_.baseUrl(); }

    static QString path(const QString &digitos) { return QStringLiteral("/cnpj/%1").arg(digitos); }
    ScriptedLoopbackServer::Route &route(const QString &digitos) { return http_.route("GET", path(digitos)); }

    void serve(const QString &digitos, const QJsonObject &answer);
    // A full answer in the service's shape: company, establishment with two state registrations
    // (the second active), phones, e-mail, address, city and state as objects, Simples "Sim".
    static QJsonObject empresa();

    QList<LoggedRequest> requests() const { return http_.requests(); }

private:
    ScriptedLoopbackServer http_;
};
