/*
 * Supplies the build-time address settings as strings and brings address text into one form, so
 * that addresses can be compared and joined with paths.
 */
#include "core/config/AppConfig.h"

#include "BuildSettings.h"

#include <QUrl>

QString AppConfig::defaultPivraApiBaseUrl() {
    return QString::fromLatin1(BuildSettings::kPivraDefaultBaseUrl);
}

QString AppConfig::pivraPublicHost() {
    return QString::fromLatin1(BuildSettings::kPivraPublicHost).trimmed().toLower();
}

QString AppConfig::staffEmailSuffix() {
    return QLatin1Char('@') + QString::fromLatin1(BuildSettings::kStaffEmailDomain).trimmed().toLower();
}

QString AppConfig::normalizeBaseUrl(const QString &text) {
    QString url = text.trimmed();
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString AppConfig::normalizePivraApiBaseUrl(const QString &text) {
    const QString url = normalizeBaseUrl(text);
    const QUrl parsed(url, QUrl::TolerantMode);
    // Compares the host alone, so port and path play no part in the match and are dropped when the
    // default address takes over.
    if (parsed.isValid() && !parsed.host().isEmpty() &&
        parsed.host().trimmed().toLower() == pivraPublicHost())
        return normalizeBaseUrl(defaultPivraApiBaseUrl());
    return url;
}
