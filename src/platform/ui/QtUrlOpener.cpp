/*
 * Gives the desktop an address that UrlOpener::open has already checked.
 */
#include "platform/ui/QtUrlOpener.h"

#include <QDesktopServices>

bool QtUrlOpener::openExternal(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}
