/*
 * Imports routes first and their client links second, because the links are re-pointed through
 * ctx.rotas, which the route loop fills. The store, seller and client maps must be ready before. A
 * set of keys built from the local rows, and extended as rows go in, keeps a repeated import from
 * adding the same route or link again. ctx.rotas is also what later gives the inserted orders
 * their route.
 */
#include "services/V1BackupRotasImport.h"

#include "services/V1BackupImportContext.h"
#include "services/V1BackupImportResult.h"
#include "services/V1BackupValues.h"

#include <QSet>

namespace V1BackupRotasImport {

using namespace V1BackupValues;

namespace {

const QString kRotas = QStringLiteral("rotas");
const QString kRotasClientes = QStringLiteral("rotas_clientes");

// Seller and store are part of the key, so two sellers can each have a route of the same name.
// Both are local ids: file rows must be mapped before their key is built.
QString rotaKey(const QString &nome, qint64 vendedor, qint64 loja) {
    return QStringLiteral("%1\x1f%2\x1f%3").arg(nome).arg(vendedor).arg(loja);
}

// The separator keeps the numbers apart: route 1 with client 23 and route 12 with client 3 would
// otherwise both give 123.
QString pairKey(qint64 rota, qint64 cliente) {
    return QStringLiteral("%1\x1f%2").arg(rota).arg(cliente);
}

void importRotasClientes(V1BackupImportContext &ctx) {
    if (!ctx.bothHave(kRotasClientes))
        return;
    QSet<QString> existing;
    for (const DbRow &row : ctx.db.query(QStringLiteral("SELECT id_rota, id_cliente FROM rotas_clientes")))
        existing.insert(pairKey(row.value(QStringLiteral("id_rota")).toLongLong(),
                                row.value(QStringLiteral("id_cliente")).toLongLong()));
    ctx.forEachSourceRow(kRotasClientes, [&](const DbRow &row) {
        const std::optional<qint64> rota = ctx.mapped(ctx.rotas, row.value(QStringLiteral("id_rota")));
        const std::optional<qint64> cliente =
            ctx.mapped(ctx.clientes, row.value(QStringLiteral("id_cliente")));
        if (!rota || !cliente) {
            ctx.result.countSkipped(QStringLiteral("rotas_clientes_sem_mapeamento"));
            return;
        }
        const QString key = pairKey(*rota, *cliente);
        // The local link stays as it is; nothing from the file's row is merged into it.
        if (existing.contains(key)) {
            ctx.result.countSkipped(QStringLiteral("rotas_clientes_existente"));
            return;
        }
        QVariantMap copy = ctx.filtered(row, kRotasClientes);
        copy.insert(QStringLiteral("id_rota"), *rota);
        copy.insert(QStringLiteral("id_cliente"), *cliente);
        ctx.insert(kRotasClientes, copy);
        // Two file routes can map to one local route, so the same pair may come up again in this
        // loop; adding it here makes the second one count as existing.
        existing.insert(key);
        ctx.result.countImported(kRotasClientes);
    });
}

} // namespace

void importRotas(V1BackupImportContext &ctx) {
    // Leaving here skips the client links too, as this run would have no route to attach them to.
    if (!ctx.bothHave(kRotas))
        return;
    // Local names are trimmed as the file's are: a route imported once is found the next time.
    QHash<QString, qint64> byKey;
    for (const DbRow &row :
         ctx.db.query(QStringLiteral("SELECT id, nome, id_vendedor, id_loja FROM rotas ORDER BY id"))) {
        const QString key = rotaKey(text(row.value(QStringLiteral("nome"))),
                                    row.value(QStringLiteral("id_vendedor")).toLongLong(),
                                    row.value(QStringLiteral("id_loja")).toLongLong());
        // With the rows in id order, the first route seen for a key is kept, so duplicates resolve
        // to the lowest id.
        if (!byKey.contains(key))
            byKey.insert(key, row.value(QStringLiteral("id")).toLongLong());
    }

    ctx.forEachSourceRow(kRotas, [&](const DbRow &row) {
        const std::optional<qint64> id = asInt(row.value(QStringLiteral("id")));
        const std::optional<qint64> loja = ctx.mapped(ctx.lojas, row.value(QStringLiteral("id_loja")));
        const std::optional<qint64> vendedor =
            ctx.mapped(ctx.vendedores, row.value(QStringLiteral("id_vendedor")));
        // The route's own id is required as well, since ctx.rotas is keyed by it.
        if (!id || !loja || !vendedor) {
            ctx.result.countSkipped(QStringLiteral("rotas_sem_mapeamento"));
            return;
        }
        const QString key = rotaKey(text(row.value(QStringLiteral("nome"))), *vendedor, *loja);
        if (const auto found = byKey.constFind(key); found != byKey.constEnd()) {
            // A matched route is not changed; it only enters the map, so that its clients and
            // orders can follow it.
            ctx.rotas.insert(*id, *found);
            ctx.result.countImported(QStringLiteral("rotas_existentes"));
            return;
        }
        QVariantMap copy = ctx.filtered(row, kRotas);
        copy.insert(QStringLiteral("id_loja"), *loja);
        copy.insert(QStringLiteral("id_vendedor"), *vendedor);
        const qint64 localId = ctx.insert(kRotas, copy);
        // If file routes 4 and 8 share name, seller and store, and 4 goes in as local route 9,
        // then 8 matches this entry and also maps to 9.
        byKey.insert(key, localId);
        ctx.rotas.insert(*id, localId);
        ctx.result.countImported(kRotas);
    });
    importRotasClientes(ctx);
}

} // namespace V1BackupRotasImport
