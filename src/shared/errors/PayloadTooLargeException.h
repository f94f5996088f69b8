#pragma once

#include <QString>

#include <stdexcept>

// The ERP API refused a request body as too large. The text form names the type only.
class PayloadTooLargeException : public std::runtime_error {
public:
    explicit PayloadTooLargeException(QString message);

    QString message() const { return message_; }

private:
    QString message_;
};
