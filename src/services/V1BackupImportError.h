#pragma once

#include <QString>

#include <stdexcept>

// A failure found by the legacy import's own checks (no file, missing tables, stores without
// a chosen target). Its text reads "Exception: " followed by the message, as every failure of
// the application's own checks does where it is shown or stored.
class V1BackupImportError : public std::runtime_error {
public:
    explicit V1BackupImportError(const QString &message)
        : std::runtime_error((QStringLiteral("Exception: ") + message).toStdString())
        , message_(message) {}

    QString message() const { return message_; }

private:
    QString message_;
};
