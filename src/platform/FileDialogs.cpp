/*
 * Builds the dialog exception so that what() falls back to the code when the message is empty.
 */
#include "platform/FileDialogs.h"

FileDialogError::FileDialogError(const QString &code, const QString &message)
    : std::runtime_error((message.isEmpty() ? code : message).toStdString())
    , code_(code)
    , message_(message) {}
