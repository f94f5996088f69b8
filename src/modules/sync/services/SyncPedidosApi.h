#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Brings the working seller's orders from the ERP API server into pedidos and pedidos_itens.
//
// The seller's list is read page by page (100 ids a page) and the full records are asked in
// batches of 50 ids. A record is matched to a local order by its ERP id, else by its app code
// (trimmed, any case), through an index built once per run and kept up to date after every
// write. Unknown orders are inserted when their client is on this device; known ones follow
// the conflict rules: a cancellation made here and not yet sent is kept unless the server
// cancelled too, an order waiting for upload keeps its edit unless the server confirmed or
// cancelled it later, and a change saved since the order was sent (alterado_apos_envio) is never
// merged over: the upload sends it first, unless the server's copy holds it already (the mark
// ends) or the ERP closed or cancelled the copy without it (its state reaches the order, the
// seller's values stay; SyncPedidosCopia). A change the seller dismissed takes the ERP's copy.
// Nothing is written when the server's change time is not
// newer than the one stored. alterado_via_erp marks an order whose content the ERP changed.
//
// Each order is written whole or not at all (header, removal of the old items, new items: a
// savepoint of its own inside its page's transaction), after its items were mapped and checked,
// and only while the stored order and items still read as the rules saw them; otherwise it
// waits for the next run.
//
// Only a rate limit reaches the caller (as RateLimitException); any other failure of a page
// ends the download with the count so far, a failing batch or record is logged and skipped.
class SyncPedidosApi {
public:
    // Returns how many orders were inserted or updated; 0 at once without idPessoa.
    static SyncCount sincronizarPedidos(DatabaseHelper &db, DrevantApiService &api,
                                        std::optional<qint64> idPessoa, const Clock &clock = Clock::system());

    // ---- Record readers: the second key is tried when the first gives no value ----
    static std::optional<QString> _stringValue(const QJsonObject &record, const QString &key,
                                               const QString &key2 = {});
    static std::optional<qint64> _intValue(const QJsonObject &record, const QString &key,
                                           const QString &key2 = {});
    static std::optional<double> _doubleValue(const QJsonObject &record, const QString &key,
                                              const QString &key2 = {});
    static std::optional<QDateTime> _parseUpdatedAtIso(const QJsonObject &record, const QString &key,
                                                       const QString &key2 = {});

    // Server status words, trimmed and lower-cased first.
    static bool _isCancelStatus(const QString &status);
    static bool _isClosedStatus(const QString &status);

    // The server's order as a local order (not stored). Reads clients, sellers, stores.
    static Pedido _mapApiPedidoToModel(DatabaseHelper &db, const QJsonObject &record,
                                       const std::optional<Pedido> &local,
                                       const Clock &clock = Clock::system());
    // One server item for the order idPedido. Throws when a read value is not a number.
    static PedidoItem _mapApiItemToModel(DatabaseHelper &db, const QJsonObject &item, qint64 idPedido);
};
