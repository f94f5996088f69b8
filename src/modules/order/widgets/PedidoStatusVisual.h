#pragma once

#include "widgets/ThemedIcon.h"

#include "models/Pedido.h"

#include <QColor>
#include <QString>

// How an order's status reads on the order list's cards (chip, avatar circle and badge): one
// table, tested top to bottom, where an upload error wins over every status.
struct PedidoStatusVisual {
    QString texto;
    QColor cor;
    IconPainter icone;

    static PedidoStatusVisual de(const QString &status, bool erroEnvio);
    // An order's card: as the list counts its status (PedidoLista::statusNaLista) and its upload
    // error.
    static PedidoStatusVisual de(const Pedido &pedido);
};
