#pragma once

#include "platform/HttpClient.h"

#include <QList>

#include <mutex>
#include <variant>

// An HttpClient that answers from a script, for tests that need no server: each send()
// records the request and takes the next scripted answer or failure, in order. With the
// script used up it fails with HttpFailureKind::Other, so a request nobody expected shows.
class ScriptedHttpClient : public HttpClient {
public:
    void enqueue(HttpResponse response);
    void enqueueJson(int status, const QByteArray &json);
    void enqueueFailure(HttpFailureKind kind);

    HttpResponse send(const HttpRequest &request) override;

    QList<HttpRequest> requests() const;
    int pending() const;

private:
    mutable std::mutex mutex_;
    QList<std::variant<HttpResponse, HttpFailureKind>> script_;
    QList<HttpRequest> requests_;
};
