#pragma once

#include "modules/order/PedidoEnviado.h"

#include <QStringList>

#include <optional>

class DatabaseHelper;

// A change the seller saved, met with the edits the office made to the server's copy since this
// computer last sent or took the order (PedidoEnviado): the update carries the copy's value of
// everything the seller did not change since, and the seller's of everything the seller changed.
// Items are met by their product's ERP id. Where both changed one value, the seller's goes, and
// the office's is told. What is merged is what the order then keeps, so the screen and the server
// agree.
//
// What was being sent without an answer (an update or create whose answer was lost, or cut off) is
// this computer's own, never the office's: a copy that shows it shows what this computer sent. The
// seller's changes are judged against it, since the order was stored as it went.
//
// Values are compared at the precision an update carries them (PedidoConteudo's): the client, the
// branch, the price table, the date to the minute, the type, the payment form and condition (by
// their ERP ids), the notes trimmed, the freight, insurance and other expenses, the order's own
// discount and increase (in R$ and %), and each product's lines. A value of the copy this computer
// has no row for is compared and carried by its ERP id; the seller can neither see nor change it.
// An order whose money mixes both sides has its totals made again as a save makes them.
class SyncPedidosMescla {
public:
    struct Resultado {
        // What goes, and what the order then keeps (its items of a product this computer lacks
        // included, on product 0): the order's own values but where the copy's are taken.
        PedidoEnviado pedido;
        // Each value of the office's the seller's change replaced, in the seller's words
        // ("Observações para “Entregar só na sexta”"), the ERP's own total included.
        QStringList substituidos;
        // Each value of the copy's the order takes with it, from what the order read to what it
        // reads now, in the words of alteracoesDoErp ("Frete de “R$ 12.50” para “R$ 20.00”"), the
        // total included when it moves: what the ERP changed reaches the order merged, and is told.
        QStringList alteracoes;
        // It takes something of the copy's that this computer never sent.
        bool doEscritorio = false;
        // It holds something the copy does not: it goes as an update. Otherwise the copy holds it.
        bool doVendedor = false;
        // What the server is known to hold: what was last sent or taken, with each value the copy
        // shows as it was being sent.
        PedidoEnviado conhecido;
    };

    // `base`: what was last sent or taken; `emEnvio`: what was being sent without an answer, if
    // anything; `vendedor`: the order here (SyncPedidosLado::doPedido); `copia`: the server's copy
    // (SyncPedidosLado::daCopia). Each with its ERP ids (SyncPedidosLado::completo).
    static Resultado mesclar(DatabaseHelper &db, const PedidoEnviado &base,
                             const std::optional<PedidoEnviado> &emEnvio, const PedidoEnviado &vendedor,
                             const PedidoEnviado &copia);

    // The values the ERP changed in its copy since this computer last sent or took the order
    // (`base`, and `emEnvio` while something is being sent): each from what this computer sent to
    // what the copy holds, in the seller's words ("Observações de “…” para “…”"), the total included
    // ("Total de “R$ 73.11” para “R$ 70.42”", beyond the 0.02 two totals may differ by). A value the
    // copy holds as the order here already does (`vendedor`: the seller's own, keyed in by hand) is
    // no change of the ERP's.
    static QStringList alteracoesDoErp(DatabaseHelper &db, const PedidoEnviado &base,
                                       const std::optional<PedidoEnviado> &emEnvio,
                                       const PedidoEnviado &vendedor, const PedidoEnviado &copia);

    // The ERP's changes an order tells (`antes`, as stored) with `novas` added: for each value only
    // the latest line stands, and a value the seller's change replaced (`substituidos`, told as the
    // office's) is not told as the ERP's too. None when nothing is left to tell.
    static std::optional<QString> comAlteracoes(const std::optional<QString> &antes, const QStringList &novas,
                                                const QStringList &substituidos = {});

    // The text an order keeps of the office's values its seller's changes replaced
    // ("o escritório tinha alterado Observações para “…” e Frete para “R$ 12.00”").
    static QString aviso(const QStringList &substituidos);
};
