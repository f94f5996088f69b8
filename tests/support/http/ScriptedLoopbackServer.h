#pragma once

// A small HTTP (or HTTPS) server on a free loopback port, the common part of every fake
// outside server (ERP API, identity platform, lookup services). It answers by route, logs every
// request, and can be told to be slow or to hang up.
//
//   ScriptedLoopbackServer server;                     // listening once constructed
//   server.route("GET", "/health").reply(ScriptedReply::json(200, R"({"status":"ok"})"));
//   server.route("POST", "/x").then(ScriptedReply::json(429, "{}"))   // first request
//                              .then(ScriptedReply::closeAbruptly())  // second one
//                              .reply(ScriptedReply::json(200, "{}")); // every later one
//   server.route("GET", "/items").handle([](const LoggedRequest &r) { ... return reply; });
//   ... server.requestsTo("/x") ...
//
// A route answers with its queued one-shot replies first, in order, then with its standing
// reply or handler. Exact paths win over patterns; patterns are tried in the order they were
// added. Unknown routes get the fallback (404 unless set). Requests are logged before they are
// answered, so a request that was hung up on is still in the log.

#include "platform/HttpHeaders.h"
#include "platform/UrlEncoding.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct LoggedRequest {
    QString method;
    QString path;                  // percent-decoded
    QString rawQuery;              // as it arrived, still encoded
    UrlEncoding::QueryItems query; // decoded, in order
    HttpHeaders headers;
    QByteArray body;

    std::optional<QString> queryValue(const QString &key) const;
    std::optional<QByteArray> header(const QByteArray &name) const { return headers.value(name); }
    // The body read as a JSON object (an empty object when it is not one).
    QJsonObject jsonBody() const;
};

struct ScriptedReply {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds delay{0}; // wait before answering (or hanging up)
    bool abruptClose = false;           // hang up without sending anything

    static ScriptedReply json(int status, const QByteArray &json);
    static ScriptedReply json(int status, const QJsonObject &object);
    static ScriptedReply bytes(int status, const QByteArray &body, const QByteArray &contentType);
    static ScriptedReply closeAbruptly();

    ScriptedReply &after(std::chrono::milliseconds wait) {
        delay = wait;
        return *this;
    }
    // A wait far past any time limit a test gives a client (seconds): the client always gives up
    // first, however busy the machine, and a client that failed to meets the late answer and fails
    // its test within the run instead of hanging it. The server's end cuts the wait short.
    static constexpr std::chrono::milliseconds kStall = std::chrono::minutes(2);
    ScriptedReply &stalled() { return after(kStall); }
    ScriptedReply &withHeader(const QByteArray &name, const QByteArray &value) {
        headers.set(name, value);
        return *this;
    }
};

class ScriptedLoopbackServer {
public:
    using Handler = std::function<ScriptedReply(const LoggedRequest &)>;

    class Route {
    public:
        // One-shot replies, used in the order queued.
        Route &then(ScriptedReply reply);
        Route &thenEach(const QList<ScriptedReply> &replies);
        // What the route answers once the queue is used up (replaces any earlier standing answer).
        Route &reply(ScriptedReply reply);
        Route &handle(Handler handler);

    private:
        friend class ScriptedLoopbackServer;
        explicit Route(ScriptedLoopbackServer &server)
            : server_(server) {}
        ScriptedLoopbackServer &server_;
        QList<ScriptedReply> queue_;
        Handler standing_;
    };

    struct Options {
        bool tls = false; // HTTPS with a certificate made for this server (see certificatePem)
    };

    ScriptedLoopbackServer();
    explicit ScriptedLoopbackServer(Options options);
    ~ScriptedLoopbackServer(); // stops listening; waits for answers under way (delays are cut short)
    ScriptedLoopbackServer(const ScriptedLoopbackServer &) = delete;
    ScriptedLoopbackServer &operator=(const ScriptedLoopbackServer &) = delete;

    int port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // "http://127.0.0.1:<port>" (or https).
    QString baseUrl() const;
    // PEM of the server's self-signed certificate; empty without TLS.
    QByteArray certificatePem() const;

    // The route for a method and an exact (decoded) path, made on first use.
    Route &route(const QByteArray &method, const QString &path);
    // A route for every path the whole of which matches the pattern.
    Route &routeMatching(const QByteArray &method, const QString &pattern);
    // Asked before any route; a reply given here answers the request (an auth check, say).
    void setGuard(std::function<std::optional<ScriptedReply>(const LoggedRequest &)> guard);
    // The answer for requests no route takes.
    void setFallback(Handler handler);

    QList<LoggedRequest> requests() const;
    QList<LoggedRequest> requestsTo(const QString &path) const;
    void clearLog();

private:
    struct Private;
    ScriptedReply answer(const LoggedRequest &request);
    std::unique_ptr<Private> d_;
};
