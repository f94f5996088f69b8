/*
 * Wires the application's own API client and token service to the fake ERP. Construction ends with
 * the config row pointing at the fake, but signed out until signIn is called. Each request passes
 * through AnsweredHttpClient, which lets an optional hook act between the answer's arrival and its
 * use.
 */
#include "support/erp/ErpClientRig.h"

#include "database/DatabaseHelper.h"

ErpClientRig::ErpClientRig(ScriptedLoopbackServer::Options options)
    : erp(options)
    , clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)))
    , http(erp.http().certificatePem())
    , api(answered, clock, sleeper, secureStore)
    , auth(api, answered, clock, preferences, secureStore) {
    // The two services need each other: auth is built from api, so the link back can be set only
    // once both exist.
    api.setAuthService(&auth);
    pointAtFake();
}

void ErpClientRig::writeConfig(const QString &host, int port, const std::optional<QString> &cnpj) {
    DatabaseHelper::instance().insertConfigPostgres(
        ConfigPostgres{.host = host, .port = port, .cnpj = cnpj, .dataCriacao = clock.now()});
}

void ErpClientRig::pointAtFake() {
    // Over TLS the row's host holds the whole https URL, otherwise the bare host name.
    const bool tls = erp.rootUrl().startsWith(QLatin1String("https://"));
    writeConfig(tls ? erp.rootUrl() : erp.host(), erp.port(), QStringLiteral("12.345.678/0001-99"));
}

void ErpClientRig::signIn(const QString &access, const QString &refresh) {
    erp.acceptAccessToken(access);
    erp.acceptRefreshToken(refresh);
    auth.usarSessaoPivra(access, refresh);
}

void ErpClientRig::onAnswer(std::function<void(const HttpRequest &, const HttpResponse &)> hook) {
    answered.setHook(std::move(hook));
}

HttpResponse ErpClientRig::AnsweredHttpClient::send(const HttpRequest &request) {
    const HttpResponse response = http_.send(request);
    Hook hook;
    {
        // The hook is copied under the lock and called outside it, so it may call setHook without
        // a deadlock.
        std::lock_guard lock(mutex_);
        hook = hook_;
    }
    if (hook)
        hook(request, response);
    return response;
}

void ErpClientRig::AnsweredHttpClient::setHook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}
