/*
 * Keeps the message twice: as UTF-8 for what(), as a QString for message().
 */
#include "services/AppUpdateRequiredException.h"

AppUpdateRequiredException::AppUpdateRequiredException(const QString &message, const QString &downloadUrl)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , downloadUrl_(downloadUrl) {}
