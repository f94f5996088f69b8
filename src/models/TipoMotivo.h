#pragma once

#include "models/RowSchema.h"

#include <QList>
#include <QString>

#include <optional>

// What the reason a record keeps while it waits to be sent (its erro_envio) is, stored beside it
// in erro_tipo: every reader tells the record from this, never from the reason's words.
enum class TipoMotivo {
    recusa,     // the server refused the record (or its cancellation): the server's words
    correcao,   // a check here keeps it back until it is corrected on this computer
    falha,      // failed on the way (no answer, time-out, 5xx, 429): goes at the next run
    resposta,   // the server answered in a way the next run will not change (403, an unusable id)
    bloqueio,   // an order of a client the ERP blocks for sales: only the office lifts it
    aguardaErp, // the server holds the order; the ERP has not taken it in yet
    // A refused cancellation, or a change the ERP refused for good, that the seller dismissed:
    // the order waits for the ERP's state (Pedido::aguardaEstadoErp).
    dispensado,
    // The server holds the order under an id that is not a number, so no cancellation can name it;
    // the reason keeps that id.
    idNaoNumerico,
    // The server refused a change saved after the order was sent: the seller's values stay, for
    // the office to settle.
    alteracaoRecusada,
    // The ERP closed or cancelled the order (its status says which) before taking a change saved
    // here: the seller's values stay, and the change never reached the ERP. Kept without a reason
    // once the seller dismissed the notice: the next run that reads the ERP's copy takes it.
    encerradoAntesDaAlteracao,
    // The ERP took the order in with a total other than the one sent from here: the order keeps
    // what was sent and waits for the totals to agree.
    aguardaParidade,
    // The order took the ERP's copy, which names something this computer does not have (a payment
    // condition, a product...): that value is left out here, and the reason says which.
    semCorrespondencia,
    // The server's copy of the order has items this computer cannot read (a number given as text,
    // a product id with a fraction): nothing of it can be judged or taken, and the next run meets the
    // same copy. The reason keeps what the reader found.
    copiaIlegivel,
};

namespace tipomotivo {
// The stored text of each kind ("recusa", "correcao", "falha", "resposta", "bloqueio",
// "aguarda_erp", "dispensado", "id_nao_numerico", "alteracao_recusada",
// "encerrado_antes_da_alteracao", "aguarda_paridade", "sem_correspondencia", "copia_ilegivel"): the one place
// it is written.
QString texto(TipoMotivo tipo);
// Every kind, in the order above.
QList<TipoMotivo> todos();
// A stored kind. A reason kept without one was a refusal (files of earlier versions), and so is
// a kind this version does not know.
TipoMotivo ler(const std::optional<QString> &texto);
// The kind of a reason a record keeps (`motivo`, with the kind stored beside it): none without
// one (blanks are no reason), a refusal when kept without a kind.
std::optional<TipoMotivo> doMotivo(const std::optional<QString> &motivo,
                                   const std::optional<TipoMotivo> &tipo);
} // namespace tipomotivo

namespace rowmodel {
template <> struct ValueTraits<TipoMotivo> {
    static constexpr const char *kind = "texto do tipo de motivo";
    static std::optional<TipoMotivo> read(const QVariant &value, ReadFlags flags);
    static QVariant write(TipoMotivo value) { return tipomotivo::texto(value); }
};
} // namespace rowmodel
