#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Our own encoding of addresses. Every character but the unreserved ones (letters, digits,
// "-", ".", "_", "~") is percent-encoded from its UTF-8 bytes, so that "+" in a search text
// or in a time-stamp offset and "@" in an e-mail reach the server as they were typed
// (form encoding would turn "+" into a blank).
class UrlEncoding {
public:
    using QueryItems = QList<QPair<QString, QString>>;

    // One path segment or one query key or value.
    static QString encodeComponent(const QString &text);
    // "key=value&key=value", in the given order.
    static QString encodeQuery(const QueryItems &items);
    // The address with its query replaced by the items; with no items the address is kept as
    // it is, its own query included.
    static QString withQuery(const QString &url, const QueryItems &items);
};
