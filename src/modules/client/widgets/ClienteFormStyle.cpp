/*
 * Turns a tone into a colour of the current theme and builds the tinted box's style sheet from it.
 * The theme is read on each call and nothing is cached, so calling again after a theme change
 * gives the new shade.
 */
#include "modules/client/widgets/ClienteFormStyle.h"

#include "shared/theme/AppTheme.h"

#include <QWidget>

namespace {

// Takes alpha from 0 to 1 and writes it from 0 to 255: 0.35 gives 89.25, rounded to 89.
QString rgba(const QColor &color, qreal alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(alpha * 255));
}

} // namespace

QColor ClienteFormStyle::cor(Tom tom) {
    const AppTheme::Theme &theme = AppTheme::current();
    const bool dark = theme.dark;
    switch (tom) {
    case Tom::vermelho:
        return dark ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xC6, 0x28, 0x28);
    case Tom::azul:
        return dark ? QColor(0x90, 0xCA, 0xF9) : QColor(0x15, 0x65, 0xC0);
    case Tom::verde:
        return dark ? QColor(0xA5, 0xD6, 0xA7) : QColor(0x2E, 0x7D, 0x32);
    case Tom::laranja:
        return dark ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xE6, 0x51, 0x00);
    case Tom::primario:
        return theme.colors.accent;
    case Tom::neutro:
        return theme.colors.textSecondary;
    }
    // Reached only by a value outside the enum, as each named tone returns above.
    return theme.colors.onSurface;
}

QString ClienteFormStyle::caixaTingida(const QString &seletor, Tom tom, int raio) {
    const QColor color = cor(tom);
    return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
        .arg(seletor, rgba(color, 0.10), rgba(color, 0.35))
        .arg(raio);
}

void ClienteFormStyle::aplicarEstilo(QWidget *widget, const QString &styleSheet) {
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}
