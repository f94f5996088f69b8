/*
 * Builds the exception and passes it on from handlers that caught it as a plain std::exception.
 */
#include "shared/errors/DrevantReauthRequiredException.h"

DrevantReauthRequiredException::DrevantReauthRequiredException(QString message)
    : std::runtime_error("DrevantReauthRequiredException")
    , message_(std::move(message)) {}

void DrevantReauthRequiredException::rethrowIfReauth(const std::exception &error) {
    // Any other exception gives null here and the call simply returns.
    if (const auto *reauth = dynamic_cast<const DrevantReauthRequiredException *>(&error))
        throw *reauth;
}
