#pragma once

#include "models/RegistroRecusado.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Database;

// The records that wait because they did not reach the ERP, read from the reason each keeps
// until it is sent or saved again: the home screen's notice and the client cards show them, so
// they survive a restart and go once the records do. What each reason is comes from the kind
// stored beside it in erro_tipo (TipoMotivo), never from its words; a cancellation not sent keeps
// its reason and kind as an order does, and its status tells them apart.
class DatabaseRecusados {
public:
    // Every record waiting with a reason, each named as the seller knows it and worded by what
    // the seller can do (RegistroRecusado::Situacao), in the order a run meets them: clients and
    // their addresses, e-mails and phones not sent, then orders of the store (of the seller when
    // given; none without a store) the upload refused or held back and cancellations not sent.
    // An order held back for a client the ERP does not know yet waits for that client. Errors
    // (DatabaseError) reach the caller.
    static QList<RegistroRecusado> listar(Database &db, std::optional<qint64> idLoja,
                                          std::optional<qint64> idVendedor);
    // One order as listar() words it, when it waits with a reason (the run names it alike); the
    // office's values its update replaced when that is all it has.
    static std::optional<RegistroRecusado> doPedido(Database &db, qint64 idPedido);
    // Every record listar() gives of one order: its state's, and the office's values its update
    // replaced.
    static QList<RegistroRecusado> registrosDoPedido(Database &db, qint64 idPedido);
    // The records a run named, each of an order as listar() words it now, once, in the place of
    // the order's last record: what the home screen's notice lists after the run. An order that no
    // longer waits leaves the list; records of anything else stay as they are.
    static QList<RegistroRecusado> comoNoAviso(Database &db, const QList<RegistroRecusado> &registros);
    // A refused cancellation the seller settled with the office: the order no longer waits to be
    // cancelled on the server, and waits for the next run to bring the ERP's record back
    // (Pedido::aguardaEstadoErp). Only while it still waits with the reason the seller read
    // (`motivo`, as stored); answers whether it did.
    static bool dispensarCancelamento(Database &db, qint64 idPedido, const QString &motivo);
    // A change the ERP refused for good (kind alteracao_recusada, status "erro_sync", still
    // marked), settled with the office: the change no longer goes, the order is "enviado" again,
    // unmarked and not synchronised, with the kind "dispensado" and no reason, and waits for the
    // next run to bring the ERP's copy over the seller's values (Pedido::aguardaEstadoErp); every
    // other value stays. Only while it still reads so, with the reason the seller read; answers
    // whether it did.
    static bool dispensarAlteracaoRecusada(Database &db, qint64 idPedido, const QString &motivo);
    // An order the ERP closed or cancelled before a change saved here reached it, once the seller
    // has read it: its reason goes, its kind stays as the mark that the next run takes the ERP's
    // copy whole (Pedido::dispensado). Only while it still reads so.
    static bool dispensarEncerradoAntesDaAlteracao(Database &db, qint64 idPedido, const QString &motivo);
    // The office's values an update of the seller's replaced, once the seller has read them: only
    // while the order still tells those (`aviso`, the words listar() made of its values).
    static bool dispensarAvisoEscritorio(Database &db, qint64 idPedido, const QString &aviso);
    // The ERP's changes the order tells, once read (only while it tells those, by the same words).
    static bool dispensarAlteracoesErp(Database &db, qint64 idPedido, const QString &alteracoes);
    // A record as listar() read it and offered it (idPedido), dismissed as its situation says.
    static bool dispensar(Database &db, const RegistroRecusado &registro);
    // The clients with an address, e-mail or phone waiting with a reason; among `entre` only,
    // when given (a few clients: their rows are found by the client's index, not read whole).
    static QSet<qint64> clientesComContatoRecusado(Database &db,
                                                   const std::optional<QList<qint64>> &entre = std::nullopt);
    // That client's refused addresses, e-mails and phones, named without the client.
    static QList<RegistroRecusado> contatosRecusados(Database &db, qint64 idCliente);
};
