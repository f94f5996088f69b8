/*
 * Hands an address to the platform hook only when it is valid, names a host and uses http or
 * https.
 */
#include "platform/UrlOpener.h"

bool UrlOpener::isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool UrlOpener::open(const QUrl &url) {
    if (!isWebAddress(url))
        return false;
    return openExternal(url);
}
