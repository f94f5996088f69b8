/*
 * Loads the ids of the local products into hashes once, then tells which product a server row
 * means without another query. The order of the load query and the rule given to load settle which
 * product keeps a repeated key. Storing and finding a code both go through shortCode, so a code is
 * searched in the same hash that received it.
 */
#include "modules/sync/services/SyncProdutoLookup.h"

#include "database/Database.h"
#include "utils/JsonValues.h"

SyncProdutoLookup SyncProdutoLookup::load(Database &db, Repeated rule) {
    SyncProdutoLookup lookup;
    const bool lastWins = rule == Repeated::lastWins;
    // The sort order decides repeats: if products 5 and 9 come in that order with the same code,
    // firstWins keeps 5 and lastWins ends with 9.
    db.forEachRowValues(
        QStringLiteral("SELECT id, codigo, id_produto_hadrel FROM produtos ORDER BY descricao"), {},
        [&](const QVariantList &row) {
            const qint64 id = row[0].toLongLong();
            const QString code = row[1].toString().trimmed();
            if (!code.isEmpty())
                lookup.insertCode(code, id, lastWins);
            if (!row[2].isNull() && (lastWins || !lookup.byHadrel_.contains(row[2].toLongLong())))
                lookup.byHadrel_.insert(row[2].toLongLong(), id);
        });
    return lookup;
}

// None means that the code belongs in byCode_, not that it is invalid.
std::optional<quint64> SyncProdutoLookup::shortCode(QStringView code) {
    if (code.size() > 8)
        return std::nullopt;
    quint64 key = 0;
    for (const QChar c : code) {
        // Without NUL, a shorter code never packs to the same integer as a longer one.
        if (c.unicode() == 0 || c.unicode() > 0xff)
            return std::nullopt;
        // Each character takes one byte: "A1" becomes 0x41, then 0x4131. Eight characters fill the
        // 64 bits, hence the size limit above.
        key = (key << 8) | c.unicode();
    }
    return key;
}

void SyncProdutoLookup::insertCode(const QString &code, qint64 id, bool replace) {
    if (const std::optional<quint64> key = shortCode(code)) {
        if (replace || !byShortCode_.contains(*key))
            byShortCode_.insert(*key, id);
    } else if (replace || !byCode_.contains(code)) {
        byCode_.insert(code, id);
    }
}

std::optional<qint64> SyncProdutoLookup::resolve(const std::optional<QString> &code,
                                                 std::optional<qint64> idHadrel) const {
    if (code && !code->isEmpty()) {
        if (const std::optional<quint64> key = shortCode(*code)) {
            if (const auto it = byShortCode_.constFind(*key); it != byShortCode_.constEnd())
                return *it;
        } else if (const auto it = byCode_.constFind(*code); it != byCode_.constEnd()) {
            return *it;
        }
    }
    if (idHadrel)
        if (const auto it = byHadrel_.constFind(*idHadrel); it != byHadrel_.constEnd())
            return *it;
    return std::nullopt;
}

std::optional<qint64> SyncProdutoLookup::resolve(const QJsonObject &row) const {
    using L = QLatin1StringView;
    if (const std::optional<qint64> id =
            resolve(JsonValues::readText(row, {L("codProduto"), L("cod_produto")}), std::nullopt))
        return id;
    // With no code given, resolve goes straight to the ERP id hash.
    return resolve(std::nullopt, JsonValues::readInt(row, {L("idProdutoHadrel"), L("id_produto_hadrel")}));
}
