/*
 * Imitates the ERP's HTTP front: a guard sees each request first, checks its bearer token and may
 * end the session, and then the matching route or a 404 fallback answers. Login and refresh issue
 * the tokens that the guard accepts. Tokens, account, delays and planned expiry sit in one
 * mutex-protected state, which tests change through the setters while requests are being served.
 * Static helpers build the JSON envelopes and pages that the routes reply with.
 */
#include "support/erp/FakeErpServer.h"

#include <QSet>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <thread>

struct FakeErpServer::State {
    mutable std::mutex mutex;
    QSet<QString> accessTokens;
    QSet<QString> refreshTokens;
    QString usuario;
    QString senha;
    int issued = 0;
    // Counts down the requests still let through before the session ends; empty means no such
    // expiry is planned.
    std::optional<int> answeredBeforeExpiry;
    std::function<bool(const LoggedRequest &)> expireWhen;
    std::function<void(const LoggedRequest &)> onRequest;
    bool expired = false;
    std::chrono::milliseconds loginDelay{0};
    std::chrono::milliseconds refreshDelay{0};
    QString lastAccess;
    QList<std::shared_ptr<FakeErpPagedList>> lists;

    // A new pair, accepted from now on.
    QJsonObject issue() {
        // The caller must hold the mutex, as this does not lock. The first call gives "access-1"
        // and "refresh-1"; pairs issued earlier stay accepted.
        ++issued;
        lastAccess = QStringLiteral("access-%1").arg(issued);
        const QString refresh = QStringLiteral("refresh-%1").arg(issued);
        accessTokens.insert(lastAccess);
        refreshTokens.insert(refresh);
        return QJsonObject{{"accessToken", lastAccess}, {"refreshToken", refresh}};
    }
};

FakeErpServer::FakeErpServer(ScriptedLoopbackServer::Options options)
    : http_(options)
    , state_(std::make_shared<State>()) {
    // The handlers capture this shared pointer rather than the server object, so the state lives
    // as long as any of them.
    const std::shared_ptr<State> state = state_;

    http_.setGuard([state](const LoggedRequest &request) -> std::optional<ScriptedReply> {
        std::function<void(const LoggedRequest &)> hook;
        {
            // The hook is copied out and run unlocked, because it may call methods of this server
            // that take the same non-recursive mutex and would otherwise deadlock.
            std::lock_guard lock(state->mutex);
            hook = state->onRequest;
        }
        if (hook)
            hook(request);
        // Login has to pass without a token, since it is where a client gets one. Requests let
        // through here do not count towards a planned expiry.
        if (!request.path.startsWith(appBase() + QLatin1Char('/')) ||
            request.path == appBase() + QStringLiteral("/auth/login"))
            return std::nullopt;
        const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
        std::lock_guard lock(state->mutex);
        // The count is tested before it is lowered: after expireSessionAfter(2), two requests see
        // 2 and 1 and go on, and the third sees 0 and ends the session. The expireWhen predicate
        // runs with the mutex held, so it must not call this server's locking methods.
        if ((state->answeredBeforeExpiry && (*state->answeredBeforeExpiry)-- <= 0) ||
            (state->expireWhen && state->expireWhen(request))) {
            // Both triggers are cleared so that the expiry happens once. Refresh tokens go too, so
            // a refresh with an old one fails and the client has to log in again.
            state->answeredBeforeExpiry.reset();
            state->expireWhen = {};
            state->expired = true;
            state->accessTokens.clear();
            state->refreshTokens.clear();
        }
        if (authorization.startsWith("Bearer ") &&
            state->accessTokens.contains(QString::fromUtf8(authorization.mid(7))))
            return std::nullopt;
        return failureReply(401, QStringLiteral("TOKEN_INVALID"),
                            QStringLiteral("Token inválido ou expirado"));
    });
    http_.setFallback([](const LoggedRequest &request) {
        return failureReply(404, QStringLiteral("NOT_FOUND"),
                            QStringLiteral("Rota não encontrada: %1 %2").arg(request.method, request.path));
    });

    healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}));
    refreshRoute().handle([state](const LoggedRequest &request) {
        const QString refresh = request.jsonBody().value("refreshToken").toString();
        std::lock_guard lock(state->mutex);
        if (refresh.isEmpty() || !state->refreshTokens.contains(refresh))
            return failureReply(401, QStringLiteral("REFRESH_TOKEN_EXPIRED"),
                                QStringLiteral("Refresh token expirado"))
                .after(state->refreshDelay);
        // A refresh token works once: it is dropped before the new pair is issued, and sending it
        // again gets the 401 above.
        state->refreshTokens.remove(refresh);
        return okReply(state->issue()).after(state->refreshDelay);
    });
    loginRoute().handle([state](const LoggedRequest &request) {
        const QJsonObject body = request.jsonBody();
        std::lock_guard lock(state->mutex);
        // With no account set, every login is refused, even one that sends an empty user.
        if (state->usuario.isEmpty() || body.value("usuario").toString() != state->usuario ||
            body.value("senha").toString() != state->senha)
            return failureReply(401, QStringLiteral("INVALID_CREDENTIALS"),
                                QStringLiteral("Usuário ou senha inválidos"))
                .after(state->loginDelay);
        QJsonObject data = state->issue();
        data.insert("user", QJsonObject{{"usuario", state->usuario}});
        data.insert(
            "tenant",
            QJsonObject{{"cnpj", QString::fromUtf8(request.header("X-Tenant-ID").value_or(QByteArray()))}});
        return okReply(data).after(state->loginDelay);
    });
}

