/*
 * Brings a backup's orders into the local tables through three calls that share the context's id
 * maps. importPedidos needs the product, store, seller, client and price maps filled first; it
 * matches or inserts the orders it can map, replaces their items and records in ctx.pedidos where
 * they went. importHistoricoPedidos reads that map, so it has to run later. Route ids wait in
 * ctx.rotaDosPedidosInseridos until the routes are imported, when linkPedidosInseridosARotas
 * writes them. An order whose required links have no local counterpart is left out and counted,
 * and the run goes on.
 */
#include "services/V1BackupPedidosImport.h"

#include "services/V1BackupImportContext.h"
#include "services/V1BackupImportResult.h"
#include "services/V1BackupValues.h"

#include <QSet>

namespace V1BackupPedidosImport {

using namespace V1BackupValues;

namespace {

const QString kPedidos = QStringLiteral("pedidos");
const QString kItens = QStringLiteral("pedidos_itens");
const QString kHistorico = QStringLiteral("historico_pedidos");
const QString kIdPedido = QStringLiteral("id_pedido");
const QString kIdProduto = QStringLiteral("id_produto");
// Has to stay above kPedidoBookkeeping, which copies its value: constants in one file are
// initialised from top to bottom.
const QString kIdRota = QStringLiteral("id_rota");

// What the synchronisation keeps on an order: an old copy must not undo it. The route link is
// the local one too: the file's route id names no local route.
const QStringList kPedidoBookkeeping = {QStringLiteral("id_ped_venda_hadrel"),
                                        QStringLiteral("cod_ped_venda_hadrel"),
                                        QStringLiteral("id_pessoa_cliente"),
                                        QStringLiteral("sincronizado"),
                                        QStringLiteral("ultima_sincronizacao"),
                                        QStringLiteral("erro_envio"),
                                        QStringLiteral("erro_tipo"),
                                        QStringLiteral("servidor_updated_at"),
                                        QStringLiteral("alterado_via_erp"),
                                        kIdRota};

// An order this device has sent keeps its status with the rest of the synchronisation's
// columns: the file's "finalizado" beside the local sincronizado 1 would never be sent again, and
// its "cancelado" beside sincronizado 0 would send a DELETE nobody asked for.
const QStringList kPedidoEnviado = kPedidoBookkeeping + QStringList{QStringLiteral("status")};

// Sent: the local order has an ERP id or is marked synchronised.
bool jaEnviado(V1BackupImportContext &ctx, qint64 localId) {
    const std::optional<DbRow> row = ctx.db.queryFirst(
        QStringLiteral("SELECT id_ped_venda_hadrel, sincronizado FROM pedidos WHERE id = ?"), {localId});
    // Either sign is enough: an order with a NULL ERP id and sincronizado 1 counts as sent, and so
    // does one with an ERP id and sincronizado 0. A NULL sincronizado reads as 0, and an order
    // that is not found counts as not sent.
    return row && (!row->value(QStringLiteral("id_ped_venda_hadrel")).isNull() ||
                   row->value(QStringLiteral("sincronizado")).toLongLong() != 0);
}

// The file's items, read once and grouped by the file's order id. Each keeps only the columns
// its copy needs, in one column list shared by all, so 150,000 items stay small.
struct FileItems {
    // A position in this list is the position of that column's value in the lists of byPedido, so
    // the order must not change once an item is stored.
    QStringList columns;
    QHash<qint64, QList<QVariantList>> byPedido;
    // Orders with an item whose product did not read or was not mapped.
    QSet<qint64> comProdutoSemMapeamento;
};

// Needs ctx.produtos filled, because it decides here which orders importPedidos will leave out.
// The stored values still carry the file's product ids; importPedidoItens maps them when it
// inserts.
FileItems readItems(V1BackupImportContext &ctx) {
    FileItems items;
    ctx.forEachSourceRow(kItens, [&](const DbRow &row) {
        const std::optional<qint64> pedido = asInt(row.value(kIdPedido));
        // An item whose order id does not read as an integer belongs to no order, so it is dropped
        // without being counted.
        if (!pedido)
            return;
        // One such item marks its whole order: an order of five items with one unmapped product is
        // skipped entirely, not imported with four.
        if (!ctx.mapped(ctx.produtos, row.value(kIdProduto)))
            items.comProdutoSemMapeamento.insert(*pedido);
        const QVariantMap copy = ctx.filtered(row, kItens);
        // The first item kept fixes the columns for the rest. Both id columns are added if the
        // filtered copy lacks them, since importPedidoItens looks up the product's position and
        // overwrites both values.
        if (items.columns.isEmpty()) {
            items.columns = copy.keys();
            for (const QString &column : {kIdPedido, kIdProduto})
                if (!items.columns.contains(column))
                    items.columns << column;
        }
        QVariantList values;
        values.reserve(items.columns.size());
        // The product id comes from the raw row, as the filtered copy may not hold it. Any other
        // column absent from the copy becomes an empty value, which keeps the positions aligned.
        for (const QString &column : std::as_const(items.columns))
            values << (column == kIdProduto ? row.value(kIdProduto) : copy.value(column));
        items.byPedido[*pedido].append(values);
    });
    return items;
}

void importPedidoItens(V1BackupImportContext &ctx, const FileItems &items, qint64 filePedido,
                       qint64 localPedido) {
    // Looked up with constFind because the operator [] would add an empty group, and the items are
    // const here.
    const auto group = items.byPedido.constFind(filePedido);
    if (group == items.byPedido.constEnd())
        return;
    // Found whenever a group exists: readItems puts id_produto in the column list before it stores
    // the first item.
    const qsizetype produtoAt = items.columns.indexOf(kIdProduto);
    for (const QVariantList &values : *group) {
        const std::optional<qint64> produto = ctx.mapped(ctx.produtos, values.at(produtoAt));
        if (!produto) {
            ctx.result.countSkipped(QStringLiteral("pedidos_itens_sem_produto_barra"));
            continue;
        }
        QVariantMap copy;
        for (qsizetype i = 0; i < items.columns.size(); ++i)
            copy.insert(items.columns.at(i), values.at(i));
        // The file's ids must be overwritten before the insert: left as they are, they would point
        // at whatever local order and product happen to have the same numbers.
        copy.insert(kIdPedido, localPedido);
        copy.insert(kIdProduto, *produto);
        ctx.insert(kItens, copy);
        ctx.result.countImported(kItens);
    }
}

// The local id the map gives for the file's value, or NULL.
QVariant repointedOrNull(V1BackupImportContext &ctx, const QHash<qint64, qint64> &map,
                         const QVariant &value) {
    const std::optional<qint64> local = ctx.mapped(map, value);
    return local ? QVariant(*local) : QVariant();
}

} // namespace

void importPedidos(V1BackupImportContext &ctx) {
    // Read before the order loop, so that an order with an unmapped product is known before
    // anything of it is written.
    const FileItems items = readItems(ctx);

    // Local orders by trimmed code, the lowest id first, kept up to date as orders go in.
    QHash<QString, qint64> byCode;
    for (const DbRow &row : ctx.db.query(QStringLiteral("SELECT id, codigo FROM pedidos ORDER BY id"))) {
        const QString code = text(row.value(QStringLiteral("codigo")));
        if (!byCode.contains(code))
            byCode.insert(code, row.value(QStringLiteral("id")).toLongLong());
    }
    const bool localRota = ctx.localHasColumn(kPedidos, kIdRota);
    const bool localAlteradoViaErp = ctx.localHasColumn(kPedidos, QStringLiteral("alterado_via_erp"));
    // The DELETE on historico_pedidos further down names the table directly and would fail on a
    // local database without it.
    const bool localHistorico = ctx.localHas(kHistorico);

    ctx.forEachSourceRow(kPedidos, [&](const DbRow &row) {
        const std::optional<qint64> id = asInt(row.value(QStringLiteral("id")));
        if (!id)
            return;
        // Checked before the code and the other links, so an order with several problems is
        // counted once, under the first that applies.
        if (items.comProdutoSemMapeamento.contains(*id)) {
            ctx.result.countSkipped(QStringLiteral("pedidos_com_item_sem_produto_por_barra"));
            return;
        }
        const QString code = text(row.value(QStringLiteral("codigo")));
        // The code is what ties a file order to a local one; without this check, orders with no
        // code would be merged into each other under the empty key.
        if (code.isEmpty()) {
            ctx.result.countSkipped(QStringLiteral("pedidos_sem_codigo"));
            return;
        }
        const std::optional<qint64> loja = ctx.mapped(ctx.lojas, row.value(QStringLiteral("id_loja")));
        const std::optional<qint64> vendedor =
            ctx.mapped(ctx.vendedores, row.value(QStringLiteral("id_vendedor")));
        const std::optional<qint64> cliente =
            ctx.mapped(ctx.clientes, row.value(QStringLiteral("id_cliente")));
        // These three links are required, so the order is skipped when one is missing. The price
        // table, payment form and condition below are optional and become NULL instead.
        if (!loja || !vendedor || !cliente) {
            ctx.result.countSkipped(QStringLiteral("pedidos_sem_mapeamento"));
            return;
        }

        QVariantMap copy = ctx.filtered(row, kPedidos);
        copy.insert(QStringLiteral("id_loja"), *loja);
        copy.insert(QStringLiteral("id_vendedor"), *vendedor);
        copy.insert(QStringLiteral("id_cliente"), *cliente);
        const struct {
            const char *column;
            const QHash<qint64, qint64> &map;
        } references[] = {
            {"id_tabela_preco", ctx.tabelasPreco}, {"id_forma", ctx.formas}, {"id_condicao", ctx.condicoes}};
        for (const auto &reference : references) {
            const QString column = QString::fromLatin1(reference.column);
            // The local table is asked first, so the copy never gains one of these columns when
            // the insert or merge could not store it.
            if (ctx.localHasColumn(kPedidos, column))
                copy.insert(column, repointedOrNull(ctx, reference.map, row.value(column)));
        }
        // Covers both a NULL in the file and a file without the column, since a missing key also
        // reads as null.
        if (localAlteradoViaErp && copy.value(QStringLiteral("alterado_via_erp")).isNull())
            copy.insert(QStringLiteral("alterado_via_erp"), 0);
        // The routes come in after the orders: an inserted order is linked once they are in.
        if (localRota)
            copy.insert(kIdRota, QVariant());

        qint64 localId = 0;
        if (const auto found = byCode.constFind(code); found == byCode.constEnd()) {
            localId = ctx.insert(kPedidos, copy);
            // Makes a repeated code in the file meet the order just inserted. If file orders 10
            // and 11 both have code A1 and 10 went in as local 50, then 11 is merged into 50, its
            // items replace those of 10, and both ids map to 50.
            byCode.insert(code, localId);
            if (const std::optional<qint64> rota = asInt(row.value(kIdRota)); rota && localRota)
                ctx.rotaDosPedidosInseridos.insert(localId, *rota);
            ctx.result.countImported(kPedidos);
        } else {
            localId = *found;
            // The sent state is read before the merge. An order not yet sent takes the file's
            // status; a sent one keeps its own.
            ctx.mergeInto(kPedidos, localId, copy,
                          jaEnviado(ctx, localId) ? kPedidoEnviado : kPedidoBookkeeping);
            // The old items go before importPedidoItens runs, otherwise the file's items would be
            // added beside them.
            ctx.db.remove(QStringLiteral("DELETE FROM pedidos_itens WHERE id_pedido = ?"), {localId});
            if (localHistorico)
                ctx.db.remove(QStringLiteral("DELETE FROM historico_pedidos WHERE id_pedido = ?"), {localId});
            ctx.result.countImported(QStringLiteral("pedidos_atualizados"));
        }
        // Recorded for merged orders as well as inserted ones, so the history of both finds its
        // order. Skipped orders get no entry, and their history is then counted as skipped.
        ctx.pedidos.insert(*id, localId);
        importPedidoItens(ctx, items, *id, localId);
    });
}

// The keys are local order ids and the values are the file's route ids. With the entry 50 to 4 and
// file route 4 imported as local route 9, order 50 gets id_rota 9. Merged orders have no entry, so
// their local link is untouched.
void linkPedidosInseridosARotas(V1BackupImportContext &ctx) {
    for (auto it = ctx.rotaDosPedidosInseridos.constBegin(); it != ctx.rotaDosPedidosInseridos.constEnd();
         ++it)
        if (const auto rota = ctx.rotas.constFind(it.value()); rota != ctx.rotas.constEnd())
            ctx.db.update(QStringLiteral("UPDATE pedidos SET id_rota = ? WHERE id = ?"), {*rota, it.key()});
}

void importHistoricoPedidos(V1BackupImportContext &ctx) {
    if (!ctx.bothHave(kHistorico))
        return;
    ctx.forEachSourceRow(kHistorico, [&](const DbRow &row) {
        const std::optional<qint64> pedido = ctx.mapped(ctx.pedidos, row.value(kIdPedido));
        if (!pedido) {
            ctx.result.countSkipped(QStringLiteral("historico_pedidos_sem_pedido"));
            return;
        }
        QVariantMap copy = ctx.filtered(row, kHistorico);
        copy.insert(kIdPedido, *pedido);
        // Ignore lets a row that breaks a uniqueness rule be passed over instead of failing the
        // import.
        ctx.insert(kHistorico, copy, ConflictAlgorithm::Ignore);
        ctx.result.countImported(kHistorico);
    });
}

} // namespace V1BackupPedidosImport
