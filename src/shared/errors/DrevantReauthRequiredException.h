#pragma once

#include <QString>

#include <stdexcept>

// The ERP API session cannot go on without the user's password; callers ask for it with the
// re-login dialog. The text form names the type only.
class DrevantReauthRequiredException : public std::runtime_error {
public:
    explicit DrevantReauthRequiredException(QString message);

    QString message() const { return message_; }

private:
    QString message_;
};
