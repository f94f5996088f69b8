/*
 * Paints a clickable tile with icon, count and label stacked from the top. The setters store state
 * and request a repaint, and paintEvent works everything out again from that state, with one
 * colour for icon, count and selection border.
 */
#include "widgets/StatusCounterTile.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconPx = 24;
constexpr int kCountPx = 20;
constexpr int kLabelPx = 10;
constexpr int kRadius = 8;
constexpr int kBorder = 2;
constexpr int kPadding = 6;
const QColor kLabelColor(0xBD, 0xBD, 0xBD);

// The text in full: a long count or label gets a smaller font rather than being cut.
QFont fitting(QFont font, int pixelSize, const QString &text, int width) {
    font.setPixelSize(pixelSize);
    // Goes down one pixel at a time; 7 is the floor, returned even when the text is still wider.
    while (font.pixelSize() > 7 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

} // namespace

StatusCounterTile::StatusCounterTile(IconPainter icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , icon_(icon)
    , label_(label) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(label);
    setAccessibleName(label);
}

void StatusCounterTile::setCount(qint64 count) {
    if (count == count_)
        return;
    count_ = count;
    update();
}

void StatusCounterTile::setColors(const QColor &normal, const QColor &selected) {
    normalColor_ = normal;
    selectedColor_ = selected;
    update();
}

void StatusCounterTile::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

QSize StatusCounterTile::sizeHint() const {
    // The height adds up to 12 + 24 + 20 + 6 + 10 + 6 = 78 pixels.
    return {72, kPadding * 2 + kIconPx + kCountPx + 6 + kLabelPx + 6};
}

void StatusCounterTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cor = currentColor();
    if (selected_) {
        QPainterPath path;
        // Half the pen's width is taken off each side, so the 2-pixel border is not clipped at the
        // widget's edge.
        path.addRoundedRect(
            QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0), kRadius,
            kRadius);
        p.fillPath(path, QColor(255, 255, 255, 26));
        p.setPen(QPen(cor, kBorder));
        p.drawPath(path);
    }
    int y = kPadding;
    // Without a painter the icon is empty but its space is kept.
    const QIcon icon = icon_ ? icon_(cor) : QIcon();
    icon.paint(&p, QRect((width() - kIconPx) / 2, y, kIconPx, kIconPx));
    y += kIconPx;

    QFont bold = font();
    bold.setBold(true);
    const QFont countFont = fitting(bold, kCountPx, QString::number(count_), width() - 4);
    p.setFont(countFont);
    p.setPen(cor);
    // Measured with an empty text, which never shrinks the font: the label stays at the same
    // height however long the count is, and tiles side by side line up.
    const int countHeight = QFontMetrics(fitting(bold, kCountPx, QString(), width())).height();
    p.drawText(QRect(0, y, width(), countHeight), Qt::AlignCenter, QString::number(count_));
    y += countHeight;

    QFont medium = font();
    medium.setWeight(QFont::Medium);
    const QFont labelFont = fitting(medium, kLabelPx, label_, width() - 2);
    p.setFont(labelFont);
    p.setPen(kLabelColor);
    p.drawText(QRect(0, y, width(), QFontMetrics(labelFont).height()), Qt::AlignCenter, label_);
}
