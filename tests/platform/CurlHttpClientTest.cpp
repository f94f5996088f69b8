/*
 * Runs the real HTTP client against a scripted server on the loopback interface, and checks both
 * what arrives there and what comes back to the caller. A test scripts its routes, sends requests
 * built by a small helper and then reads the server's log, whose request counts show that nothing
 * was followed, repeated or sent needlessly. Failures arrive as exceptions: transport ones carry a
 * kind that the tests compare, while a raised stop flag has an exception of its own. Timing checks
 * are bounded by a fraction of the server's stall, so a slow machine does not fail them.
 */
#include "platform/CurlHttpClient.h"
#include "platform/Sleeper.h"
#include "platform/StopFlag.h"
#include "platform/UrlEncoding.h"
#include "support/http/ScriptedLoopbackServer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Headers, time-outs and the stop flag keep the defaults of HttpRequest; a test that needs others
// sets them on the returned value before sending.
HttpRequest request(const QByteArray &method, const QString &url, const QByteArray &body = {}) {
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.body = body;
    return r;
}

// Catches HttpError alone, so another kind of exception goes on to the test. When the request
// succeeds, the test is marked as failed but carries on, and the Other returned then only fills
// the return value.
HttpFailureKind failureOf(HttpClient &client, const HttpRequest &r) {
    try {
        client.send(r);
    } catch (const HttpError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no failure for " << r.url.toStdString();
    return HttpFailureKind::Other;
}

TEST(CurlHttpClientTest, SendsMethodHeadersAndBodyAsGiven) {
    ScriptedLoopbackServer server;
    for (const QByteArray method : {"GET", "POST", "PUT", "DELETE"}) {
        SCOPED_TRACE(method.toStdString());
        // The four methods share one server, so the log is emptied each round; otherwise the count
        // of one request below would fail from POST on.
        server.clearLog();
        server.route(method, "/api/eco")
            .reply(ScriptedReply::json(201, R"({"ok":true})").withHeader("X-Resposta", "sim"));
        // The ã takes two bytes in UTF-8, so a body converted to another encoding on its way would
        // differ from the bytes logged.
        const QByteArray body = method == "GET" || method == "DELETE" ? QByteArray() : R"({"nome":"João"})";
        HttpRequest r = request(method, server.baseUrl() + "/api/eco", body);
        r.headers.set("X-Tenant-ID", "12345678000199");
        r.headers.set("Content-Type", "application/json");

        const HttpResponse response = CurlHttpClient().send(r);

        EXPECT_EQ(response.status, 201);
        // Set by the server as X-Resposta and looked up here in lower case: header names are
        // matched whatever their case.
        EXPECT_EQ(response.headers.value("x-resposta"), QByteArray("sim"));
        EXPECT_EQ(response.text(), R"({"ok":true})");
        ASSERT_EQ(server.requests().size(), 1);
        const LoggedRequest logged = server.requests().first();
        EXPECT_EQ(logged.method, QString::fromLatin1(method));
        EXPECT_EQ(logged.header("X-Tenant-ID"), QByteArray("12345678000199"));
        EXPECT_EQ(logged.body, body);
        EXPECT_EQ(QString::fromUtf8(logged.body), QString::fromUtf8(body)) << "UTF-8 bytes as given";
    }
}

TEST(CurlHttpClientTest, QueryTextsReachTheServerAsTyped) {
    ScriptedLoopbackServer server;
    server.route("GET", "/busca").reply(ScriptedReply::json(200, "{}"));
    // Each special character would damage an unescaped query: & would split q into two items, and
    // the + in the time's offset would be read as a blank.
    const UrlEncoding::QueryItems query{{"q", "a+b@c d/é&x=1"}, {"since", "2024-03-05T10:00:00.000+00:00"}};

    CurlHttpClient().send(request("GET", UrlEncoding::withQuery(server.baseUrl() + "/busca", query)));

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().query, query);
    // No + at all may appear, so the blank in the first text cannot be written as one either.
    EXPECT_FALSE(server.requests().first().rawQuery.contains('+')) << "a raw + would read as a blank";
}

