#pragma once

#include <chrono>

#include "platform/Clock.h"
#include "platform/CurlHttpClient.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"
#include "platform/Sleeper.h"
#include "services/DrevantApiService.h"
#include "services/DrevantAuthService.h"
#include "support/erp/FakeErpServer.h"

// The ERP API client and its token service wired to a FakeErpServer over libcurl, with stores
// in memory, a manual clock and a sleeper that only records (back-off waits move the clock).
// The config_postgres row points at the fake and carries a 14-digit CNPJ. Uses the test
// process's own database (DatabaseHelper).
class ErpClientRig {
public:
    static QString cnpjDigits() { return QStringLiteral("12345678000199"); }
    // Request limit for tests whose faults stall: a loaded machine can take most of a second
    // for an ordinary loopback page, while every stall fault lasts two seconds or more.
    static constexpr std::chrono::milliseconds kFaultTimeout{1200};

    explicit ErpClientRig(ScriptedLoopbackServer::Options options = {});

    // Replaces the config_postgres row.
    void writeConfig(const QString &host, int port, const std::optional<QString> &cnpj);
    // The row for the fake itself.
    void pointAtFake();
    // Tokens the fake accepts, saved as a login through the identity platform saves them.
    void signIn(const QString &access = QStringLiteral("access-0"),
                const QString &refresh = QStringLiteral("refresh-0"));

    FakeErpServer erp;
    ManualClock clock;
    RecordingSleeper sleeper{&clock};
    InMemorySecureStore secureStore;
    InMemoryPreferenceStore preferences;
    CurlHttpClient http; // trusts the fake's certificate when it speaks TLS
    DrevantApiService api;
    DrevantAuthService auth;
};
