/*
 * Stores the message as UTF-8, which message() decodes back.
 */
#include "shared/errors/PlainError.h"

PlainError::PlainError(const QString &message)
    : std::runtime_error(message.toStdString()) {}
