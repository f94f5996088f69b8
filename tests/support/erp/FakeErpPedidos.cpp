/*
 * Plays the order side of the ERP API from a store in memory: orders are created, listed, read,
 * updated and cancelled over HTTP while the test seeds, confirms, closes or inspects the same
 * records directly. The constructor registers the order routes; the client and product routes are
 * added with the first client or product. All of them work on one shared State under its mutex.
 * Refusals queued on a route answer before the store is touched, whereas faults are taken after
 * the write, so the order is changed although the caller sees a failure. Create and update hooks
 * run once the lock is released.
 */
#include "support/erp/FakeErpPedidos.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QMap>

#include <algorithm>
#include <mutex>
#include <utility>

// Everything the route handlers and the test's calls share. Each handler holds a shared_ptr to it,
// so it lives on while a route may still use it, even after the FakeErpPedidos is gone. The mutex
// isn't recursive: the helpers below don't lock, and their callers must hold it when they touch
// the fields.
struct FakeErpPedidos::State {
    mutable std::mutex mutex;
    // Sorted by id, so the lists walk the orders in ascending id order.
    QMap<qint64, QJsonObject> records;
    // Ids by app code, kept with every write that can change a code: the look-ups and the
    // duplicate check of a create find their records without reading the whole store.
    QHash<QString, QList<qint64>> byCode;
    // Advanced by a create and by put(); replace() and change() store under the id they are given.
    qint64 nextId = 1;
    // Works in two places: a create is confirmed at once, and an update leaves an order that was
    // taken in as synced instead of queueing it again.
    bool autoConfirm = true;
    std::optional<double> confirmedTotal;
    // Spent by the next update it refuses, unlike the flag below, which stays until it is set
    // back.
    bool refusePutAsSynced = false;
    bool refuseUpdatesOnceTakenIn = false;
    // One queue per HTTP method, first in, first out.
    QMap<QByteArray, QList<Fault>> faults;
    std::chrono::milliseconds stall = ScriptedReply::kStall;
    std::function<void(const LoggedRequest &)> onCreate;
    std::function<void(const LoggedRequest &)> onUpdate;
    // Not owned; used after construction to add routes, so the server must still exist when a
    // refusal, client or product is added.
    FakeErpServer *erp = nullptr;
    QList<QJsonObject> clientes;
    QList<QJsonObject> produtos;
    int batchLimit = 1000;
    int clientesBatchLimit = 50; // the server's: more ids in one request get 413
    bool batchItems = true;
    std::function<void(qint64)> onRead;
    LookUp lookUps = LookUp::fromTheStore;
    // An update that succeeds moves this flag into failNextRead, which the next read of a single
    // order then spends. Two flags are needed so that reads made before the update still work.
    bool failReadAfterUpdate = false;
    bool failNextRead = false;
    // Set with the first client, so that its routes are registered once; produtosServidos does the
    // same for products.
    bool clientesServidos = false;
    bool produtosServidos = false;