FakeErpServer::Route &FakeErpServer::appRoute(const QByteArray &method, const QString &relativePath) {
    return http_.route(method, appBase() + QLatin1Char('/') + relativePath);
}

FakeErpServer::Route &FakeErpServer::appRouteMatching(const QByteArray &method,
                                                      const QString &relativePattern) {
    // Only the base path is escaped; relativePattern is used as a regular expression, so its
    // special characters keep their meaning.
    return http_.routeMatching(method,
                               QRegularExpression::escape(appBase() + QLatin1Char('/')) + relativePattern);
}

QJsonObject FakeErpServer::ok(const QJsonValue &data) {
    return QJsonObject{{"success", true}, {"data", data}};
}

QJsonObject FakeErpServer::failure(const QString &code, const QString &message, const QJsonValue &details) {
    QJsonObject error{{"code", code}, {"message", message}};
    // An undefined value leaves "details" out altogether, while a JSON null would be sent as null.
    if (!details.isUndefined())
        error.insert("details", details);
    return QJsonObject{{"success", false}, {"error", error}};
}

ScriptedReply FakeErpServer::failureReply(int status, const QString &code, const QString &message,
                                          const QJsonValue &details) {
    return ScriptedReply::json(status, failure(code, message, details));
}

// Not every refusal is an HTTP error: successFalse and html200 both arrive with status 200, so a
// client has to look at the envelope or the content type to notice them.
ScriptedReply FakeErpServer::refusalReply(Refusal kind, const QString &message) {
    switch (kind) {
    case Refusal::status500:
        return failureReply(500, QStringLiteral("INTERNAL_ERROR"), message);
    case Refusal::status400:
        return failureReply(400, QStringLiteral("VALIDATION_ERROR"), message);
    case Refusal::successFalse:
        return ScriptedReply::json(200, failure(QStringLiteral("BUSINESS_RULE"), message));
    case Refusal::html200:
        return ScriptedReply::bytes(200,
                                    "<!DOCTYPE html><html><head><title>Manutenção</title></head><body><h1>" +
                                        message.toUtf8() + "</h1>" + QByteArray(4000, 'x') + "</body></html>",
                                    "text/html; charset=utf-8");
    case Refusal::redirect301:
        return ScriptedReply::bytes(301, "<html><body>Moved Permanently</body></html>", "text/html")
            .withHeader("Location", "https://login.example.invalid/");
    }
    return failureReply(500, QStringLiteral("INTERNAL_ERROR"), message);
}

FakeErpPagedList &FakeErpServer::servePagedList(const QString &relativePath, const QString &listKey,
                                                const QJsonArray &rows, int defaultLimit) {
    return servePagedList(relativePath, listKey, rows,
                          FakeErpPagedList::Options{.defaultLimit = defaultLimit});
}

