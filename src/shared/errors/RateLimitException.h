#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QString>

#include <stdexcept>

// The ERP API keeps refusing requests with HTTP status 429. Callers read the fields; the text
// form names the type only.
class RateLimitException : public std::runtime_error {
public:
    static constexpr int kRetryAfterSeconds = 900;

    RateLimitException(QString mensagem, QDateTime retryAfter);
    // The usual one: the standard message, retry 15 minutes after the clock's now.
    static RateLimitException standard(const Clock &clock);
    static QString standardMessage();

    QString mensagem() const { return mensagem_; }
    QDateTime retryAfter() const { return retryAfter_; }

private:
    QString mensagem_;
    QDateTime retryAfter_;
};