    // Accepts both spellings of the key. A camelCase value that isn't a string falls back to the
    // snake_case one, and a record with neither gives an empty code.
    static QString appCode(const QJsonObject &r) {
        const QJsonValue v = r.value("idPedidoApp");
        return (v.isString() ? v : r.value("id_pedido_app")).toString();
    }
    // Stores a record whole under id and keeps the index true.
    void store(qint64 id, const QJsonObject &record) {
        // The old code is read from the stored record before it is overwritten; afterwards the id
        // could no longer be found under it. Records without a code are indexed under the empty
        // string, which is why the duplicate checks skip an empty code.
        if (const auto old = records.constFind(id); old != records.constEnd())
            byCode[appCode(*old)].removeOne(id);
        records.insert(id, record);
        QList<qint64> &ids = byCode[appCode(record)];
        // Inserts at the sorted place: with ids 2 and 7 under a code, storing 5 gives 2, 5, 7.
        // Without this, an order that changes its code would break the oldest-first order of
        // withCode().
        ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
    }
    // What the server keeps of an order it is sent: the order's own keys, the client by its ERP
    // person id, each payment id once, the items with their products' ERP ids; never the sender's
    // name nor the client's documents.
    static QJsonObject kept(const QJsonObject &body) {
        static const char *const kKeys[] = {"idPedidoApp",
                                            "codFilial",
                                            "idVendedor",
                                            "idTabelaPreco",
                                            "idFormaPagamento",
                                            "idCondicaoPagamento",
                                            "dataPedido",
                                            "tipo",
                                            "subtotal",
                                            "desconto",
                                            "descontoPercentual",
                                            "acrescimo",
                                            "acrescimoPercentual",
                                            "frete",
                                            "seguro",
                                            "outrasDespesas",
                                            "valorTotal",
                                            "observacoes",
                                            "updatedAt",
                                            "itens"};
        QJsonObject record;
        // Keys that weren't sent stay out of the result instead of becoming null, so an update
        // merged from it leaves the stored values alone.
        for (const char *key : kKeys)
            if (body.contains(key))
                record[key] = body.value(key);
        // The person id is stored under another name than it is sent with. An "idCliente" in the
        // body is dropped, since the list above doesn't hold it.
        if (body.contains("idClienteHadrel"))
            record["idCliente"] = body.value("idClienteHadrel");
        if (record.value("itens").isArray()) {
            QJsonArray itens;
            for (const QJsonValue &v : record.value("itens").toArray()) {
                // An item sent with just "idProduto" gets the same value as "idProdutoHadrel" and
                // keeps both; an "idProdutoHadrel" already there wins. Entries that aren't objects
                // pass through unchanged.
                QJsonObject item = v.toObject();
                if (v.isObject() && !item.contains("idProdutoHadrel") && item.contains("idProduto"))
                    item["idProdutoHadrel"] = item.value("idProduto");
                itens.append(v.isObject() ? QJsonValue(item) : v);
            }
            record["itens"] = itens;
        }
        return record;
    }
    // A record as the server's lists give it: the header, without the items.
    static QJsonObject listed(QJsonObject record) {
        record.remove("itens");
        return record;
    }
    // The ERP took the record in (and has not queued it again since).
    static bool takenIn(const QJsonObject &r) { return r.value("syncStatus").toString() == "synced"; }
    // Compared in lower case, so "Fechado" counts as closed as well.
    static bool closedOrCancelled(const QJsonObject &r) {
        const QString status = r.value("status").toString().toLower();
        return status == "fechado" || status == "cancelado";
    }
    // The ids holding code, oldest first.
    QList<qint64> withCode(const QString &code) const { return byCode.value(code); }
    // The caller holds the mutex. It writes into the stored record without store(), which is sound
    // because the app code, and so the index, doesn't change. Order 7 gets ERP id 7 and code
    // "PV7"; without a total the order keeps the value it was sent with.
    void confirmLocked(qint64 id, std::optional<double> total, const QString &status) {
        QJsonObject &r = records[id];
        r["idPedVendaHadrel"] = id;
        r["codPedVendaHadrel"] = QStringLiteral("PV%1").arg(id);
        r["syncStatus"] = "synced";
        r["status"] = status;
        if (total)
            r["valorTotal"] = *total;
    }
    // Called once the write is done, so a request refused earlier leaves the fault queued for the
    // next one that gets through.
    std::optional<Fault> takeFault(const QByteArray &method) {
        auto &queue = faults[method];
        if (queue.isEmpty())
            return std::nullopt;
        return queue.takeFirst();
    }
    // Shapes the reply only: the record is already stored by now, whichever fault is chosen. A
    // retry after a dropped or failed create therefore meets the order it made before.
    ScriptedReply answer(std::optional<Fault> fault, const QJsonObject &record) const {
        if (!fault)
            return FakeErpServer::okReply(record);
        switch (*fault) {
        case Fault::DropAfterCommit:
            return ScriptedReply::closeAbruptly();
        case Fault::StallAfterCommit:
            return FakeErpServer::okReply(record).after(stall);
        case Fault::ErrorAfterCommit:
            return FakeErpServer::failureReply(500, "INTERNAL_ERROR", "Erro interno");
        }
        return FakeErpServer::okReply(record);
    }
};

