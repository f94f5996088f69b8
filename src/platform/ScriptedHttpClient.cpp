/*
 * Serves queued responses and failures in the order they were added, with one mutex over the
 * script and the recorded requests.
 */
#include "platform/ScriptedHttpClient.h"

#include "platform/StopFlag.h"

void ScriptedHttpClient::enqueue(HttpResponse response) {
    std::lock_guard lock(mutex_);
    script_.append(std::move(response));
}

void ScriptedHttpClient::enqueueJson(int status, const QByteArray &json) {
    // enqueue does the locking; holding the mutex here as well would deadlock.
    enqueue(HttpResponse{status, HttpHeaders{{"Content-Type", "application/json"}}, json});
}

void ScriptedHttpClient::enqueueFailure(HttpFailureKind kind) {
    std::lock_guard lock(mutex_);
    script_.append(kind);
}

HttpResponse ScriptedHttpClient::send(const HttpRequest &request) {
    // A request already stopped is neither recorded nor uses up an answer.
    if (request.stop && request.stop->raised())
        throw StopFlag::Stopped{};
    std::lock_guard lock(mutex_);
    // Recorded even when the script is empty, so the unexpected request can be inspected after the
    // throw.
    requests_.append(request);
    if (script_.isEmpty())
        throw HttpError(HttpFailureKind::Other, QStringLiteral("no scripted answer for ") + request.url);
    const auto next = script_.takeFirst();
    if (const auto *kind = std::get_if<HttpFailureKind>(&next))
        throw HttpError(*kind, QStringLiteral("scripted failure"));
    // The failure case has thrown, so the variant can only hold a response.
    return std::get<HttpResponse>(next);
}

QList<HttpRequest> ScriptedHttpClient::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedHttpClient::pending() const {
    std::lock_guard lock(mutex_);
    return int(script_.size());
}
