#pragma once

// The ERP API's orders as a small stateful store. POST "pedidos" keeps what the server keeps of
// the order, not the body: the order's own keys, the client as its ERP person id ("idCliente",
// from the body's "idClienteHadrel"), the payment ids once, the items with their products' ERP
// ids ("idProdutoHadrel"); never the sender's name nor the client's documents. A second copy of
// an "idPedidoApp" is refused as the server's unique key refuses it. GET "pedidos" finds by
// "idPedidoApp" or "id_pedido_app" with "limit" and lists each record as its header, without the
// items; GET "pedidos/<id>" gives the whole record. PUT "pedidos/<id>" replaces what it keeps of
// the body in the copy (one copy per code still: a PUT that would give a record another record's
// code is refused as the create is); a closed or cancelled copy takes no update (409
// "CLOSED_ORDER"), and an update of a copy the ERP took in, when the ERP takes orders in by hand,
// sends it back to the ERP's queue ("syncStatus" "pending", its ERP id and code kept).
//
//   FakeErpPedidos pedidos(rig.erp);           // auto-confirms every create
//   pedidos.faultNext("POST", FakeErpPedidos::Fault::DropAfterCommit);
//   rig.erp.appRoute("GET", "pedidos").then(ScriptedReply::json(500, "{}")); // no commit
//
// The seller's side is served on the same store: "pedidos?page=&limit=&idVendedor=" (the seller's
// records, "id" only, with "pagination"), "pedidos?syncStatus=&idVendedor=&dataInicio=&limit="
// (the confirmation query, headers only; "dataInicio", local time, leaves out records whose
// "updatedAt" is earlier), POST "pedidos/batch" {"ids": [...]} (full records whose items also carry the ERP
// product id "idProdutoHadrel", as the server knows it from "idProduto"; 413 above
// setBatchLimit) and DELETE "pedidos/<id>" or "pedidos/<ERP id>?hadrelId=true" (the record
// becomes "cancelado"). change() is the ERP editing a record (header, "itens", status, times);
// close() and cancel() are the ERP closing or cancelling one.
//
// The upload's look-ups are served here too, on routes made when a first record is added:
// "clientes/dados-completos-batch" (the clients of "idPessoas", as added; more than 50 ids in one
// request get the server's 413, or more than setClientesBatchLimit) and "clientes?search=" (clients
// by CPF or CNPJ digits), "produtos?search=" (products whose "codProduto" contains the text, any
// case, at most "limit"). Scripted failures go on the same routes with then(); counts come from
// the log.
//
// Faults that must not change the store (429, 413, non-JSON, "success": false before the
// create) are queued on the routes with then(); the commit faults here store first.

#include "support/erp/FakeErpServer.h"

#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FakeErpPedidos {
public:
    enum class Fault {
        DropAfterCommit,  // store, then hang up without answering
        StallAfterCommit, // store, then answer after stallFor (ScriptedReply::kStall unless set)
        ErrorAfterCommit, // store, then answer 500
    };

    explicit FakeErpPedidos(FakeErpServer &erp);

    // Creates are confirmed at once (ERP id = id, code "PV<id>", "syncStatus" "synced",
    // "valorTotal" as sent or the scripted one). Off, the ERP takes orders in by hand: a created
    // record stays "pending" without an ERP id or code until confirm() takes it in, and a second
    // POST of its code is answered 409 (the server's unique key) meanwhile.
    void setAutoConfirm(bool on);
    void setConfirmedTotal(std::optional<double> total);
    void confirm(qint64 id, std::optional<double> total = std::nullopt,
                 const QString &status = QStringLiteral("finalizado"));
    // The next PUT is refused as an order the ERP has synchronised already.
    void refuseNextPutAsSynced();
    // On, an ERP that refuses updates of orders it took in: every PUT of a record it holds as
    // taken in ("syncStatus" "synced") is refused with 409 "SYNCED_ORDER", as the ERP keeps the
    // copy it took; held and queued records are still updated.
    void setRefuseUpdatesOnceTakenIn(bool on);
    // The next request of that method ("POST", "PUT" or "DELETE") commits and then fails.
    void faultNext(const QByteArray &method, Fault fault);
    // The next write of that method ("POST", "PUT" or "DELETE") is turned down as `kind` says,
    // before anything is stored.
    void refuseNext(const QByteArray &method, FakeErpServer::Refusal kind, const QString &message);
    void setStallFor(std::chrono::milliseconds stall);
    // How the look-ups by app code ("idPedidoApp", "id_pedido_app") answer from now on: from the
    // store, failing on the way (500) while the store still holds the records, or finding nothing
    // (an empty list, as a server whose search lost the code).
    enum class LookUp { fromTheStore, fails, findsNothing };
    void setLookUps(LookUp how);
    // The read of one order (GET "pedidos/<id>") that follows the next update fails on the way
    // (500): the update is stored and answered, its read-back is lost.
    void failReadAfterNextUpdate();
    // Run (on the server's thread) after a create or update is stored, before it is answered.
    void onCreate(std::function<void(const LoggedRequest &)> hook);
    void onUpdate(std::function<void(const LoggedRequest &)> hook);

    // The ERP changes a record: the keys given replace the record's.
    void change(qint64 id, const QJsonObject &changes);
    // The ERP rewrites a record whole: a key left out is gone from it (a server that keeps no value
    // of it).
    void replace(qint64 id, QJsonObject record);
    // The office keys an order's body into the ERP's copy by hand: what the server keeps of it
    // replaces the record's keys, as an update would, with nothing refused.
    void keyIn(qint64 id, const QJsonObject &body);
    // The ERP closes ("fechado") or cancels ("cancelado") a record at that server time.
    void close(qint64 id, const QString &updatedAt);
    void cancel(qint64 id, const QString &updatedAt);
    // POST "pedidos/batch" with more ids than this is refused with 413.
    void setBatchLimit(int ids);
    // Off, POST "pedidos/batch" lists each record as its header, without the items, as a server
    // may; GET "pedidos/<id>" still gives the whole record.
    void setBatchItems(bool on);
    // Run (on the server's thread) when GET "pedidos/<id>" is asked, before it is answered: the
    // moment a client waits on the network for a whole order.
    void onRead(std::function<void(qint64 id)> hook);

    // Stores a record as it is (tests of copies left by earlier runs); returns its id.
    qint64 put(QJsonObject record);
    std::optional<QJsonObject> record(qint64 id) const;
    QList<QJsonObject> recordsWithCode(const QString &idPedidoApp) const;
    int count() const;

    // Upload look-ups.
    void addCliente(QJsonObject record);
    // "clientes/dados-completos-batch" with more ids than this is refused with 413 (50 unless set).
    void setClientesBatchLimit(int ids);
    void addProduto(const QString &codProduto, const QJsonValue &idProdutoHadrel);

private:
    struct State;
    std::shared_ptr<State> state_;
};