FakeErpPedidos::FakeErpPedidos(FakeErpServer &erp)
    : state_(std::make_shared<State>()) {
    // The handlers capture this copy and not the object itself, so they don't depend on its
    // lifetime.
    const std::shared_ptr<State> s = state_;
    s->erp = &erp;

    erp.appRoute("POST", "pedidos").handle([s](const LoggedRequest &request) {
        std::function<void(const LoggedRequest &)> hook;
        ScriptedReply reply;
        {
            std::lock_guard lock(s->mutex);
            QJsonObject record = State::kept(request.jsonBody());
            // Checked before an id is taken, so a refused create stores nothing and leaves no gap
            // in the ids.
            const QString code = State::appCode(record);
            if (!code.isEmpty() && !s->withCode(code).isEmpty())
                return FakeErpServer::failureReply(
                    409, "DUPLICATE",
                    R"(duplicate key value violates unique constraint "app_pedidos_id_pedido_app_key")");
            const qint64 id = s->nextId++;
            record["id"] = id;
            record["syncStatus"] = "pending";
            // Replaces any time the sender gave, so new orders carry the same time in each run; a
            // "dataInicio" later than this leaves them out of the status list.
            record["updatedAt"] = "2024-03-05T13:00:00.000Z";
            s->store(id, record);
            if (s->autoConfirm)
                s->confirmLocked(id, s->confirmedTotal ? s->confirmedTotal : std::nullopt,
                                 QStringLiteral("finalizado"));
            // Reads the record back from the store, because confirmLocked() changed the stored one
            // and not the local copy.
            reply = s->answer(s->takeFault("POST"), s->records.value(id));
            hook = s->onCreate;
        }
        // Runs after the order is stored and before the reply is returned, without the lock, so
        // the hook may call this class's own methods. A create refused as a duplicate has returned
        // above and doesn't reach it.
        if (hook)
            hook(request);
        return reply;
    });

    // One route answers three kinds of query, tried in this order: "page" gives the seller's list,
    // "syncStatus" the orders in that state, and anything else is a look-up by app code. The
    // look-up settings affect the last kind alone.
    erp.appRoute("GET", "pedidos").handle([s](const LoggedRequest &request) {
        std::lock_guard lock(s->mutex);
        const int limit = request.queryValue("limit").value_or("100").toInt();
        const std::optional<QString> vendedor = request.queryValue("idVendedor");
        // The seller id is compared as text, and a request without "idVendedor" matches each
        // order.
        const auto doVendedor = [&](const QJsonObject &r) {
            return !vendedor || QString::number(r.value("idVendedor").toInteger()) == *vendedor;
        };
        if (const auto page = request.queryValue("page")) {
            // The seller's list: ids only, details come from the batch.
            QJsonArray all;
            for (const QJsonObject &r : std::as_const(s->records))
                if (doVendedor(r))
                    all.append(QJsonObject{{"id", r.value("id")}});
            const int p = std::max(1, page->toInt());
            // With 250 orders and a limit of 100 this gives 3 pages, the third holding the last
            // 50. No orders still count as one page.
            const int totalPages = std::max<int>(1, (all.size() + limit - 1) / limit);
            return FakeErpServer::okReply(QJsonObject{
                {"pedidos", QJsonArray::fromVariantList(all.toVariantList().mid((p - 1) * limit, limit))},
                {"pagination",
                 QJsonObject{
                     {"page", p}, {"limit", limit}, {"total", all.size()}, {"totalPages", totalPages}}}});
        }
        if (const auto status = request.queryValue("syncStatus")) {
            const std::optional<QString> inicioTexto = request.queryValue("dataInicio");
            const QDateTime inicio =
                inicioTexto ? QDateTime::fromString(*inicioTexto, Qt::ISODateWithMs) : QDateTime();
            // Lets an order through when either time is missing or can't be parsed; an order
            // changed exactly at "dataInicio" is included.
            const auto recente = [&](const QJsonObject &r) {
                const QDateTime at =
                    QDateTime::fromString(r.value("updatedAt").toString(), Qt::ISODateWithMs);
                return !inicio.isValid() || !at.isValid() || at >= inicio;
            };
            // The limit cuts off the highest ids, as the store is read in ascending order.
            QJsonArray found;
            for (const QJsonObject &r : std::as_const(s->records))
                if (r.value("syncStatus").toString() == *status && doVendedor(r) && recente(r) &&
                    found.size() < limit)
                    found.append(State::listed(r));
            return FakeErpServer::okReply(QJsonObject{{"pedidos", found}});
        }
        // The camelCase parameter wins over the snake_case one when both are sent.
        const QString code =
            request.queryValue("idPedidoApp").value_or(request.queryValue("id_pedido_app").value_or(""));
        if (s->lookUps == LookUp::fails)
            return FakeErpServer::failureReply(500, "INTERNAL_ERROR", "Erro interno");
        if (s->lookUps == LookUp::findsNothing)
            return FakeErpServer::okReply(QJsonObject{{"pedidos", QJsonArray{}}});
        // Several orders can share a code when the test stores them directly, since the duplicate
        // check is made for requests alone; the oldest comes first.
        QJsonArray found;
        for (const qint64 id : s->withCode(code))
            if (found.size() < limit)
                found.append(State::listed(s->records.value(id)));
        return FakeErpServer::okReply(QJsonObject{{"pedidos", found}});
    });

    erp.appRoute("POST", "pedidos/batch").handle([s](const LoggedRequest &request) {
        std::lock_guard lock(s->mutex);
        // Orders come back in the order asked. Unknown ids are left out without an error, and an
        // id asked twice is answered twice.
        const QJsonArray ids = request.jsonBody().value("ids").toArray();
        if (ids.size() > s->batchLimit)
            return FakeErpServer::failureReply(413, "PAYLOAD_TOO_LARGE", "Muitos ids");
        QJsonArray found;
        for (const QJsonValue &id : ids) {
            if (!s->records.contains(id.toInteger()))
                continue;
            const QJsonObject record = s->records.value(id.toInteger());
            found.append(s->batchItems ? record : State::listed(record));
        }
        return FakeErpServer::okReply(QJsonObject{{"pedidos", found}});
    });

    erp.appRouteMatching("DELETE", R"(pedidos/\d+)").handle([s](const LoggedRequest &request) {
        std::lock_guard lock(s->mutex);
        const qint64 id = request.path.section('/', -1).toLongLong();
        // With hadrelId=true the number in the path is the ERP's own order id, otherwise it is the
        // record's id. The default of -1 keeps unconfirmed orders from matching, as the path holds
        // digits only.
        const bool porErp = request.queryValue("hadrelId") == QStringLiteral("true");
        for (auto it = s->records.begin(); it != s->records.end(); ++it) {
            const bool alvo = porErp ? it->value("idPedVendaHadrel").toInteger(-1) == id : it.key() == id;
            // Cancelling changes the status and keeps the record, so it can still be read and its
            // app code stays taken.
            if (alvo) {
                (*it)["status"] = "cancelado";
                return s->answer(s->takeFault("DELETE"), *it);
            }
        }
        return FakeErpServer::failureReply(404, "NOT_FOUND", "Pedido não encontrado (NOT_FOUND)");
    });

    erp.appRouteMatching("GET", R"(pedidos/\d+)").handle([s](const LoggedRequest &request) {
        const qint64 id = request.path.section('/', -1).toLongLong();
        // The hook runs before the record is read and outside the lock, so an order it changes is
        // already changed in this very answer.
        std::function<void(qint64)> hook;
        {
            std::lock_guard lock(s->mutex);
            hook = s->onRead;
        }
        if (hook)
            hook(id);
        std::lock_guard lock(s->mutex);
        // Read and cleared in one step, so one read fails and the next works. It comes before the
        // check for the id, so a read of an unknown order spends it too.
        if (std::exchange(s->failNextRead, false))
            return FakeErpServer::failureReply(500, "INTERNAL_ERROR", "Erro interno");
        if (!s->records.contains(id))
            return FakeErpServer::failureReply(404, "NOT_FOUND", "Pedido não encontrado (NOT_FOUND)");
        return FakeErpServer::okReply(s->records.value(id));
    });

    erp.appRouteMatching("PUT", R"(pedidos/\d+)").handle([s](const LoggedRequest &request) {
        std::function<void(const LoggedRequest &)> hook;
        ScriptedReply reply;
        {
            std::lock_guard lock(s->mutex);
            const qint64 id = request.path.section('/', -1).toLongLong();
            if (!s->records.contains(id))
                return FakeErpServer::failureReply(404, "NOT_FOUND", "Pedido não encontrado (NOT_FOUND)");
            QJsonObject record = s->records.value(id);
            // The refusals go from the most final to the least: a closed or cancelled order is
            // turned down first, which leaves a pending refusePutAsSynced for a later update.
            if (State::closedOrCancelled(record))
                return FakeErpServer::failureReply(409, "CLOSED_ORDER",
                                                   "Pedido fechado ou cancelado no ERP (CLOSED_ORDER)");
            if (s->refusePutAsSynced || (s->refuseUpdatesOnceTakenIn && State::takenIn(record))) {
                s->refusePutAsSynced = false;
                return FakeErpServer::failureReply(409, "SYNCED_ORDER",
                                                   "Pedido já sincronizado (SYNCED_ORDER)");
            }
            const QJsonObject body = State::kept(request.jsonBody());
            const QString code = State::appCode(body);
            // Sending the order's own code again is fine; only a code that another order holds is
            // a duplicate.
            if (!code.isEmpty() && code != State::appCode(record) && !s->withCode(code).isEmpty())
                return FakeErpServer::failureReply(
                    409, "DUPLICATE",
                    R"(duplicate key value violates unique constraint "app_pedidos_id_pedido_app_key")");
            // Merges key by key: what the body leaves out keeps its value, while "itens" is
            // replaced as a whole and not item by item.
            for (auto it = body.begin(); it != body.end(); ++it)
                record[it.key()] = it.value();
            record["id"] = id;
            // An update of an order the ERP took in goes back to its queue (its id and code stay),
            // unless the ERP takes every order in at once.
            if (!s->autoConfirm && State::takenIn(record))
                record["syncStatus"] = "pending";
            s->store(id, record);
            // Reached by an update that was stored; a refused one leaves the flag waiting. The
            // fault taken below doesn't matter here, since the update has been made either way.
            s->failNextRead = std::exchange(s->failReadAfterUpdate, false);
            reply = s->answer(s->takeFault("PUT"), record);
            hook = s->onUpdate;
        }
        if (hook)
            hook(request);
        return reply;
    });
}

