#include "shared/errors/DrevantReauthRequiredException.h"

DrevantReauthRequiredException::DrevantReauthRequiredException(QString message)
    : std::runtime_error("DrevantReauthRequiredException")
    , message_(std::move(message)) {}
