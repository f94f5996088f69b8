/*
 * Turns an order's status into the text, colour and icon its card shows. The overload taking a
 * Pedido only derives the status and the error flag through PedidoLista and passes them to the
 * other, which holds the table.
 */
#include "modules/order/widgets/PedidoStatusVisual.h"

#include "modules/order/PedidoLista.h"
#include "widgets/PaintedIcons.h"

PedidoStatusVisual PedidoStatusVisual::de(const Pedido &pedido) {
    return de(PedidoLista::statusNaLista(pedido), PedidoLista::temErroEnvio(pedido));
}

PedidoStatusVisual PedidoStatusVisual::de(const QString &status, bool erroEnvio) {
    struct Linha {
        const char *status;
        const char *texto;
        QRgb cor;
        IconPainter icone;
    };
    // The texts are read with fromLatin1, so they must stay plain ASCII: an accented letter saved
    // as UTF-8 would show as two characters.
    static const Linha kLinhas[] = {
        {"erro_sync", "Erro SYNC", 0xFFA000, &PaintedIcons::warning},
        {"rascunho", "Rascunho", 0xFF9800, &PaintedIcons::pencil},
        {"finalizado", "Finalizado", 0x2196F3, &PaintedIcons::checkCircle},
        {"enviado", "Enviado", 0x00BCD4, &PaintedIcons::cloudUpload},
        {"sincronizado", "Sincronizado", 0x4CAF50, &PaintedIcons::cloudDone},
        {"fechado", "Fechado", 0x00796B, &PaintedIcons::lock},
        {"cancelado", "Cancelado", 0xF44336, &PaintedIcons::cancelFilled},
    };
    if (erroEnvio)
        return {QStringLiteral("Erro SYNC"), QColor(0xFFA000), &PaintedIcons::warning};
    for (const Linha &l : kLinhas)
        if (status == QLatin1String(l.status))
            return {QString::fromLatin1(l.texto), QColor(l.cor), l.icone};
    // An unknown status shows its own raw text in grey.
    return {status, QColor(0x9E9E9E), &PaintedIcons::info};
}
