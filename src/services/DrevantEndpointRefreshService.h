#pragma once

#include "core/config/EndpointConfigRepository.h"
#include "platform/Clock.h"
#include "utils/JsonValues.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantAuthService;
class HttpClient;

// Asks the identity platform again for the company's runtime context and, when the ERP API
// address it names differs from the stored one, rewrites the config_postgres row. The address
// is handed out at login and goes stale when the server moves; the synchronisation run calls
// this once when its connection test fails.
//
// Keeps no state between calls. Blocking; call it from a worker.
class DrevantEndpointRefreshService {
public:
    // The process-wide database, secure store, token service, HTTP client and clock.
    DrevantEndpointRefreshService();
    DrevantEndpointRefreshService(DatabaseHelper &db, EndpointConfigRepository endpoints,
                                  DrevantAuthService &auth, HttpClient *http = nullptr,
                                  const Clock &clock = Clock::system());

    // True when the stored address is current (already, or rewritten now); false when nothing
    // was changed, whatever the reason. Never throws.
    bool refreshFromPivra();

    // The ERP API address in a context answer: under loginContext or erpContext, its "drevant"
    // object, else the root's "drevant" object, else the context's own drevant* keys.
    static QString readDrevantUrl(const QJsonObject &answer);
    // The value of the first key that holds an object; an empty object when none does.
    static QJsonObject readMap(const QJsonObject &map, JsonValues::Keys keys);
    // The first value whose text, trimmed, is not empty (trimmed); empty when none.
    static QString readString(const QJsonObject &map, JsonValues::Keys keys);
    // Trimmed, with "http://" in front when it has no scheme, without a final "/api/v1/app",
    // then "/api/v1", then one "/".
    static QString normalizeRootUrl(const QString &text);
    // The address's own port, else 443 for https and 80 for http, else the old port or 80.
    static int inferPort(const QString &url, std::optional<int> oldPort);

private:
    bool refresh();

    DatabaseHelper &db_;
    EndpointConfigRepository endpoints_;
    DrevantAuthService &auth_;
    HttpClient *http_;
    const Clock &clock_;
};
