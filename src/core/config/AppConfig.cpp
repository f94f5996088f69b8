#include "core/config/AppConfig.h"

QString AppConfig::normalizeBaseUrl(const QString &text) {
    QString url = text.trimmed();
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
