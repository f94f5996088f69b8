#pragma once

// The public postal-code lookup service on a loopback port: GET "/ws/<8 digits>/json/" answers
// the address a test stored for that code, and the service's own {"erro": true} for any other
// code, as the real service does. Tests script odd answers (statuses, garbage, delays,
// hang-ups) on the same routes with then() / reply().

#include "support/http/ScriptedLoopbackServer.h"

#include <QJsonObject>

class FakeCepServer {
public:
    FakeCepServer();

    ScriptedLoopbackServer &http() { return http_; }
    QString baseUrl() const { return http_.baseUrl(); }

    static QString path(const QString &digitos) { return QStringLiteral("/ws/%1/json/").arg(digitos); }
    ScriptedLoopbackServer::Route &route(const QString &digitos) { return http_.route("GET", path(digitos)); }

    // Stores an answer for a code.
    void serve(const QString &digitos, const QJsonObject &answer);
    // The service's answer for "01001-000" (Praça da Sé, São Paulo).
    static QJsonObject se();

    QList<LoggedRequest> requests() const { return http_.requests(); }

private:
    ScriptedLoopbackServer http_;
};
