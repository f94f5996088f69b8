/*
 * Percent-encodes components, joins them into a query and puts that query on an address.
 */
#include "platform/UrlEncoding.h"

#include <QStringList>
#include <QUrl>

QString UrlEncoding::encodeComponent(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString UrlEncoding::encodeQuery(const QueryItems &items) {
    QStringList pairs;
    pairs.reserve(items.size());
    for (const auto &[key, value] : items)
        pairs.append(encodeComponent(key) + QLatin1Char('=') + encodeComponent(value));
    return pairs.join(QLatin1Char('&'));
}

QString UrlEncoding::withQuery(const QString &url, const QueryItems &items) {
    if (items.isEmpty())
        return url;
    QString base = url;
    // The fragment goes first, so a "?" inside it is not taken for the start of the query. It is
    // not put back: "p?a=1#x" with b=2 becomes "p?b=2".
    const qsizetype fragment = base.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        base.truncate(fragment);
    const qsizetype query = base.indexOf(QLatin1Char('?'));
    if (query >= 0)
        base.truncate(query);
    return base + QLatin1Char('?') + encodeQuery(items);
}
