#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A failure of the identity platform or of the login: message() is the final text for the user;
// statusCode() is the HTTP status when a server answered with one (absent for time-outs,
// connection failures, malformed answers and the login's own checks).
class ApiException : public std::runtime_error {
public:
    explicit ApiException(const QString &message, std::optional<int> statusCode = std::nullopt);

    QString message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }

private:
    QString message_;
    std::optional<int> statusCode_;
};
