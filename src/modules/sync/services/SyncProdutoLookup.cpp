#include "modules/sync/services/SyncProdutoLookup.h"

#include "database/Database.h"
#include "utils/JsonValues.h"

SyncProdutoLookup SyncProdutoLookup::load(Database &db, Repeated rule) {
    SyncProdutoLookup lookup;
    const bool lastWins = rule == Repeated::lastWins;
    db.forEachRowValues(
        QStringLiteral("SELECT id, codigo, id_produto_hadrel FROM produtos ORDER BY descricao"), {},
        [&](const QVariantList &row) {
            const qint64 id = row[0].toLongLong();
            const QString code = row[1].toString().trimmed();
            if (!code.isEmpty() && (lastWins || !lookup.byCode_.contains(code)))
                lookup.byCode_.insert(code, id);
            if (!row[2].isNull() && (lastWins || !lookup.byHadrel_.contains(row[2].toLongLong())))
                lookup.byHadrel_.insert(row[2].toLongLong(), id);
        });
    return lookup;
}

std::optional<qint64> SyncProdutoLookup::resolve(const std::optional<QString> &code,
                                                 std::optional<qint64> idHadrel) const {
    if (code && !code->isEmpty())
        if (const auto it = byCode_.constFind(*code); it != byCode_.constEnd())
            return *it;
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
    return resolve(std::nullopt, JsonValues::readInt(row, {L("idProdutoHadrel"), L("id_produto_hadrel")}));
}
