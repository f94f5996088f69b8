#pragma once

#include "models/RowSchema.h"
#include "models/TipoMotivo.h"
#include "models/TipoPedido.h"

class QRandomGenerator;

// A sales order. The status vocabulary ("rascunho", "finalizado", "enviado", "erro_sync",
// "sincronizado", "fechado", "cancelado") belongs to the order screens and the order
// synchronisation; the model stores whatever text they give.
struct Pedido {
    std::optional<qint64> id{};
    std::optional<QString> codigo{}; // see gerarCodigo; unique among non-blank trimmed codes
    qint64 idVendedor = 0;
    qint64 idLoja = 0;
    std::optional<qint64> codFilial{}; // branch code of the store
    qint64 idCliente = 0;
    std::optional<qint64> idTabelaPreco{};
    std::optional<qint64> idRota{}; // the route whose visit produced the order
    std::optional<qint64> idForma{};
    std::optional<qint64> idCondicao{};
    QDateTime dataPedido{};
    // Order amounts: NULL reads 0 (rows written before a column had its default).
    double valorTotal = 0;
    double subtotal = 0;
    double desconto = 0;
    double descontoPercentual = 0;
    double acrescimo = 0;
    double acrescimoPercentual = 0;
    double frete = 0;
    double seguro = 0;
    double outrasDespesas = 0;
    std::optional<QString> observacoes{};
    QString status = QStringLiteral("rascunho"); // required; a new order is a draft
    TipoPedido tipo = TipoPedido::venda;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;
    std::optional<qint64> idPedVendaHadrel{}; // the ERP's order id; unique when present
    std::optional<QString> codPedVendaHadrel{};
    std::optional<qint64> idPessoaCliente{}; // the client's ERP person id
    std::optional<QString> erroEnvio{};      // the last upload error
    std::optional<QString> clienteSnapshot{};
    // The server's change time. The one lenient date: a text that does not parse reads as none.
    std::optional<QDateTime> servidorUpdatedAt{};
    // The ERP changed the order: set by one rule (SyncPedidosDesfecho) when a run found by its ERP id
    // takes a copy newer than the one last read that changed its values or cancelled it; every
    // other write clears it. What the order tells the seller is alteracoesErp, not this flag.
    bool alteradoViaErp = false; // NULL or anything but 1 reads false
    // What erroEnvio is (a refusal, a failure on the way...). A reason and its kind change
    // together: semMotivo() and comMotivo() set both.
    std::optional<TipoMotivo> erroTipo{};
    // The seller saved a change to the order after a run may have sent it: the server's copy may
    // lack it. Set by a save that changes what the update carries (PedidoGravacao); cleared by a
    // create or update the server accepted with the order as stored, by a copy found holding every
    // value the update carries (SyncPedidosCopia), by the ERP closing or cancelling the copy
    // without it, or by the seller dismissing a change the ERP refuses for good.
    // NULL or anything but 1 reads false.
    bool alteradoAposEnvio = false;
    // What this computer last sent of the order, or took of the ERP's copy, in the values an update
    // carries (PedidoEnviado): a later change is met with the office's edits made since. None for
    // an order an earlier version sent. Lenient: text that does not read is none.
    std::optional<QString> conteudoEnviado{};
    // The values the office had given that the seller's own change replaced in an update, kept as
    // values (ValorAlterado, Quem::escritorio), until the seller dismisses them. None when there is
    // nothing to tell.
    std::optional<QString> avisoEscritorio{};
    // What this computer is sending, or sent without an answer, of the order (PedidoEnviado), kept
    // before the request goes: a copy that holds it holds this computer's own values, never the
    // office's. None once an answer or the copy told what the server holds.
    std::optional<QString> conteudoEmEnvio{};
    // The values the ERP changed in the order since this computer last sent or took it, kept as
    // values (ValorAlterado, Quem::erp), told until the seller has read them. None when there is
    // nothing to tell.
    std::optional<QString> alteracoesErp{};
    // The seller chose no price table in place of one only the ERP names (what was last sent or
    // taken names it, and the order shows none): the update carries none, where otherwise that
    // table rides as the ERP gave it. Ends when the order takes a copy. NULL or anything but 1 reads
    // false.
    bool semTabelaPreco = false;

