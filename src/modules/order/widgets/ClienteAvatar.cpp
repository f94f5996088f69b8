/*
 * Paints into a transparent square pixmap and returns as soon as a photo has filled the disc, so
 * the gradient and the initial are reached only when the bytes are empty or do not decode.
 */
#include "modules/order/widgets/ClienteAvatar.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ClienteAvatar {

QPixmap desenhar(const QByteArray &foto, const QString &razaoSocial, int tamanho) {
    QPixmap circulo(tamanho, tamanho);
    circulo.fill(Qt::transparent);
    QPainter p(&circulo);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath recorte;
    recorte.addEllipse(QRectF(0, 0, tamanho, tamanho));
    QPixmap imagem;
    if (!foto.isEmpty() && imagem.loadFromData(foto) && !imagem.isNull()) {
        // Expanding fits the shorter side and lets the longer one overflow, so the offsets below
        // are zero or negative: a 200x100 photo at tamanho 50 becomes 100x50 and is drawn at x =
        // -25, centred under the clip.
        imagem = imagem.scaled(tamanho, tamanho, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.setClipPath(recorte);
        p.drawPixmap((tamanho - imagem.width()) / 2, (tamanho - imagem.height()) / 2, imagem);
        return circulo;
    }
    QLinearGradient gradiente(0, 0, tamanho, tamanho);
    gradiente.setColorAt(0, QColor(0x42, 0xA5, 0xF5));
    gradiente.setColorAt(1, QColor(0x15, 0x65, 0xC0));
    p.fillPath(recorte, gradiente);
    const QString inicial = razaoSocial.isEmpty() ? QStringLiteral("?") : razaoSocial.left(1).toUpper();
    QFont fonte = p.font();
    fonte.setBold(true);
    // Integer arithmetic: 56 gives 22 px, while 15 would give 6 and is raised to 8.
    fonte.setPixelSize(qMax(8, tamanho * 4 / 10));
    p.setFont(fonte);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, tamanho, tamanho), Qt::AlignCenter, inicial);
    return circulo;
}

} // namespace ClienteAvatar
