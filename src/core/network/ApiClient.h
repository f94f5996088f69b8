#pragma once

#include "platform/UrlEncoding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

class HttpClient;

// JSON over HTTP to the identity platform. A small value: callers make one per operation with
// the platform's address and, once there is a session, its access token.
//
// Every failure is an ApiException with the user's text, except a body that is not JSON at all
// (JsonFormatError) and transport failures that are neither a time-out nor a connection or
// handshake failure (HttpError), which pass through unchanged. Nothing is retried. A request
// made by work asked to stop (StopFlag) is given up with StopFlag::Stopped.
class ApiClient {
public:
    static constexpr std::chrono::seconds kTimeout{30};

    // baseUrl through AppConfig::normalizeBaseUrl; an empty token sends no Authorization header;
    // without an HTTP client the process-wide one is used (never owned).
    explicit ApiClient(const QString &baseUrl, const QString &accessToken = {},
                       HttpClient *httpClient = nullptr);

    // path begins with "/" and is appended to the base as text; a non-empty query replaces the
    // address's own query. The answer must be a JSON object (an empty body reads as one).
    QJsonObject get(const QString &path, const UrlEncoding::QueryItems &query = {}) const;
    // The body as JSON, "{}" without one.
    QJsonObject post(const QString &path, const std::optional<QJsonObject> &body = std::nullopt) const;
    // A GET whose answer is a list, or an object whose "data" is a list.
    QJsonArray getList(const QString &path) const;

    QString baseUrl() const { return baseUrl_; }

    // The text for a refused request without a message of the server's own.
    static QString fallbackMessage(int status, const QString &method, const QString &path);

private:
    QJsonValue send(const QByteArray &method, const QString &path, const std::optional<QJsonObject> &body,
                    const UrlEncoding::QueryItems &query) const;

    QString baseUrl_;
    QString accessToken_;
    HttpClient *http_;
};
