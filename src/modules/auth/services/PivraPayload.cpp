/*
 * Reads loosely spelled JSON answers into plain values, stores, groups and addresses. Everything
 * rests on readValue, which finds one key in its various spellings; readString, readInt and
 * readBool walk a list of alternative keys over it and move on when a value is unusable. The
 * readers for stores, groups, addresses and ids are mostly key lists in order of preference on top
 * of those. Missing or mistyped input gives an empty value rather than an exception, so callers
 * must check for emptiness themselves.
 */
#include "modules/auth/services/PivraPayload.h"

#include "utils/JsonValues.h"

#include <cmath>

namespace {

// A missing key reads as undefined and an explicit null as null; both count as absent.
bool present(const QJsonValue &value) {
    return !value.isUndefined() && !value.isNull();
}

QString capitalize(const QString &key) {
    return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1);
}

// Converting a double outside the qint64 range is undefined behaviour in C++, so the limit sits
// just below 2^63 (about 9.22e18). The fraction is cut toward zero: -3.7 gives -3.
std::optional<qint64> truncated(double number) {
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(number));
}

// The first of the keys whose value is present.
QJsonValue firstPresent(const QJsonObject &map, PivraPayload::Keys keys) {
    // Only presence counts, not content: a null moves on to the next key, but an empty list ends
    // the search.
    for (const char *key : keys) {
        const QJsonValue value = PivraPayload::readValue(map, QLatin1String(key));
        if (present(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

QString PivraPayload::toSnakeCase(const QString &key) {
    QString snake;
    for (int i = 0; i < key.size(); ++i) {
        // The first letter gets no underscore, and each later capital gets its own: "tenantId"
        // becomes "tenant_id", "userID" becomes "user_i_d".
        if (i > 0 && key[i].isUpper())
            snake += QLatin1Char('_');
        snake += key[i].toLower();
    }
    return snake;
}

QJsonValue PivraPayload::readValue(const QJsonObject &map, const QString &key) {
    // The key's existence decides, so an exact key holding null is returned as null and the other
    // spellings are not tried. The conversion also runs one way: "tenantId" finds "tenant_id", but
    // "base_url" does not find "baseUrl", which is why some key lists name both.
    if (map.contains(key))
        return map.value(key);
    const QString capitalized = capitalize(key);
    if (map.contains(capitalized))
        return map.value(capitalized);
    const QString snake = toSnakeCase(key);
    if (map.contains(snake))
        return map.value(snake);
    const QString lower = key.toLower();
    const QString snakeLower = snake.toLower();
    // The full scan comes last because it is the loosest match: for "tenantId" it accepts
    // "TENANTID" as well as "Tenant_Id".
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString candidate = it.key().toLower();
        if (candidate == lower || candidate == snakeLower)
            return it.value();
    }
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<QString> PivraPayload::textOf(const QJsonValue &value) {
    if (!present(value))
        return std::nullopt;
    return JsonValues::toDisplayText(value);
}

QString PivraPayload::readString(const QJsonObject &map, Keys keys) {
    for (const char *key : keys) {
        // Null and blank texts both end up empty here, so {"id": " ", "storeId": "7"} read with
        // those two keys gives "7".
        const QString text = textOf(readValue(map, QLatin1String(key))).value_or(QString()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

std::optional<qint64> PivraPayload::readInt(const QJsonObject &map, Keys keys) {
    for (const char *key : keys) {
        const QJsonValue value = readValue(map, QLatin1String(key));
        if (!present(value))
            continue;
        if (value.isDouble()) {
            // Integers are taken through the variant because a double is exact only up to 2^53:
            // 9007199254740993 would come back as 9007199254740992.
            const QVariant number = value.toVariant();
            if (number.typeId() == QMetaType::LongLong)
                return number.toLongLong();
            if (const std::optional<qint64> whole = truncated(value.toDouble()))
                return whole;
            // A number too large for qint64 does not end the search; the next key may still hold a
            // usable one.
            continue;
        }
        // Texts are stricter than numbers: the number 12.5 gives 12, but the text "12.5" does not
        // parse and the next key is tried.
        bool ok = false;
        const qint64 parsed = textOf(value).value_or(QString()).trimmed().toLongLong(&ok, 10);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

bool PivraPayload::readBool(const QJsonObject &map, Keys keys) {
    for (const char *key : keys) {
        // Undefined and null fail all three type tests below, so they need no check of their own.
        const QJsonValue value = readValue(map, QLatin1String(key));
        if (value.isBool())
            return value.toBool();
        if (value.isDouble())
            return value.toDouble() != 0;
        if (value.isString()) {
            const QString text = value.toString().trimmed().toLower();
            if (text.isEmpty())
                continue;
            return text == QLatin1String("true") || text == QLatin1String("1") ||
                   text == QLatin1String("sim");
        }
    }
    return false;
}

bool PivraPayload::hasAnyKey(const QJsonObject &map, Keys keys) {
    // A key holding null counts as held, unlike in the readers above.
    for (const char *key : keys)
        if (map.contains(QLatin1String(key)))
            return true;
    return false;
}

QJsonObject PivraPayload::map(const QJsonValue &value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

QList<QJsonObject> PivraPayload::list(const QJsonValue &value) {
    QList<QJsonObject> items;
    for (const QJsonValue &item : value.toArray())
        if (item.isObject())
            items.append(item.toObject());
    return items;
}

QJsonObject PivraPayload::payload(const QJsonObject &answer) {
    // A "data" that is a list, a text or null does not count as a wrapper, and the answer is
    // returned whole.
    const QJsonValue data = readValue(answer, QStringLiteral("data"));
    return data.isObject() ? data.toObject() : answer;
}

QList<StoreAccess> PivraPayload::stores(const QJsonValue &value) {
    // No store is dropped for lack of data: an object with none of these keys still gives an entry
    // with four empty texts.
    QList<StoreAccess> stores;
    for (const QJsonObject &m : list(value))
        stores.append(StoreAccess{
            .id = readString(m, {"id", "storeId", "lojaId", "filialId"}),
            .name = readString(m, {"name", "storeName", "nome", "fantasia", "tradeName", "legalName"}),
            .code = readString(m, {"code", "codigo", "codigoFilial", "codigo_filial", "codLoja", "codFilial",
                                   "cod_filial", "cod_filial_permissao", "branchCode", "branch_code",
                                   "storeCode", "store_code"}),
            .document = readString(m, {"document", "cnpj", "cpfCnpj", "cpf_cnpj", "documento"}),
        });
    return stores;
}

QJsonArray PivraPayload::erpStores(const QJsonObject &context) {
    QJsonArray stores;
    // Full store objects are copied unchanged, in whatever spelling they came, and the ids are
    // looked at only when there are none.
    for (const QJsonObject &store : list(readValue(context, QStringLiteral("authorizedStores"))))
        stores.append(store);
    if (!stores.isEmpty())
        return stores;
    const QJsonValue ids = readValue(context, QStringLiteral("authorizedStoreIds"));
    for (const QJsonValue &id : ids.toArray()) {
        // The made-up objects use "id" and "name", which stores() reads: ["3", " "] gives one
        // store, id "3" and name "Loja 3".
        const QString text = textOf(id).value_or(QString()).trimmed();
        if (!text.isEmpty())
            stores.append(QJsonObject{{"id", text}, {"name", QStringLiteral("Loja ") + text}});
    }
    return stores;
}

CompanyGroupAccess PivraPayload::groupFromMap(const QJsonObject &group, const QJsonObject &tenant) {
    // The group's own tenant id wins over the tenant object. A bare "id" is accepted only from the
    // tenant object, since in the group it is the group's id.
    QString tenantId = readString(group, {"tenantId", "pivraTenantId"});
    if (tenantId.isEmpty())
        tenantId = readString(tenant, {"id", "tenantId", "pivraTenantId"});
    // The id falls back to the tenant id, so a group holding only "tenantId": "T9" gets "T9" as
    // both.
    return CompanyGroupAccess{
        .id = readString(group, {"id", "companyGroupId", "businessGroupId", "tenantId", "grupoId"}),
        .name = readString(group, {"name", "companyGroupName", "businessGroupName", "legalName", "nome"}),
        .tenantId = tenantId,
        .stores =
            stores(firstPresent(group, {"stores", "lojas", "branches", "authorizedStores", "companies"})),
    };
}

QString PivraPayload::readDrevantBaseUrl(const QJsonObject &root, const QJsonObject &context) {
    // The context's entry wins by being present, even when it holds no address; the root's is read
    // only when the context has none or null.
    QJsonValue drevant = readValue(context, QStringLiteral("drevant"));
    if (!present(drevant))
        drevant = readValue(root, QStringLiteral("drevant"));
    // map() makes an empty object of anything but an object, so a "drevant" given as plain text
    // yields nothing here and the flat keys below are tried.
    const QString address = readString(map(drevant), {"url", "baseUrl", "base_url", "apiBaseUrl",
                                                      "api_base_url", "publicUrl", "public_url", "host"});
    if (!address.isEmpty())
        return address;
    return readString(context, {"drevantUrl", "drevant_url", "drevantBaseUrl", "drevant_base_url",
                                "drevantHost", "drevant_host"});
}

// Order matters: the explicit id names come first and the login names last. A login counts only
// when it is a number: "512" gives 512, "abc" is skipped. Zero and negative numbers are returned
// like any other.
std::optional<qint64> PivraPayload::readHadrelUserId(const QJsonObject &map) {
    return readInt(map, {"idUsuarioHadrel",
                         "id_usuario_hadrel",
                         "hadrelUserId",
                         "userIdHadrel",
                         "erpUserId",
                         "idUsuario",
                         "id_usuario",
                         "codigoUsuarioHadrel",
                         "codigo_usuario_hadrel",
                         "codUsuario",
                         "cod_usuario",
                         "codigoUsuario",
                         "codigo_usuario",
                         "loginHadrel",
                         "login_hadrel",
                         "hadrelLogin",
                         "hadrel_login",
                         "codLogin",
                         "cod_login",
                         "login"});
}

// The general person keys come before the seller ones, so a map holding both "idPessoa" and
// "idVendedor" gives "idPessoa" if that is readable as an integer.
std::optional<qint64> PivraPayload::readHadrelPersonId(const QJsonObject &map) {
    return readInt(map, {"idPessoaHadrel", "hadrelPersonId", "personIdHadrel", "idPessoa", "id_pessoa",
                         "pessoaId", "idPessoaVendedor", "sellerPersonId", "idVendedorHadrel", "idVendedor"});
}

// Order and duplicates are kept as they came.
QStringList PivraPayload::permissions(const QJsonValue &value) {
    QStringList names;
    for (const QJsonValue &item : value.toArray()) {
        const QString text = textOf(item).value_or(QString()).trimmed();
        if (!text.isEmpty())
            names.append(text);
    }
    return names;
}
