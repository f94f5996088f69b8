#include "widgets/OverlayConfirmDialog.h"

#include "shared/theme/AppTheme.h"

#include <QPainter>

void OverlayConfirmDialog::paintEvent(QPaintEvent *event) {
    ConfirmDialog::paintEvent(event);
    // Read at each paint: a change of look repaints it in the new one.
    const AppTheme::Colors &cores = AppTheme::current().colors;
    QPainter p(this);
    p.fillRect(rect(), cores.surfaceContainerHigh);
    const qreal meio = kBorda / 2.0;
    p.setPen(QPen(cores.outline, kBorda));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(meio, meio, -meio, -meio));
}
