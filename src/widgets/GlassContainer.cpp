#include "widgets/GlassContainer.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

GlassContainer::GlassContainer(QWidget *child, const Options &options, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , options_(options) {
    refreshDecoration();
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    const QMargins shadow = shadowMargins();
    const int inset = options.padding + int(std::ceil(options.borderWidth));
    layout->setContentsMargins(shadow + QMargins(inset, inset, inset, inset));
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
}

void GlassContainer::refreshDecoration() {
    decoration_ = AppTheme::glassDecoration(options_.radius, options_.borderWidth, options_.background,
                                            options_.borderColor);
    // Without a colour of its own the frost is white in the light look; in the dark one it
    // takes the card colour, so that the look's light text stays readable on it.
    const AppTheme::Theme &theme = AppTheme::current();
    QColor dark = theme.colors.card;
    dark.setAlphaF(0.85f);
    innerFill_ = options_.background.value_or(theme.dark ? dark : QColor::fromRgbF(1, 1, 1, 0.7f));
    if (theme.dark && !options_.background)
        decoration_.fill = QColor::fromRgbF(1, 1, 1, 0.06f);
}

void GlassContainer::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange) {
        refreshDecoration();
        update();
    }
    QWidget::changeEvent(event);
}

QMargins GlassContainer::shadowMargins() const {
    // A blur radius spreads visibly over about half its length.
    const int spread = int(std::ceil(decoration_.shadow.blurRadius / 2));
    const int dy = int(std::ceil(decoration_.shadow.offset.y()));
    return {spread, std::max(0, spread - dy), spread, spread + dy};
}

QRectF GlassContainer::panelRect() const {
    return QRectF(rect()).marginsRemoved(shadowMargins());
}

void GlassContainer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    const qreal radius = decoration_.radius;

    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);

    // Shadow: rings of one colour, each wider and as faint as the next, adding up to its
    // opacity. Kept out of the panel itself, which would otherwise look grey through its fill.
    QPainterPath outside;
    outside.addRect(rect());
    painter.setClipPath(outside.subtracted(shape));
    const int layers = std::max(1, int(std::ceil(decoration_.shadow.blurRadius / 2)));
    QColor layerColor = decoration_.shadow.color;
    layerColor.setAlphaF(float(decoration_.shadow.color.alphaF() / layers));
    painter.setPen(Qt::NoPen);
    painter.setBrush(layerColor);
    const QRectF shadowBase = panel.translated(decoration_.shadow.offset);
    for (int i = layers; i >= 1; --i) {
        const QRectF ring = shadowBase.adjusted(-i, -i, i, i);
        painter.drawRoundedRect(ring, radius + i, radius + i);
    }

    painter.setClipping(false);

    painter.fillPath(shape, decoration_.fill);
    painter.fillPath(shape, innerFill_);

    if (decoration_.borderWidth > 0) {
        const qreal half = decoration_.borderWidth / 2;
        painter.setPen(QPen(decoration_.borderColor, decoration_.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(panel.adjusted(half, half, -half, -half), radius - half, radius - half);
    }
}
