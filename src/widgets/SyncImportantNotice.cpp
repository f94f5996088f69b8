/*
 * Shows a warning icon beside a fixed text in a tinted, rounded frame. The constructor builds the
 * row once, while restyle rebuilds the style sheet from the current theme, first at construction
 * and then whenever changeEvent sees the palette or style change.
 */
#include "widgets/SyncImportantNotice.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include "widgets/ThemedIcon.h"

#include <QEvent>
#include <QHBoxLayout>

using namespace ThemeMetrics;

namespace {

// The error container of the usual light and dark schemes; our themes carry only the error
// colour itself.
QColor errorContainer(bool dark) {
    return dark ? QColor(0x93, 0x00, 0x0A) : QColor(0xFF, 0xDA, 0xD6);
}
QColor onErrorContainer(bool dark) {
    return dark ? QColor(0xFF, 0xDA, 0xD6) : QColor(0x41, 0x00, 0x02);
}

} // namespace

QString SyncImportantNotice::texto() {
    return tr("IMPORTANTE: por favor, não desligue a tela nem abra outro aplicativo até a sincronização "
              "terminar.");
}

SyncImportantNotice::SyncImportantNotice(QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("syncImportantNotice"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    row->setSpacing(kSpaceM);
    row->addWidget(new IconLabel(&PaintedIcons::warning, &AppTheme::Colors::error, kIconSize, this), 0,
                   Qt::AlignTop);
    // No role is given: the text's colour and weight come from the sheet that restyle sets.
    auto *text = new PlainLabel(texto(), nullptr, this);
    text->setObjectName(QStringLiteral("syncImportantNoticeText"));
    row->addWidget(text, 1);
    restyle();
}

void SyncImportantNotice::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    QFrame::changeEvent(event);
}

void SyncImportantNotice::restyle() {
    const AppTheme::Theme &theme = AppTheme::current();
    // Fill and border are translucent, so they are written as HexArgb; the default name() would
    // drop the alpha. The text colour is opaque and does not need it.
    QColor fill = errorContainer(theme.dark);
    fill.setAlphaF(0.65f);
    QColor border = theme.colors.error;
    border.setAlphaF(0.45f);
    const QString style = QStringLiteral("#syncImportantNotice { background: %1; border: 1px solid %2; "
                                         "border-radius: 8px; } #syncImportantNotice QLabel { background: "
                                         "transparent; color: %3; font-weight: 600; }")
                              .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb),
                                   onErrorContainer(theme.dark).name());
    // Setting a style sheet raises StyleChange itself, which leads back here through changeEvent.
    // The comparison ends that loop, as the second pass finds the same text.
    if (styleSheet() != style)
        setStyleSheet(style);
}
