#pragma once

#include "modules/auth/models/CompanyGroupAccess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <initializer_list>
#include <optional>

// The identity platform's readers. Its answers spell the same field in several ways, so a key is
// also found capitalised, in snake_case and in any letter case; alternative keys are tried in
// the given order; values may come as numbers or texts.
//
// QJsonObject keeps its keys sorted, not in the order the server wrote them: where two keys
// differ only in letter case, the one found by the any-case search is the first alphabetically.
class PivraPayload {
public:
    using Keys = std::initializer_list<const char *>;

    // The value under exactly `key`; else under it capitalised; else under its snake_case form;
    // else the first key equal to either ignoring case. Undefined when none.
    static QJsonValue readValue(const QJsonObject &map, const QString &key);
    // The first key whose value's text form, trimmed, is not empty; that text trimmed. Else "".
    static QString readString(const QJsonObject &map, Keys keys);
    // The first key holding an integer, a number (truncated) or a text that parses as one.
    static std::optional<qint64> readInt(const QJsonObject &map, Keys keys);
    // The first key that decides: a boolean; a non-blank text ("true", "1", "sim" true, any other
    // false); a number (not zero). Absent, null, blank text, lists and objects go on. Else false.
    static bool readBool(const QJsonObject &map, Keys keys);
    // The map holds one of the keys exactly, letter case included.
    static bool hasAnyKey(const QJsonObject &map, Keys keys);

    static QJsonObject map(const QJsonValue &value);
    // The object items of a list; anything else gives none.
    static QList<QJsonObject> list(const QJsonValue &value);
    // The answer's "data" object when there is one, else the answer.
    static QJsonObject payload(const QJsonObject &answer);

    // A value as text the way messages show it; absent and null give nothing.
    static std::optional<QString> textOf(const QJsonValue &value);
    static QString toSnakeCase(const QString &key);

    static QList<StoreAccess> stores(const QJsonValue &value);
    // The stores an operational context authorises: "authorizedStores", else one store named
    // "Loja <id>" per entry of "authorizedStoreIds".
    static QJsonArray erpStores(const QJsonObject &context);
    static CompanyGroupAccess groupFromMap(const QJsonObject &group, const QJsonObject &tenant);
    static QString readDrevantBaseUrl(const QJsonObject &root, const QJsonObject &context);
    static std::optional<qint64> readHadrelUserId(const QJsonObject &map);
    static std::optional<qint64> readHadrelPersonId(const QJsonObject &map);
    // The text of each item, trimmed, empty ones dropped; anything but a list gives none.
    static QStringList permissions(const QJsonValue &value);
};
