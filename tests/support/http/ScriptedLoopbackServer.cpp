#include "support/http/ScriptedLoopbackServer.h"

#include "support/http/SelfSignedCertificate.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Returns the local or the remote port of a descriptor in host byte order. Descriptors that are
// not sockets, sockets without a peer when the peer is asked for, and anything but IPv4 give no
// value, which lets the caller probe arbitrary descriptors.
std::optional<int> localPort(int fd, bool peer) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length)
                        : getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    if (rc != 0 || address.ss_family != AF_INET)
        return std::nullopt;
    return ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
}

// cpp-httplib gives handlers no access to their connection, so a hang-up finds the accepted
// socket among the process's descriptors by its two ports. Only shut down, never closed: the
// server still owns the descriptor and closes it itself.
void shutDownAcceptedSockets(int serverPort, std::optional<int> clientPort) {
    // The System filter is needed because a socket's entry is a link to a target that does not
    // exist as a file, and QDir would otherwise leave it out.
    const QStringList entries =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System);
    for (const QString &entry : entries) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (!ok || localPort(fd, false) != serverPort)
            continue;
        // The listening socket has the server's port too, but no peer, so it is passed over. A
        // client socket in this same process was already skipped, as its local port is its own.
        // Without a client port, every accepted connection matches.
        const std::optional<int> peer = localPort(fd, true);
        if (peer && (!clientPort || peer == clientPort))
            ::shutdown(fd, SHUT_RDWR);
    }
}

LoggedRequest toLogged(const httplib::Request &request) {
    LoggedRequest logged;
    logged.method = QString::fromStdString(request.method);
    const QByteArray target = QByteArray::fromStdString(request.target);
    // The target is split before it is percent-decoded, so an encoded "%3F" stays part of the path
    // instead of starting the query.
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    logged.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));
    if (question >= 0) {
        const QByteArray rawQuery = target.mid(question + 1);
        logged.rawQuery = QString::fromLatin1(rawQuery);
        // Pairs are also split before decoding: "a=1%262" gives the value "1&2". A "+" stays a
        // plus sign. Repeated keys are all kept, in order.
        for (const QByteArray &pair : rawQuery.split('&')) {
            if (pair.isEmpty())
                continue;
            // Only the first "=" separates: "q=a=b" gives "q" and "a=b", while "flag" alone gives
            // an empty value.
            const qsizetype equals = pair.indexOf('=');
            const QByteArray key = equals < 0 ? pair : pair.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            logged.query.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                                 QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
        }
    }
    for (const auto &[name, value] : request.headers)
        logged.headers.add(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    logged.body = QByteArray::fromStdString(request.body);
    return logged;
}

} // namespace