FakeErpPagedList &FakeErpServer::servePagedList(const QString &relativePath, const QString &listKey,
                                                const QJsonArray &rows,
                                                const FakeErpPagedList::Options &options) {
    // The state and the route handler both hold the list, so the reference returned stays valid
    // even if the same path is served again later.
    auto list = std::make_shared<FakeErpPagedList>(listKey, rows, options);
    {
        std::lock_guard lock(state_->mutex);
        state_->lists.append(list);
    }
    appRoute("GET", relativePath).handle([list](const LoggedRequest &request) {
        return list->answer(request);
    });
    return *list;
}

// Five rows with limit 2 make (5 + 2 - 1) / 2 = 3 pages, and page 3 holds just the row at index 4.
// A page past the end is an empty list, and no rows still count as one page. Text that is not a
// number becomes 1, for the limit too, not the default.
QJsonObject FakeErpServer::pagedAnswer(const LoggedRequest &request, const QString &listKey,
                                       const QJsonArray &rows, int defaultLimit) {
    const int page = qMax(1, request.queryValue("page").value_or("1").toInt());
    const int limit = qMax(1, request.queryValue("limit").value_or(QString::number(defaultLimit)).toInt());
    const int total = int(rows.size());
    const int totalPages = qMax(1, (total + limit - 1) / limit);
    QJsonArray slice;
    for (int i = (page - 1) * limit; i < qMin(total, page * limit); ++i)
        slice.append(rows.at(i));
    return QJsonObject{
        {listKey, slice},
        {"pagination",
         QJsonObject{{"page", page}, {"limit", limit}, {"total", total}, {"totalPages", totalPages}}}};
}

QJsonArray FakeErpServer::generate(int count, const std::function<QJsonObject(int)> &make) {
    QJsonArray rows;
    for (int i = 1; i <= count; ++i)
        rows.append(make(i));
    return rows;
}

void FakeErpServer::acceptAccessToken(const QString &token) {
    std::lock_guard lock(state_->mutex);
    state_->accessTokens.insert(token);
}

void FakeErpServer::acceptRefreshToken(const QString &token) {
    std::lock_guard lock(state_->mutex);
    state_->refreshTokens.insert(token);
}

// Unlike a planned expiry, this leaves sessionExpired() as it was.
void FakeErpServer::forgetTokens() {
    std::lock_guard lock(state_->mutex);
    state_->accessTokens.clear();
    state_->refreshTokens.clear();
}

// Zero or a negative count ends the session at the next request the guard checks. Planning an
// expiry also resets sessionExpired().
void FakeErpServer::expireSessionAfter(int requests) {
    std::lock_guard lock(state_->mutex);
    state_->answeredBeforeExpiry = qMax(0, requests);
    state_->expired = false;
}

void FakeErpServer::expireSessionWhen(std::function<bool(const LoggedRequest &)> when) {
    std::lock_guard lock(state_->mutex);
    state_->expireWhen = std::move(when);
    state_->expired = false;
}

void FakeErpServer::onRequest(std::function<void(const LoggedRequest &)> hook) {
    std::lock_guard lock(state_->mutex);
    state_->onRequest = std::move(hook);
}

// Stays true after a new login; only planning another expiry resets it.
bool FakeErpServer::sessionExpired() const {
    std::lock_guard lock(state_->mutex);
    return state_->expired;
}

void FakeErpServer::setAccount(const QString &usuario, const QString &senha) {
    std::lock_guard lock(state_->mutex);
    state_->usuario = usuario;
    state_->senha = senha;
}

void FakeErpServer::delayLogin(std::chrono::milliseconds wait) {
    std::lock_guard lock(state_->mutex);
    state_->loginDelay = wait;
}

void FakeErpServer::delayRefresh(std::chrono::milliseconds wait) {
    std::lock_guard lock(state_->mutex);
    state_->refreshDelay = wait;
}

// Empty until a login or refresh succeeds. Tokens added by acceptAccessToken() are not reported,
// and one that has since expired still is.
QString FakeErpServer::lastIssuedAccessToken() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastAccess;
}

// Polls on the calling thread with no lock held, so the condition may use this server's getters.
// It is tested before the clock, and false means that about 60 seconds passed without it holding.
bool FakeErpServer::waitUntil(const std::function<bool()> &ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
