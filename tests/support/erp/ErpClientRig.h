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
    // Request limit for the tests of an answer that stalls (ScriptedReply::kStall), where the
    // limit is what ends the wait: far past what an ordinary loopback answer takes on a machine as
    // busy as the whole suite beside other work makes it (more than a second at times).
    static constexpr std::chrono::milliseconds kFaultTimeout{5000};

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
    // Every request of the API client limited to kFaultTimeout; only for a test of a stall.
    void limitRequests() { api.setTimeouts({.request = HttpTimeouts::withTotal(kFaultTimeout)}); }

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
