#pragma once

#include <QString>

#include <stdexcept>

// A mandatory update is pending: synchronisation stops until it is installed. The application
// keeps working offline. what() is the text shown to the user.
class AppUpdateRequiredException : public std::runtime_error {
public:
    AppUpdateRequiredException(const QString &message, const QString &downloadUrl);

    QString message() const { return message_; }
    QString downloadUrl() const { return downloadUrl_; }

private:
    QString message_;
    QString downloadUrl_;
};
