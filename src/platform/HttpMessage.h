#pragma once

#include "platform/HttpError.h"
#include "platform/HttpHeaders.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class StopFlag;

// How long a request may take. Ordinary requests have no total limit, so a large page that
// keeps arriving is never cut: they give up when connecting takes longer than `connect`, or
// when fewer than `lowSpeedBytesPerSecond` arrive during a whole `lowSpeedWindow` (a stalled
// server). Short calls whose wait the protocol fixes (health check, token calls) set `total`.
struct HttpTimeouts {
    std::chrono::milliseconds connect{15000};
    std::chrono::seconds lowSpeedWindow{60}; // whole seconds: the transport counts no finer
    long lowSpeedBytesPerSecond = 1;
    std::optional<std::chrono::milliseconds> total{};

    static HttpTimeouts withTotal(std::chrono::milliseconds total) {
        HttpTimeouts timeouts;
        timeouts.total = total;
        return timeouts;
    }
};

struct HttpRequest {
    QByteArray method = "GET";
    // Absolute http or https address, already encoded (see UrlEncoding for the query).
    QString url;
    HttpHeaders headers;
    QByteArray body; // sent as is; empty sends no body with GET and DELETE
    HttpTimeouts timeouts{};
    // When given and raised, the request is not sent, or its transfer is given up where it
    // stands, and send() throws StopFlag::Stopped: whatever the server did with it is unknown,
    // as after a lost connection.
    std::shared_ptr<const StopFlag> stop{};
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    // The body as text by the charset of its Content-Type. Without a charset, JSON is UTF-8 and
    // every other type Latin-1. Bytes that are not valid in the declared UTF-8 are read as
    // Latin-1 rather than replaced, so nothing the server sent is lost.
    QString text() const;
    // Whether text() is the body read as UTF-8 (so the bytes can be parsed as they are).
    bool isUtf8Text() const;
};