// Affects later creates and updates; orders already stored keep their state until confirm() is
// called for them.
void FakeErpPedidos::setAutoConfirm(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->autoConfirm = on;
}
void FakeErpPedidos::setConfirmedTotal(std::optional<double> total) {
    std::lock_guard lock(state_->mutex);
    state_->confirmedTotal = total;
}
void FakeErpPedidos::confirm(qint64 id, std::optional<double> total, const QString &status) {
    std::lock_guard lock(state_->mutex);
    state_->confirmLocked(id, total, status);
}
// Keys not named in the changes keep their values, and an unknown id starts from an empty record.
// It goes through store() because the changes may carry a new app code.
void FakeErpPedidos::change(qint64 id, const QJsonObject &changes) {
    std::lock_guard lock(state_->mutex);
    QJsonObject record = state_->records.value(id);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record[it.key()] = it.value();
    state_->store(id, record);
}
// Unlike change(), drops whatever the given record doesn't hold.
void FakeErpPedidos::replace(qint64 id, QJsonObject record) {
    std::lock_guard lock(state_->mutex);
    record["id"] = id;
    state_->store(id, record);
}
// Reduces the body as a request's would be. It doesn't lock, because change() does and the mutex
// can't be taken twice.
void FakeErpPedidos::keyIn(qint64 id, const QJsonObject &body) {
    change(id, State::kept(body));
}
// From here on, updates sent for this order get the CLOSED_ORDER refusal.
void FakeErpPedidos::close(qint64 id, const QString &updatedAt) {
    change(id, {{"status", "fechado"}, {"updatedAt", updatedAt}});
}
void FakeErpPedidos::cancel(qint64 id, const QString &updatedAt) {
    change(id, {{"status", "cancelado"}, {"updatedAt", updatedAt}});
}
void FakeErpPedidos::setBatchLimit(int ids) {
    std::lock_guard lock(state_->mutex);
    state_->batchLimit = ids;
}
void FakeErpPedidos::setBatchItems(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->batchItems = on;
}
void FakeErpPedidos::onRead(std::function<void(qint64)> hook) {
    std::lock_guard lock(state_->mutex);
    state_->onRead = std::move(hook);
}
void FakeErpPedidos::refuseNext(const QByteArray &method, FakeErpServer::Refusal kind,
                                const QString &message) {
    // Needs no lock: the pointer is set in the constructor and not changed after. The reply is
    // queued on the route itself, so the refused request doesn't reach the handler and stores
    // nothing.
    FakeErpServer &erp = *state_->erp;
    ScriptedLoopbackServer::Route &route =
        method == "POST" ? erp.appRoute("POST", "pedidos") : erp.appRouteMatching(method, R"(pedidos/\d+)");
    route.then(FakeErpServer::refusalReply(kind, message));
}

