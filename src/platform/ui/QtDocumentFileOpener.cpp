/*
 * Passes the document's URL to the desktop and returns its answer.
 */
#include "platform/ui/QtDocumentFileOpener.h"

#include <QDesktopServices>

bool QtDocumentFileOpener::openExternal(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}
