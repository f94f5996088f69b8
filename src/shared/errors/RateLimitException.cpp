/*
 * Builds the rate-limit failure with its message and retry time.
 */
#include "shared/errors/RateLimitException.h"

RateLimitException::RateLimitException(QString mensagem, QDateTime retryAfter)
    : std::runtime_error("RateLimitException")
    , mensagem_(std::move(mensagem))
    , retryAfter_(std::move(retryAfter)) {}

RateLimitException RateLimitException::standard(const Clock &clock) {
    // At 10:00 on the given clock this yields 10:15.
    return RateLimitException(standardMessage(), clock.now().addSecs(kRetryAfterSeconds));
}

QString RateLimitException::standardMessage() {
    // The minutes are written out, so they must change together with kRetryAfterSeconds.
    return QStringLiteral(
        "Muitas requisições detectadas. A sincronização será retomada automaticamente em 15 minutos.");
}
