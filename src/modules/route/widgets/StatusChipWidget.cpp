/*
 * Draws a rounded, coloured label whose size follows its text. aparencia() turns a status and the
 * theme into a label and three colours, and the result is stored in aparencia_, which measuring,
 * painting and the accessible name all read. No method changes the status after construction, so a
 * theme change only has to recompute the look and repaint. fonte() serves both sizeHint() and
 * paintEvent(), so the text is drawn in the font it was measured with.
 */
#include "modules/route/widgets/StatusChipWidget.h"

#include "shared/theme/AppTheme.h"
#include "widgets/PlainToolTip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kPaddingH = 10;
constexpr int kPaddingV = 4;
constexpr int kRadius = 20;
constexpr int kTextPx = 11;

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// Only `visitado` looks at temaEscuro; the other looks are the same on both themes. A value
// outside the enum ends at the last return, with an empty label and invalid colours.
StatusChipWidget::Aparencia StatusChipWidget::aparencia(std::optional<StatusVisita> status, bool temaEscuro) {
    if (!status)
        return {tr("Pendente"), QColor(0xF2, 0xF8, 0xF9), QColor(0xD5, 0xE0, 0xE2), QColor(0x5A, 0x65, 0x68)};
    switch (*status) {
    case StatusVisita::visitado: {
        const QColor teal(0x00, 0x6B, 0x76);
        if (temaEscuro)
            return {tr("Visitado"), withAlpha(teal, 0.45), withAlpha(QColor(0x80, 0xCB, 0xC4), 0.5),
                    QColor(0xB2, 0xDF, 0xDB)};
        return {tr("Visitado"), withAlpha(teal, 0.12), withAlpha(teal, 0.28), QColor(0x00, 0x5A, 0x63)};
    }
    case StatusVisita::comPedido:
        return {tr("Com Pedido"), QColor(0xE8, 0xF5, 0xE9), QColor(0xC8, 0xE6, 0xC9),
                QColor(0x1B, 0x5E, 0x20)};
    case StatusVisita::semPedido:
        return {tr("Sem Pedido"), QColor(0xFF, 0xF3, 0xE0), QColor(0xFF, 0xE0, 0xB2),
                QColor(0xE6, 0x51, 0x00)};
    }
    return {};
}

StatusChipWidget::StatusChipWidget(std::optional<StatusVisita> status, std::optional<QString> justificativa,
                                   QWidget *parent)
    : QWidget(parent)
    , status_(status)
    , aparencia_(aparencia(status, AppTheme::current().dark)) {
    setObjectName(QStringLiteral("statusChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The reason is typed by the user: it shows as typed, never as markup.
    if (status == StatusVisita::semPedido && justificativa && !justificativa->isEmpty())
        setToolTip(plainToolTip(*justificativa));
    setAccessibleName(aparencia_.rotulo);
}

QFont StatusChipWidget::fonte() const {
    QFont f = font();
    f.setPixelSize(kTextPx);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}

QSize StatusChipWidget::sizeHint() const {
    const QFontMetrics metrics(fonte());
    // The extra 2 is the one-pixel border on both sides: a label 50 wide and 14 high gives 72 by
    // 24.
    return {metrics.horizontalAdvance(aparencia_.rotulo) + 2 * kPaddingH + 2,
            metrics.height() + 2 * kPaddingV + 2};
}

// The dark flag is read while the event is handled, so AppTheme must already hold the new theme
// when it arrives.
void StatusChipWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        aparencia_ = aparencia(status_, AppTheme::current().dark);
        update();
    }
    QWidget::changeEvent(event);
}

void StatusChipWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward keeps the one-pixel border, which is drawn centred on the outline,
    // inside the widget. At 24 high the box is 23, so the radius becomes 11.5 instead of 20 and
    // the ends are half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min<qreal>(kRadius, box.height() / 2);
    p.setPen(QPen(aparencia_.borda, 1));
    p.setBrush(aparencia_.fundo);
    p.drawRoundedRect(box, radius, radius);
    p.setPen(aparencia_.texto);
    p.setFont(fonte());
    p.drawText(rect(), Qt::AlignCenter, aparencia_.rotulo);
}
