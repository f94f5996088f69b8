#pragma once

#include <chrono>
#include <functional>
#include <mutex>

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
    // libcurl, with a look at each answer once it came whole.
    class AnsweredHttpClient : public HttpClient {
    public:
        using Hook = std::function<void(const HttpRequest &, const HttpResponse &)>;
        explicit AnsweredHttpClient(HttpClient &http)
            : http_(http) {}
        HttpResponse send(const HttpRequest &request) override;
        void setHook(Hook hook);

    private:
        HttpClient &http_;
        std::mutex mutex_;
        Hook hook_;
    };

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
    // Called on the requesting thread with each answer of the API client and the token service
    // once it came whole, before they read it: a test acts where only the application's own
    // checks stand between that answer and its use (it raises a stop, say). None: nothing.
    void onAnswer(std::function<void(const HttpRequest &, const HttpResponse &)> hook);

    FakeErpServer erp;
    ManualClock clock;
    RecordingSleeper sleeper{&clock};
    InMemorySecureStore secureStore;
    InMemoryPreferenceStore preferences;
    CurlHttpClient http; // trusts the fake's certificate when it speaks TLS
    AnsweredHttpClient answered{http};
    DrevantApiService api;
    DrevantAuthService auth;
};
