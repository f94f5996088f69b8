/*
 * Draws a dark footer bar and a shadow band above it.
 */
#include "widgets/RodapeEscuro.h"

#include <QLinearGradient>
#include <QPainter>

RodapeEscuro::RodapeEscuro(const QString &objectName, const QString &estilo, QWidget *parent)
    : QFrame(parent) {
    setObjectName(objectName);
    // The top margin keeps the bar out of the band that paintEvent shades.
    setStyleSheet(
        QStringLiteral("#%1 { background: #212121; border-top: 2px solid #616161; margin-top: %2px; }")
            .arg(objectName)
            .arg(kSombra) +
        estilo);
}

void RodapeEscuro::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    QLinearGradient sombra(0, 0, 0, kSombra);
    sombra.setColorAt(0, QColor(0, 0, 0, 0));
    // Darkest where the bar begins, at 77 of 255.
    sombra.setColorAt(1, QColor(0, 0, 0, 77));
    painter.fillRect(QRect(0, 0, width(), kSombra), sombra);
}