void FakeErpPedidos::refuseNextPutAsSynced() {
    std::lock_guard lock(state_->mutex);
    state_->refusePutAsSynced = true;
}
void FakeErpPedidos::setRefuseUpdatesOnceTakenIn(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->refuseUpdatesOnceTakenIn = on;
}
// Faults add up: two calls for "PUT" spoil the next two updates that are stored, in the order
// given.
void FakeErpPedidos::faultNext(const QByteArray &method, Fault fault) {
    std::lock_guard lock(state_->mutex);
    state_->faults[method].append(fault);
}
// Read when a stalled reply is built, so it also applies to faults queued earlier.
void FakeErpPedidos::setStallFor(std::chrono::milliseconds stall) {
    std::lock_guard lock(state_->mutex);
    state_->stall = stall;
}
void FakeErpPedidos::setLookUps(LookUp how) {
    std::lock_guard lock(state_->mutex);
    state_->lookUps = how;
}
void FakeErpPedidos::failReadAfterNextUpdate() {
    std::lock_guard lock(state_->mutex);
    state_->failReadAfterUpdate = true;
}
// Replaces the hook set before; an empty function turns it off.
void FakeErpPedidos::onCreate(std::function<void(const LoggedRequest &)> hook) {
    std::lock_guard lock(state_->mutex);
    state_->onCreate = std::move(hook);
}
void FakeErpPedidos::onUpdate(std::function<void(const LoggedRequest &)> hook) {
    std::lock_guard lock(state_->mutex);
    state_->onUpdate = std::move(hook);
}
// Stores the record as given, with no reduction to the kept keys, no duplicate check and no
// automatic confirmation; just the id is set. This lets a test build states that a request
// couldn't.
qint64 FakeErpPedidos::put(QJsonObject record) {
    std::lock_guard lock(state_->mutex);
    const qint64 id = state_->nextId++;
    record["id"] = id;
    state_->store(id, record);
    return id;
}
// Returns a copy, so later requests don't alter what the test holds.
std::optional<QJsonObject> FakeErpPedidos::record(qint64 id) const {
    std::lock_guard lock(state_->mutex);
    if (!state_->records.contains(id))
        return std::nullopt;
    return state_->records.value(id);
}
QList<QJsonObject> FakeErpPedidos::recordsWithCode(const QString &idPedidoApp) const {
    std::lock_guard lock(state_->mutex);
    QList<QJsonObject> found;
    for (const qint64 id : state_->withCode(idPedidoApp))
        found.append(state_->records.value(id));
    return found;
}
int FakeErpPedidos::count() const {
    std::lock_guard lock(state_->mutex);
    return state_->records.size();
}

