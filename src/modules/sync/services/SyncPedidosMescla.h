#pragma once

#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "modules/order/PedidoEnviado.h"

#include <QList>
#include <QStringList>

class DatabaseHelper;

// A change the seller saved, met with the edits the office made to the server's copy since this
// computer last sent or took the order (PedidoEnviado): the update carries the copy's value of
// everything the seller did not change since, and the seller's of everything the seller changed.
// Items are met by product. Where both changed one value, the seller's goes, and the office's is
// told. What is merged is what the order then keeps, so the screen and the server agree.
//
// Values are compared at the precision an update carries them (PedidoConteudo's): the client, the
// branch, the price table, the date to the minute, the type, the payment form and condition, the
// notes trimmed, the freight, insurance and other expenses, the order's own discount and increase
// (in R$ and %), and each product's lines. An order whose money mixes both sides has its totals
// made again as a save makes them.
class SyncPedidosMescla {
public:
    struct Resultado {
        Pedido pedido;
        QList<PedidoItem> itens;
        // Each value of the office's the seller's change replaced, in the seller's words
        // ("Observações para “Entregar só na sexta”").
        QStringList substituidos;
        // The merge carries something of the office's: what goes is not the order as saved here.
        bool doEscritorio = false;
    };

    // `base` is what was last sent or taken; `copia` and `itensCopia` the server's copy read as
    // this computer's values (SyncPedidosRegistro), every value mapped.
    static Resultado mesclar(DatabaseHelper &db, const PedidoEnviado &base, const Pedido &vendedor,
                             const QList<PedidoItem> &itensVendedor, const Pedido &copia,
                             const QList<PedidoItem> &itensCopia);

    // The text an order keeps of the office's values its seller's changes replaced
    // ("o escritório tinha alterado Observações para “…” e Frete para “R$ 12.00”").
    static QString aviso(const QStringList &substituidos);
};