TEST(CurlHttpClientTest, RedirectsComeBackUnfollowed) {
    ScriptedLoopbackServer server;
    server.route("GET", "/antigo").reply(ScriptedReply::bytes(302, {}, {}).withHeader("Location", "/novo"));
    server.route("GET", "/novo").reply(ScriptedReply::json(200, "{}"));

    const HttpResponse response = CurlHttpClient().send(request("GET", server.baseUrl() + "/antigo"));

    EXPECT_EQ(response.status, 302);
    // The target has a route that answers 200, so a followed redirect would show as a second
    // logged request.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(CurlHttpClientTest, FailuresAreSortedByKindWithoutTheAddressInTheirText) {
    // The port is noted while its server lives and used after the block has destroyed it, so the
    // connection is refused.
    int closedPort = 0;
    {
        ScriptedLoopbackServer gone;
        closedPort = gone.port();
    }
    ScriptedLoopbackServer server;
    server.route("GET", "/desliga").reply(ScriptedReply::closeAbruptly());
    server.route("GET", "/lento").reply(ScriptedReply::json(200, "{}").stalled());
    ScriptedLoopbackServer tls({.tls = true});
    tls.route("GET", "/x").reply(ScriptedReply::json(200, "{}"));

    HttpRequest slow = request("GET", server.baseUrl() + "/lento");
    // The only case with a total limit: its route stalls, and 150 ms end the request long before
    // an answer.
    slow.timeouts = HttpTimeouts::withTotal(150ms);
    const struct {
        const char *what;
        HttpRequest request;
        HttpFailureKind kind;
    } cases[] = {
        {"refused", request("GET", QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)),
         HttpFailureKind::Connection},
        {"hung up", request("GET", server.baseUrl() + "/desliga"), HttpFailureKind::Connection},
        {"total time-out", slow, HttpFailureKind::Timeout},
        {"self-signed certificate", request("GET", tls.baseUrl() + "/x"), HttpFailureKind::Tls},
        {"scheme other than http", request("GET", QStringLiteral("ftp://127.0.0.1:%1/x").arg(server.port())),
         HttpFailureKind::Other},
    };
    // One client serves all the cases in turn, so each failure must also leave it able to report
    // the next one correctly.
    CurlHttpClient client;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            client.send(c.request);
            ADD_FAILURE() << "no failure";
        } catch (const HttpError &e) {
            EXPECT_EQ(e.kind(), c.kind);
            const QString text = QString::fromUtf8(e.what());
            EXPECT_EQ(text, HttpError::textFor(c.kind));
            EXPECT_FALSE(text.contains(QString::number(server.port()))) << "callers search texts for digits";
            EXPECT_FALSE(e.detail().isEmpty());
        }
    }
}

TEST(CurlHttpClientTest, TrustedCertificateIsAcceptedOnlyForItsOwnName) {
    ScriptedLoopbackServer tls({.tls = true});
    tls.route("GET", "/x").reply(ScriptedReply::json(200, R"({"seguro":true})"));
    CurlHttpClient trusting(tls.certificatePem());

    EXPECT_EQ(trusting.send(request("GET", tls.baseUrl() + "/x")).status, 200);
    // Same server, port and certificate as the request just accepted; only the host name differs,
    // so the Tls failure comes from the name check.
    EXPECT_EQ(failureOf(trusting, request("GET", QStringLiteral("https://localhost:%1/x").arg(tls.port()))),
              HttpFailureKind::Tls);
}

TEST(CurlHttpClientTest, PostIsNotSentAgainWhenAKeptConnectionDies) {
    ScriptedLoopbackServer server;
    server.route("GET", "/ping").reply(ScriptedReply::json(200, "{}"));
    server.route("POST", "/pedidos").reply(ScriptedReply::closeAbruptly());
    server.route("PUT", "/pedidos").reply(ScriptedReply::closeAbruptly());
    // Shared by both rounds and by the GET before each write: a new client per request would have
    // no kept connection to lose.
    CurlHttpClient client;

    for (const QByteArray method : {"POST", "PUT"}) {
        SCOPED_TRACE(method.toStdString());
        server.clearLog();
        client.send(request("GET", server.baseUrl() + "/ping")); // leaves a kept-alive connection
        EXPECT_EQ(failureOf(client, request(method, server.baseUrl() + "/pedidos", R"({"id":1})")),
                  HttpFailureKind::Connection);
        // A second entry would mean the write was repeated after the server had already received
        // it, which could create the order twice.
        EXPECT_EQ(server.requestsTo("/pedidos").size(), 1);
    }
}

