#pragma once

#include <QString>

#include <stdexcept>

// The ERP API session cannot go on without the user's password; callers ask for it with the
// re-login dialog. The text form names the type only.
class DrevantReauthRequiredException : public std::runtime_error {
public:
    explicit DrevantReauthRequiredException(QString message);

    QString message() const { return message_; }

    // Throws `error` again when it is this exception. Loops that log a failure and go on call
    // it first: without the session every later request fails too, so the whole
    // synchronisation ends here and the user is asked for the password.
    static void rethrowIfReauth(const std::exception &error);

private:
    QString message_;
};