    // The code of a new order: the decimal number (the seller's ERP person id where known),
    // the day and the month of data as two digits each, then four characters drawn
    // uniformly from A-Z and 0-9 ("1230503K7QZ" for 123 on 5 March). Not checked against the
    // database: a code that happens to repeat one in use fails the insert on its unique index.
    static QString gerarCodigo(qint64 numero, const QDateTime &data);
    // The same with the caller's random source (tests, reproducible runs).
    static QString gerarCodigo(qint64 numero, const QDateTime &data, QRandomGenerator &random);

    // A cancellation made here that the server has not taken yet, of an order the server knows
    // (it gave an ERP id or code, or refused the cancellation already): the seller must see that
    // the ERP still holds the order live. A cancelled order the server never had has nothing to
    // send. DatabasePedidos::cancelamentoPendenteSql() is the same rule in SQL.
    bool cancelamentoPendente() const;
    // The ERP took the order in: it gave the order its id or code.
    bool erpTemPedido() const;

    // The order's reason and its kind, set or cleared together.
    void semMotivo() {
        erroEnvio.reset();
        erroTipo.reset();
    }
    void comMotivo(const std::optional<QString> &texto, std::optional<TipoMotivo> tipo) {
        erroEnvio = texto;
        erroTipo = texto ? tipo : std::nullopt;
    }
    // The kind of the reason the order keeps, none without one (blanks are no reason).
    std::optional<TipoMotivo> tipoMotivo() const;
    // A refused cancellation, or a change the ERP refused for good, that the seller dismissed:
    // until a run brings the ERP's state (and copy) back, the order is neither cancelled nor
    // anything else here, and is only looked at. DatabaseRecusados reads the same rule in SQL.
    bool aguardaEstadoErp() const;
    // The seller dismissed what kept the order from the ERP's copy: a refused cancellation or
    // change (kind "dispensado"), or the notice of an order the ERP closed or cancelled before a
    // change saved here (its kind kept without the reason). The next run that reads the ERP's copy
    // takes it whole, whatever the times say; until then no upload sends the order.
    bool dispensado() const;
    // The ERP closed the order: nothing on this computer closes one, so "fechado" is the ERP's
    // word whenever it is stored, with or without the ERP's number (an order the server held may
    // be closed before the ERP numbered it).
    bool fechadoNoErp() const;
    // The ERP cancelled the order, with or without its number: a cancellation read back from the
    // server (synchronised), the office's own or one sent from here and taken. A cancellation made
    // here that the server has not taken yet is not, nor a refused one the seller dismissed (it
    // waits for the ERP's state: aguardaEstadoErp).
    bool canceladoNoErp() const;
    // The seller cancelled it here ("cancelado", not synchronised) and the cancellation waits to
    // be sent: it stands until a run sends it, and nothing saved here may undo it.
    bool cancelamentoPorEnviar() const;
    // Nothing of it may be changed here, only looked at: the ERP closed or cancelled it, it waits
    // for the ERP's state or copy, or the seller's own cancellation waits to be sent. The one rule
    // of the order form's read-only state ("Visualizar Pedido", whose save it refuses) and of the
    // word every place that opens the order offers ("Consultar" in place of "Editar"): the order
    // list's menu, a route visit.
    bool somenteConsulta() const;
    // The upload sends it: "finalizado", "enviado" or "erro_sync", not synchronised, and not
    // dismissed.
    bool candidatoDoEnvio() const;
    // A change (alteradoAposEnvio) of an order the upload still sends: no server copy may be
    // merged over it before the change went as an update.
    bool alteracaoPorEnviar() const { return alteradoAposEnvio && candidatoDoEnvio(); }

    static const RowSchema<Pedido> &schema();
    static Pedido fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