namespace {
// Makes documents comparable whether stored as text or as a number: "12.3-4" and 1234 both give
// "1234". A number can't carry leading zeros, so those survive in text alone.
QString digitsOf(const QJsonValue &v) {
    QString out;
    for (const QChar c : v.isDouble() ? QString::number(v.toInteger()) : v.toString())
        if (c.isDigit())
            out.append(c);
    return out;
}
} // namespace

void FakeErpPedidos::addCliente(QJsonObject record) {
    const std::shared_ptr<State> s = state_;
    std::lock_guard lock(s->mutex);
    s->clientes.append(record);
    // The client is added before this check, so later calls extend the list that the registered
    // routes already read. A test that adds no client leaves these two paths unregistered here.
    if (s->clientesServidos)
        return;
    s->clientesServidos = true;
    s->erp->appRoute("POST", "clientes/dados-completos-batch").handle([s](const LoggedRequest &request) {
        std::lock_guard lock(s->mutex);
        if (request.jsonBody().value("idPessoas").toArray().size() > s->clientesBatchLimit)
            return FakeErpServer::failureReply(413, "PAYLOAD_TOO_LARGE", "Payload muito grande");
        QJsonArray found;
        // The defaults differ on purpose: a client without a person id gives -1 and a requested id
        // that isn't a number gives -2, so the two can't match each other. Clients follow the
        // order of the ids asked.
        for (const QJsonValue &id : request.jsonBody().value("idPessoas").toArray())
            for (const QJsonObject &c : std::as_const(s->clientes))
                if (c.value("idPessoaHadrel").toInteger(-1) == id.toInteger(-2))
                    found.append(c);
        return FakeErpServer::okReply(QJsonObject{{"clientes", found}});
    });
    s->erp->appRoute("GET", "clientes").handle([s](const LoggedRequest &request) {
        std::lock_guard lock(s->mutex);
        const QString search = request.queryValue("search").value_or("");
        const int limit = request.queryValue("limit").value_or("100").toInt();
        QJsonArray found;
        // Matches the whole document, not a part, and the search must already be bare digits. An
        // empty search has to be ruled out, because a client lacking a CPF or CNPJ gives an empty
        // string there and would match it.
        for (const QJsonObject &c : std::as_const(s->clientes))
            if (!search.isEmpty() && found.size() < limit &&
                (digitsOf(c.value("cpf")) == search || digitsOf(c.value("cnpj")) == search))
                found.append(c);
        return FakeErpServer::okReply(QJsonObject{{"clientes", found}});
    });
}

