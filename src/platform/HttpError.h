#pragma once

#include <QString>

#include <stdexcept>

// What went wrong below HTTP. Callers pick their user text by kind, never by the message.
enum class HttpFailureKind {
    Timeout,    // no connection, or no progress, within the allowed time
    Connection, // refused, lost, reset or closed early, or the name did not resolve
    Tls,        // the secure handshake failed (certificate, host name, protocol)
    Other,      // anything else (a malformed address, an unsupported scheme, ...)
};

// A request that got no HTTP answer. what() is a fixed text per kind: it carries no address,
// port or server text, because callers search failure texts for words such as "429" or
// "expirado". The transport's own explanation is kept apart in detail(), for diagnostics.
class HttpError : public std::runtime_error {
public:
    HttpError(HttpFailureKind kind, const QString &detail = {});

    HttpFailureKind kind() const { return kind_; }
    QString detail() const { return detail_; }

    static QString textFor(HttpFailureKind kind);

private:
    HttpFailureKind kind_;
    QString detail_;
};
