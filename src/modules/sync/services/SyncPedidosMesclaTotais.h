#pragma once

#include "modules/order/PedidoEnviado.h"

#include <QList>
#include <QString>

// The money of an order as the merge of an order meets it (SyncPedidosMescla): the order's own
// discount and increase as the order keeps them, and its totals made from its lines.
class SyncPedidosMesclaTotais {
public:
    // The order's own discount or increase as the order keeps it: a percentage of the items, or an
    // amount in R$. A stored order holds both (its percentage is what its amount is of its
    // subtotal): an amount the percentage does not come to on the order's own items, or a
    // percentage with more than two decimals (what an amount comes to), is an amount; a percentage
    // of two decimals that comes to the amount is a percentage, as is one beside no amount.
    struct Ajuste {
        bool percentual = false;
        double valor = 0; // the percentage, or the amount in R$; 0 for none
    };
    static Ajuste ajuste(const PedidoEnviado &lado, bool desconto);
    // How it compares: in its unit, a percentage to 4 decimals, an amount to the cent.
    static QList<qint64> chave(const Ajuste &ajuste);
    // As the seller reads it, "10.00%" or "R$ 5.00"; none in the unit of `outro`, so that both
    // sides of the words name one unit.
    static QString texto(const Ajuste &ajuste, const Ajuste &outro);

    // The order's totals made again over its lines as a save makes them, each adjustment from the
    // side it was taken from as that side keeps it (PedidoCalculosHelper::ajustePedido: an amount
    // stays that amount, a percentage that percentage of the merged items), its percentage stored
    // as a save stores it (PedidoGravacao::calcularValores).
    static void refazer(PedidoEnviado &m, const PedidoEnviado &ladoDoDesconto,
                        const PedidoEnviado &ladoDoAcrescimo);
    // One side's totals as they stand, its percentages with them.
    static void deUmLado(PedidoEnviado &m, const PedidoEnviado &lado);

    // Two totals differ beyond the 0.02 the ERP's rounding may move one by.
    static bool difere(const PedidoEnviado &a, const PedidoEnviado &b);
    // The total is one of its own: not what its items and adjustments make.
    static bool proprio(const PedidoEnviado &lado);
};
