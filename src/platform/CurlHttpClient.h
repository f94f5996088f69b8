#pragma once

#include "platform/HttpClient.h"

#include <QByteArray>

// HttpClient on libcurl. Each thread keeps one transfer handle, so that consecutive requests
// of a worker reuse their connection (and TLS session) to the same server.
//
// libcurl silently resends a request when a reused connection turns out to be dead before any
// answer. That is harmless for reads but could store an order twice, so every method other
// than GET, HEAD, DELETE and OPTIONS goes out on a fresh connection, where no resend happens,
// closed once answered.
class CurlHttpClient : public HttpClient {
public:
    // trustedCertificatesPem, when given, replaces the system's trusted authorities (tests
    // trust their own self-signed loopback server this way). Verification is never turned off.
    explicit CurlHttpClient(QByteArray trustedCertificatesPem = {});

    HttpResponse send(const HttpRequest &request) override;

private:
    QByteArray trustedCertificatesPem_;
};