TEST(CurlHttpClientTest, OrdinaryRequestsHaveNoTotalLimit) {
    ScriptedLoopbackServer server;
    server.route("GET", "/pagina").reply(ScriptedReply::json(200, R"({"pagina":1})").after(3s));
    HttpRequest r = request("GET", server.baseUrl() + "/pagina");
    // The answer comes after 3 s, three times this limit, so a connect time-out applied to the
    // whole request would fail here.
    r.timeouts.connect = 1s;

    EXPECT_EQ(CurlHttpClient().send(r).status, 200) << "the connect time-out must not bound the answer";
}

TEST(CurlHttpClientTest, StalledAnswerIsAbandonedByTheLowSpeedRule) {
    ScriptedLoopbackServer server;
    server.route("GET", "/parado").reply(ScriptedReply::json(200, "{}").stalled());
    HttpRequest r = request("GET", server.baseUrl() + "/parado");
    // No total limit is set, so the Timeout expected below has to come from this window.
    r.timeouts.lowSpeedWindow = 1s;
    CurlHttpClient client;
    QElapsedTimer timer;
    timer.start();

    EXPECT_EQ(failureOf(client, r), HttpFailureKind::Timeout);
    // About the window; far short of the answer's time on a machine however busy.
    EXPECT_LT(timer.elapsed(), ScriptedReply::kStall.count() / 4);
}

// Work asked to stop: a request whose flag is raised is not sent, and one the server keeps
// waiting is given up within about a second of the raise (libcurl looks at it that often while
// nothing moves), with StopFlag::Stopped rather than a transport failure. The real sleeper's wait
// ends with the raise too.
TEST(CurlHttpClientTest, ARaisedStopFlagGivesTheRequestUp) {
    ScriptedLoopbackServer server;
    server.route("POST", "/pedidos").reply(ScriptedReply::json(200, "{}").stalled());
    // Raises the flag once `ready` holds (a minute at most).
    const auto raiseWhen = [](const std::shared_ptr<StopFlag> &flag, std::function<bool()> ready) {
        return std::thread([flag, ready] {
            for (int i = 0; i < 6000 && !ready(); ++i)
                std::this_thread::sleep_for(10ms);
            // Reached even if the condition never held, so the request still ends and the join
            // returns; the count of requests then tells what went wrong.
            flag->raise();
        });
    };
    auto stop = std::make_shared<StopFlag>();
    HttpRequest r = request("POST", server.baseUrl() + "/pedidos", R"({"id":1})");
    r.stop = stop;
    CurlHttpClient client;

    // Raised while the server holds the request.
    std::thread raiser = raiseWhen(stop, [&server] { return !server.requestsTo("/pedidos").isEmpty(); });
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(client.send(r), StopFlag::Stopped);
    // About a second after the raise; far short of the answer's time on a machine however busy.
    EXPECT_LT(timer.elapsed(), ScriptedReply::kStall.count() / 4);
    raiser.join();
    EXPECT_EQ(server.requestsTo("/pedidos").size(), 1);
    // The same request with its flag still raised: it throws at once, and the count stays at one.
    EXPECT_THROW(client.send(r), StopFlag::Stopped);
    EXPECT_EQ(server.requestsTo("/pedidos").size(), 1) << "nothing sent once raised";

    // A new flag, since the first stays raised and would end the wait before it began.
    auto waiting = std::make_shared<StopFlag>();
    // The sleeper is given no flag; it finds this one through the scope, as does throwIfRaised()
    // at the end.
    const StopFlag::Scope scope(waiting);
    // Raised a moment into the wait (or before it: the wait then ends at once all the same).
    raiser = raiseWhen(waiting, [from = std::chrono::steady_clock::now()] {
        return std::chrono::steady_clock::now() - from > 200ms;
    });
    timer.restart();
    // A raise makes the wait return early rather than throw, so the code that waited has to ask
    // for the flag itself afterwards.
    Sleeper::system().sleepFor(ScriptedReply::kStall);
    EXPECT_LT(timer.elapsed(), ScriptedReply::kStall.count() / 4);
    raiser.join();
    EXPECT_THROW(StopFlag::throwIfRaised(), StopFlag::Stopped);
}

} // namespace
