/*
 * Keeps the message in a field, apart from the what() text.
 */
#include "shared/errors/PayloadTooLargeException.h"

PayloadTooLargeException::PayloadTooLargeException(QString message)
    : std::runtime_error("PayloadTooLargeException")
    , message_(std::move(message)) {}
