#include "modules/route/widgets/ClienteAvatar.h"

#include <QPainter>
#include <QPainterPath>

namespace ClienteAvatar {

namespace {

QPixmap tela(int diametro) {
    QPixmap pixmap(diametro * 2, diametro * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QString letra(const QString &razaoSocial) {
    if (razaoSocial.isEmpty())
        return QStringLiteral("?");
    return razaoSocial.left(1).toUpper();
}

QPixmap letraEmCirculo(const QString &razaoSocial, int diametro, const QColor &fundo, int fontePx) {
    QPixmap pixmap = tela(diametro);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawEllipse(QRectF(0, 0, diametro, diametro));
    QFont fonte;
    fonte.setPixelSize(fontePx);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, diametro, diametro), Qt::AlignCenter, letra(razaoSocial));
    return pixmap;
}

QPixmap fotoEmCirculo(const QImage &imagem, int diametro) {
    QPixmap pixmap = tela(diametro);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circulo;
    circulo.addEllipse(QRectF(0, 0, diametro, diametro));
    p.setClipPath(circulo);
    const QImage coberta =
        imagem.scaled(diametro * 2, diametro * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRectF origem((coberta.width() - diametro * 2) / 2.0, (coberta.height() - diametro * 2) / 2.0,
                        diametro * 2, diametro * 2);
    p.drawImage(QRectF(0, 0, diametro, diametro), coberta, origem);
    return pixmap;
}

QPixmap circuloVazio(int diametro, const QColor &cor) {
    QPixmap pixmap = tela(diametro);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    p.drawEllipse(QRectF(0, 0, diametro, diametro));
    return pixmap;
}

} // namespace ClienteAvatar