void FakeErpPedidos::setClientesBatchLimit(int ids) {
    std::lock_guard lock(state_->mutex);
    state_->clientesBatchLimit = ids;
}

void FakeErpPedidos::addProduto(const QString &codProduto, const QJsonValue &idProdutoHadrel) {
    const std::shared_ptr<State> s = state_;
    std::lock_guard lock(s->mutex);
    // The ERP id is kept as whatever JSON value the test gives, so a product can also have a null
    // or text id.
    s->produtos.append({{"codProduto", codProduto}, {"idProdutoHadrel", idProdutoHadrel}});
    if (s->produtosServidos)
        return;
    s->produtosServidos = true;
    s->erp->appRoute("GET", "produtos").handle([s](const LoggedRequest &request) {
        std::lock_guard lock(s->mutex);
        const QString search = request.queryValue("search").value_or("");
        const int limit = request.queryValue("limit").value_or("100").toInt();
        QJsonArray found;
        // Finds the text anywhere in the code: a search for "ab1" also returns "XAB10", so the
        // caller must pick the exact one. An empty search lists products up to the limit.
        for (const QJsonObject &p : std::as_const(s->produtos))
            if (found.size() < limit &&
                p.value("codProduto").toString().contains(search, Qt::CaseInsensitive))
                found.append(p);
        return FakeErpServer::okReply(QJsonObject{{"produtos", found}});
    });
}
