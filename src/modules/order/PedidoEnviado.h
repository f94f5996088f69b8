#pragma once

#include "models/Pedido.h"
#include "models/PedidoItem.h"

#include <QList>
#include <QString>

#include <optional>

// What this computer last sent of an order, or took of the ERP's copy: the values an update
// carries (the client, the branch and store, the price table, the date, the type, the payment form
// and condition, the notes, the nine money fields and every item), as the order holds them here.
// Kept with the order (pedidos.conteudo_enviado) so that a later change of the seller's is told
// apart from an edit the office made to the server's copy since.
struct PedidoEnviado {
    Pedido pedido; // only the values an update carries are read back; the rest is the order's
    QList<PedidoItem> itens;

    // The text kept for the order and its items.
    static QString texto(const Pedido &pedido, const QList<PedidoItem> &itens);
    // The values kept, over `pedido` (which gives everything an update does not carry); none when
    // there is no text or it does not read (an order an earlier version sent).
    static std::optional<PedidoEnviado> ler(const Pedido &pedido);
};