// The first of several equal keys wins. An absent key gives no value, which differs from a key
// present with an empty one.
std::optional<QString> LoggedRequest::queryValue(const QString &key) const {
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

// A body that is not valid JSON, or whose top level is not an object, gives an empty object and no
// error.
QJsonObject LoggedRequest::jsonBody() const {
    return QJsonDocument::fromJson(body).object();
}

ScriptedReply ScriptedReply::json(int status, const QByteArray &json) {
    return bytes(status, json, "application/json; charset=utf-8");
}

ScriptedReply ScriptedReply::json(int status, const QJsonObject &object) {
    return json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Both json() overloads end here. An empty content type leaves the header out altogether.
ScriptedReply ScriptedReply::bytes(int status, const QByteArray &body, const QByteArray &contentType) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    if (!contentType.isEmpty())
        reply.headers.set("Content-Type", contentType);
    return reply;
}

// The status and body of such a reply are not used, but a delay set on it still applies before the
// connection is cut.
ScriptedReply ScriptedReply::closeAbruptly() {
    ScriptedReply reply;
    reply.abruptClose = true;
    return reply;
}

// Routes are held through shared pointers so that the references handed out by route() and
// routeMatching() stay valid when the containers grow or rehash.
struct ScriptedLoopbackServer::Private {
    std::unique_ptr<SelfSignedCertificate> certificate;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    QHash<QString, std::shared_ptr<Route>> exact;
    QList<std::pair<QRegularExpression, std::shared_ptr<Route>>> patterns;
    std::function<std::optional<ScriptedReply>(const LoggedRequest &)> guard;
    Handler fallback;
    QList<LoggedRequest> log;

    // "get" and "/health" become "GET /health". Exact routes are looked up by this text, and
    // patterns are matched against it.
    static QString key(const QByteArray &method, const QString &path) {
        return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
    }
};

// Queued replies are used once each, in order, before the standing handler gets a turn.
ScriptedLoopbackServer::Route &ScriptedLoopbackServer::Route::then(ScriptedReply reply) {
    std::lock_guard lock(server_.d_->mutex);
    queue_.append(std::move(reply));
    return *this;
}

// The lock is left to then(): the mutex is not recursive, so holding it here would deadlock. A
// request may therefore be answered between two of the additions.
ScriptedLoopbackServer::Route &ScriptedLoopbackServer::Route::thenEach(const QList<ScriptedReply> &replies) {
    for (const ScriptedReply &reply : replies)
        then(reply);
    return *this;
}

ScriptedLoopbackServer::Route &ScriptedLoopbackServer::Route::reply(ScriptedReply reply) {
    return handle([reply](const LoggedRequest &) { return reply; });
}

// Replaces the earlier standing handler, including one set by reply(). Replies already queued
// still go out first.
ScriptedLoopbackServer::Route &ScriptedLoopbackServer::Route::handle(Handler handler) {
    std::lock_guard lock(server_.d_->mutex);
    standing_ = std::move(handler);
    return *this;
}

ScriptedLoopbackServer::ScriptedLoopbackServer()
    : ScriptedLoopbackServer(Options{}) {}

ScriptedLoopbackServer::ScriptedLoopbackServer(Options options)
    : d_(std::make_unique<Private>()) {
    d_->tls = options.tls;
    if (options.tls) {
        d_->certificate = std::make_unique<SelfSignedCertificate>();
        d_->server =
            std::make_unique<httplib::SSLServer>(d_->certificate->certificate(), d_->certificate->key());
    } else {
        d_->server = std::make_unique<httplib::Server>();
    }
    // Headers and body leave in separate writes: without this, each answer waits for the
    // client's delayed acknowledgement (about 40 ms on loopback).
    d_->server->set_tcp_nodelay(true);
    // The body names the method and path, so a test that forgot a route can see which one was
    // asked for.
    d_->fallback = [](const LoggedRequest &request) {
        return ScriptedReply::bytes(
            404, "no route for " + request.method.toUtf8() + ' ' + request.path.toUtf8(), "text/plain");
    };

    // Called on the HTTP library's worker threads, possibly several at once. It uses this object
    // throughout, which is why the destructor must wait for those threads.
    const auto serve = [this](const httplib::Request &request, httplib::Response &response) {
        const LoggedRequest logged = toLogged(request);
        {
            // Logging comes before answering, so a test can see a request in the log while its
            // reply is still held back.
            std::lock_guard lock(d_->mutex);
            d_->log.append(logged);
        }
        const ScriptedReply reply = answer(logged);
        if (reply.delay.count() > 0) {
            std::unique_lock lock(d_->mutex);
            // Waiting on the condition instead of sleeping lets the destructor cut a long delay
            // short. The mutex is free during the wait, so other requests go on.
            d_->stopped.wait_for(lock, reply.delay, [this] { return d_->stopping; });
        }
        if (reply.abruptClose) {
            // A TLS connection reveals its descriptor through the SSL object; a plain one has to
            // be searched for by its ports.
            if (request.ssl)
                ::shutdown(SSL_get_fd(request.ssl), SHUT_RDWR);
            else
                shutDownAcceptedSockets(d_->port, request.remote_port);
            return;
        }
        response.status = reply.status;
        for (const auto &[name, value] : reply.headers.fields())
            response.set_header(name.toStdString(), value.toStdString());
        response.body = reply.body.toStdString();
    };
    // All the methods below share one handler and a pattern that accepts any path, because the
    // choice of route is made in answer().
    const std::string any = ".*";
    d_->server->Get(any, serve);
    d_->server->Post(any, serve);
    d_->server->Put(any, serve);
    d_->server->Patch(any, serve);
    d_->server->Delete(any, serve);
    d_->server->Options(any, serve);

    // Binding happens before the thread starts, so the port is known to the handlers and to the
    // caller from the outset. A failure throws while there is still no thread to join.
    d_->port = d_->server->bind_to_any_port("127.0.0.1");
    if (d_->port <= 0)
        throw std::runtime_error("loopback server: no free port");
    httplib::Server *server = d_->server.get();
    d_->thread = std::thread([server] { server->listen_after_bind(); });
    // Holds the constructor until the server reports that it is running, so a test can connect at
    // once. After about two seconds it returns anyway.
    for (int i = 0; i < 2000 && !server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: delayed handlers are woken first, then the server is stopped and its open
// connections are cut, and only then is the thread joined. The flag is set under the mutex so that
// a handler about to wait cannot miss the notification. Joining last keeps the shared state alive
// while handlers may still use it.
ScriptedLoopbackServer::~ScriptedLoopbackServer() {
    {
        std::lock_guard lock(d_->mutex);
        d_->stopping = true;
    }
    d_->stopped.notify_all();
    d_->server->stop();
    // Idle kept-alive connections would hold the workers for their whole keep-alive time.
    shutDownAcceptedSockets(d_->port, std::nullopt);
    d_->thread.join();
}

int ScriptedLoopbackServer::port() const {
    return d_->port;
}

QString ScriptedLoopbackServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(d_->tls ? "https" : "http").arg(d_->port);
}

// Empty when the server runs without TLS, as no certificate is made then.
QByteArray ScriptedLoopbackServer::certificatePem() const {
    return d_->certificate ? d_->certificate->pem() : QByteArray();
}

ScriptedLoopbackServer::Route &ScriptedLoopbackServer::route(const QByteArray &method, const QString &path) {
    std::lock_guard lock(d_->mutex);
    // Asking again for the same method and path returns the same route, so scripts from several
    // calls add up. The lookup inserts an empty pointer for a new key, which is filled in next.
    std::shared_ptr<Route> &route = d_->exact[Private::key(method, path)];
    if (!route)
        route.reset(new Route(*this));
    return *route;
}

ScriptedLoopbackServer::Route &ScriptedLoopbackServer::routeMatching(const QByteArray &method,
                                                                     const QString &pattern) {
    std::lock_guard lock(d_->mutex);
    // The expression must match the whole key: a pattern "/users/\d+" accepts "/users/12" but not
    // "/users/12/filiais".
    const QRegularExpression expression(QRegularExpression::anchoredPattern(
        QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + pattern));
    // An equal expression returns its existing route; a second entry would never be reached, since
    // the first match wins.
    for (const auto &[existing, route] : d_->patterns) {
        if (existing == expression)
            return *route;
    }
    d_->patterns.append({expression, std::shared_ptr<Route>(new Route(*this))});
    return *d_->patterns.last().second;
}

// The guard sees each request before any route does. Returning no value lets the request through;
// a reply ends the matter and leaves the route's queue untouched.
void ScriptedLoopbackServer::setGuard(
    std::function<std::optional<ScriptedReply>(const LoggedRequest &)> guard) {
    std::lock_guard lock(d_->mutex);
    d_->guard = std::move(guard);
}

void ScriptedLoopbackServer::setFallback(Handler handler) {
    std::lock_guard lock(d_->mutex);
    d_->fallback = std::move(handler);
}

ScriptedReply ScriptedLoopbackServer::answer(const LoggedRequest &request) {
    std::unique_lock lock(d_->mutex);
    // The guard is copied under the lock and called without it, so it can use the server's own
    // methods, and setGuard() can replace it meanwhile.
    if (const auto guard = d_->guard) {
        lock.unlock();
        if (std::optional<ScriptedReply> reply = guard(request))
            return *reply;
        lock.lock();
    }
    const QString key = Private::key(request.method.toLatin1(), request.path);
    // value() looks up without inserting, so requests to unknown paths do not create routes.
    std::shared_ptr<Route> route = d_->exact.value(key);
    // Patterns are tried in the order they were added, and only if no exact route exists. An exact
    // route with nothing scripted goes to the fallback, not to a pattern.
    for (qsizetype i = 0; !route && i < d_->patterns.size(); ++i) {
        if (d_->patterns.at(i).first.match(key).hasMatch())
            route = d_->patterns.at(i).second;
    }
    // Taking the reply under the lock ensures that two simultaneous requests never get the same
    // queued one.
    if (route && !route->queue_.isEmpty())
        return route->queue_.takeFirst();
    // The handler is copied before unlocking, so replacing it does not disturb a call in progress.
    const Handler handler = route && route->standing_ ? route->standing_ : d_->fallback;
    lock.unlock();
    return handler(request);
}

// Returns a copy, which the caller can read while further requests arrive.
QList<LoggedRequest> ScriptedLoopbackServer::requests() const {
    std::lock_guard lock(d_->mutex);
    return d_->log;
}

// Compares the decoded path without its query, so "/users?page=2" is found under "/users". The
// results keep the order of the log.
QList<LoggedRequest> ScriptedLoopbackServer::requestsTo(const QString &path) const {
    std::lock_guard lock(d_->mutex);
    QList<LoggedRequest> result;
    for (const LoggedRequest &request : d_->log) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

// Only the log is emptied; routes, queued replies and the guard stay as they are.
void ScriptedLoopbackServer::clearLog() {
    std::lock_guard lock(d_->mutex);
    d_->log.clear();
}
