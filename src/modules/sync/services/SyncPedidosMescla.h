#pragma once

#include "models/ValorAlterado.h"
#include "modules/order/PedidoEnviado.h"

#include <optional>

class DatabaseHelper;

// A change the seller saved, met with the edits the office made to the server's copy since this
// computer last sent or took the order (PedidoEnviado): the update carries the copy's value of
// everything the seller did not change since, and the seller's of everything the seller changed.
// Where both changed one value, the seller's goes, and the office's is told. What is merged is what
// the order then keeps, so the screen and the server agree.
//
// What was being sent without an answer (an update or create whose answer was lost, or cut off) is
// this computer's own, never the office's: a copy that shows it shows what this computer sent. The
// seller's changes are judged against it, since the order was stored as it went.
//
// Values are compared at the precision an update carries them (PedidoConteudo's): the client, the
// branch, the price table, the date to the minute, the type, the payment form and condition (by
// their ERP ids), the notes trimmed, the freight, insurance and other expenses, the order's own
// discount and increase (each in the unit the order keeps it: SyncPedidosMesclaTotais), and each
// line's quantity, price (unit and negotiated together), discount and increase (each as the line's
// total applies it). Items are met by their product's ERP id, a product's lines by what they hold,
// never by where a side lists them (SyncPedidosMesclaLinhas::parear): a line every side holds
// merges part by part; a line some side lacks (added or removed) is a value of its own, the line
// whole; where the lines do not pair one to one, the product's lines are one value, together. A
// line or an order whose values mix both sides has its amounts made again from its values as a
// save makes them, the order's total from its lines. A value of the copy this computer has no row
// for is compared and carried by its ERP id; the seller can neither see nor change it.
//
// The same values, compared the same way, tell what the ERP changed of a copy an order takes whole
// (alteracoesDoErp): one detector of the ERP's changes for every path.
class SyncPedidosMescla {
public:
    struct Resultado {
        // What goes, and what the order then keeps (its items of a product this computer lacks
        // included, on product 0): the order's own values but where the copy's are taken.
        PedidoEnviado pedido;
        // Each value of the office's the seller's change replaced, with what the office had given
        // (ValorAlterado::Quem::escritorio), the ERP's own total included.
        ValorAlterado::Lista substituidos;
        // Each value of the copy's the order takes with it, from what the order read to what it
        // reads now (ValorAlterado::Quem::erp), the total included when it moves: what the ERP
        // changed reaches the order merged, and is told.
        ValorAlterado::Lista alteracoes;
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
    // what the copy holds (ValorAlterado::Quem::erp), the total included beyond the 0.02 two totals
    // may differ by. A value the copy holds as the order here already does (`vendedor`: the
    // seller's own, keyed in by hand) is no change of the ERP's.
    static ValorAlterado::Lista alteracoesDoErp(DatabaseHelper &db, const PedidoEnviado &base,
                                                const std::optional<PedidoEnviado> &emEnvio,
                                                const PedidoEnviado &vendedor, const PedidoEnviado &copia);
};
