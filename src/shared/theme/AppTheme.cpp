/*
 * Turns two brand colours and a variant into a complete theme: a colour set, a palette and a style
 * sheet. Each variant fills the colour set, partly with fixed values and partly with tones derived
 * from the brand, and hands it to one common builder that makes the palette and the sheet from it.
 * Applying a theme stores it as the process-wide current one and installs it on the application.
 * Code that paints by itself reads that stored theme, which is a light default until the first
 * apply. Building a sheet may also write a small arrow image to the temporary folder.
 */
#include "shared/theme/AppTheme.h"

#include "shared/theme/ThemeMetrics.h"

#include "platform/ProcessTempFolder.h"
#include "widgets/PaintedIcons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>

namespace {

// The value is packed as 0xAARRGGBB. fromRgba() keeps its alpha, where the QColor constructor
// taking a QRgb would make it opaque.
QColor argb(Argb value) {
    return QColor::fromRgba(value);
}

// Takes a copy, so the caller's colour stays as it was. The alpha, from 0 to 1, replaces the old
// one and is not multiplied with it.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// A tone of the seed's hue, the way a seeded colour scheme derives its neutral and accent tones.
QColor tone(const QColor &seed, qreal saturation, qreal lightness) {
    // Qt reports a hue of -1 for a grey, which has none; fromHslF() needs a hue from 0 to 1, so 0
    // is used.
    const qreal hue = seed.hslHueF() < 0 ? 0 : seed.hslHueF();
    return QColor::fromHslF(float(hue), float(saturation), float(lightness));
}

// Qt style sheets take alpha as 0 to 255 here, not as a fraction: 0xFF1A2E32 becomes "rgba(26, 46,
// 50, 255)".
QString css(const QColor &color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kTextDark = argb(0xFF1A2E32);
const QColor kTextSmall = argb(0xFF5A6568);
const QColor kErrorLight = argb(0xFFD32F2F);

// A style sheet draws the arrow of a styled drop-down only from an image file (left unstyled, the
// drop-down is drawn as a bevelled button whose dark edge shows in every combo box). The painted
// chevron is written once per colour, at 1x and 2x, into the process's temporary folder. Empty
// without a GUI application, which painting needs.
QString comboArrowFile(const QColor &color) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    const QString folder = ProcessTempFolder::path();
    if (folder.isEmpty())
        return {};
    // The colour is part of the name, so themes with different arrow colours do not share a file:
    // 0xFF5A6568 gives "seta-ff5a6568".
    const QString base =
        QDir(folder).filePath(QStringLiteral("seta-%1").arg(color.rgba(), 8, 16, QLatin1Char('0')));
    const QString path = base + QStringLiteral(".png");
    // The 1x file is saved last, so once it exists the 2x file has had its turn and neither is
    // painted again.
    if (!QFileInfo::exists(path)) {
        const QIcon icon = PaintedIcons::chevronDown(color);
        // Qt finds the "@2x" file by its name on high-density screens. The ratio of 1.0 asks for
        // 32 real pixels whatever the screen.
        icon.pixmap(QSize(32, 32), 1.0).save(base + QStringLiteral("@2x.png"));
        icon.pixmap(QSize(16, 16), 1.0).save(path);
    }
    // The path goes into a url() of the style sheet, where a backslash would be read as an escape.
    return QDir::fromNativeSeparators(path);
}

// Built on first use and not at program start, since the arrow image in its sheet needs a running
// GUI application.
const AppTheme::Theme &fallbackTheme() {
    static const AppTheme::Theme theme =
        AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary);
    return theme;
}

// The one theme shared by the whole process, starting as a copy of the fallback. No lock guards
// it, so applying and reading belong on the same thread.
AppTheme::Theme &currentTheme() {
    static AppTheme::Theme theme = fallbackTheme();
    return theme;
}

} // namespace

// The primary colour leads here: bars, filled buttons, accents and the focus border take it. Since
// several fields copy earlier ones, the order of the assignments matters.
AppTheme::Theme AppTheme::lightTheme(Argb primary, Argb secondary) {
    Colors c;
    c.primary = argb(primary);
    c.secondary = argb(secondary);
    c.leading = c.primary;
    c.onLeading = kWhite;
    c.accent = c.primary;
    c.background = kWhite;
    c.surface = kWhite;
    c.surfaceContainerHigh = argb(0xFFF7FBFB);
    c.surfaceContainerHighest = argb(0xFFF2F8F9);
    c.onSurface = kTextDark;
    c.textSecondary = kTextSmall;
    c.card = kWhite;
    c.cardBorder = argb(0xFFE1E8EA);
    c.inputFill = kWhite;
    c.inputBorder = argb(0xFFC9D2D4);
    c.focusBorder = c.leading;
    // The outline is a near-grey that keeps a hint of the brand hue: 8 percent saturation at 48
    // percent lightness.
    c.outline = tone(c.primary, 0.08, 0.48);
    c.error = kErrorLight;
    return build(false, c);
}

AppTheme::Theme AppTheme::lightThemeSystem(Argb primary, Argb secondary) {
    Colors c;
    // The brand scheme is seeded by the secondary colour, which leads; the primary follows.
    c.primary = argb(secondary);
    c.secondary = argb(primary);
    // From here on c.primary holds the secondary argument, so the leading colour, accent, focus
    // border and outline all follow that one.
    c.leading = c.primary;
    c.onLeading = kWhite;
    c.accent = c.primary;
    c.background = argb(0xFFFFF8F0);
    c.surface = argb(0xFFFFFBF7);
    c.surfaceContainerHigh = argb(0xFFFFF8F1);
    c.surfaceContainerHighest = argb(0xFFFFF5EB);
    c.onSurface = kTextDark;
    c.textSecondary = kTextSmall;
    // Cards and input fields share the warm surface tone and are set off by their borders alone.
    c.card = c.surface;
    c.cardBorder = argb(0xFFF1E4D6);
    c.inputFill = c.surface;
    c.inputBorder = argb(0xFFE2CDB8); // one warm border, whatever the brand colours
    c.focusBorder = c.leading;
    c.outline = tone(c.primary, 0.10, 0.48);
    c.error = kErrorLight;
    return build(false, c);
}

// Surfaces get lighter step by step from the background up, so raised parts stand out on dark. The
// accent's saturation is capped at 0.6: a brand colour at 0.9 comes down to 0.6, one at 0.3 keeps
// 0.3, and a grey stays grey.
AppTheme::Theme AppTheme::darkTheme(Argb primary, Argb secondary) {
    Colors c;
    c.primary = argb(primary);
    c.secondary = argb(secondary);
    c.leading = c.primary;
    c.onLeading = kWhite;
    // The brand colours are dark; checked controls and text buttons need a lighter tone of them.
    c.accent = tone(c.primary, std::min<qreal>(0.6, c.primary.hslSaturationF()), 0.7);
    c.background = argb(0xFF0A181C);
    c.surface = argb(0xFF122A2E);
    c.surfaceContainerHigh = argb(0xFF16363B);
    c.surfaceContainerHighest = argb(0xFF1A3A40);
    c.onSurface = argb(0xFFE8F0F2);
    c.textSecondary = argb(0xFFB0C4C8);
    c.card = argb(0xFF152E33);
    c.cardBorder = argb(0xFF1F4047);
    c.inputFill = argb(0xFF152E33);
    c.outline = tone(c.primary, 0.10, 0.58);
    // Derived from the outline at half opacity, so the outline has to be set first.
    c.inputBorder = withAlpha(c.outline, 0.5);
    c.focusBorder = c.primary;
    c.error = argb(0xFFF2B8B5);
    return build(true, c);
}

// The light variant leaves the switch and shares the final return with any value outside the named
// cases. Without a default label, compilers can warn when a new variant is not handled.
AppTheme::Theme AppTheme::forActiveTheme(const ThemeProvider::ActiveTheme &active) {
    switch (active.variant) {
    case ThemeProvider::Variant::lightSystem:
        return lightThemeSystem(active.primary, active.secondary);
    case ThemeProvider::Variant::dark:
        return darkTheme(active.primary, active.secondary);
    case ThemeProvider::Variant::light:
        break;
    }
    return lightTheme(active.primary, active.secondary);
}

void AppTheme::apply(QApplication &app, const Theme &theme) {
    // Stored before the palette and sheet are installed, because both make Qt notify widgets, and
    // a handler that reads current() must already see the new theme.
    currentTheme() = theme;
    QApplication::setPalette(theme.palette);
    // The sheet comes on top of the palette, which still colours whatever the sheet has no rule
    // for.
    app.setStyleSheet(theme.styleSheet);
}

// The reference stays valid, but the next apply() changes what it refers to; copy a value that
// must outlive a theme change.
const AppTheme::Theme &AppTheme::current() {
    return currentTheme();
}

// Chosen from the applied theme at each call, with the lighter tone for dark. A caller that keeps
// the colour does not follow a later theme change.
QColor AppTheme::espera() {
    return current().dark ? QColor(0x90, 0xA4, 0xAE) : QColor(0x60, 0x7D, 0x8B);
}

// Without arguments for the colours this is white glass: a fill at about 50 percent opacity with a
// border at about 25 percent.
AppTheme::GlassDecoration AppTheme::glassDecoration(qreal radius, qreal borderWidth,
                                                    std::optional<QColor> background,
                                                    std::optional<QColor> borderColor) {
    GlassDecoration decoration;
    decoration.fill = background.value_or(QColor::fromRgba(0x80FFFFFF));
    // An explicit border colour wins; otherwise the border is the given background at 30 percent
    // opacity, and translucent white when there is no background either.
    decoration.borderColor =
        borderColor.value_or(background ? withAlpha(*background, 0.3) : QColor::fromRgba(0x40FFFFFF));
    decoration.borderWidth = borderWidth;
    decoration.radius = radius;
    decoration.shadow = glassShadow();
    return decoration;
}

// Takes nothing from the applied theme, so the shadow is the same in light and dark.
AppTheme::GlassShadow AppTheme::glassShadow() {
    return {QColor::fromRgbF(0, 0, 0, 0.08f), QPointF(0, 4), 10};
}

// The one place where a theme is put together. Palette and sheet come from the same colours and so
// agree; changing the colours of a finished theme would update neither of them.
AppTheme::Theme AppTheme::build(bool dark, const Colors &colors) {
    Theme theme;
    theme.dark = dark;
    theme.colors = colors;
    theme.palette = buildPalette(dark, colors);
    theme.styleSheet = buildStyleSheet(colors);
    return theme;
}

// setColor() without a group writes the active, inactive and disabled groups alike, so the
// disabled colours have to be set after the general ones.
QPalette AppTheme::buildPalette(bool dark, const Colors &c) {
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.inputFill);
    p.setColor(QPalette::AlternateBase, c.surfaceContainerHighest);
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.onSurface);
    p.setColor(QPalette::BrightText, kWhite);
    p.setColor(QPalette::Highlight, c.accent);
    // The highlight is the accent, a light tone in the dark theme, so its text takes the dark
    // background colour there and white in the light themes.
    p.setColor(QPalette::HighlightedText, dark ? c.background : c.onLeading);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::LinkVisited, c.accent);
    p.setColor(QPalette::PlaceholderText, c.textSecondary);
    p.setColor(QPalette::ToolTipBase, c.surfaceContainerHighest);
    p.setColor(QPalette::ToolTipText, c.onSurface);
    // Light, Midlight, Mid, Dark and Shadow are the shades with which Qt styles draw bevels and
    // frames.
    p.setColor(QPalette::Light, dark ? c.surfaceContainerHighest : kWhite);
    p.setColor(QPalette::Midlight, c.surfaceContainerHigh);
    p.setColor(QPalette::Mid, c.outline);
    // A factor of 140 divides the colour's brightness by 1.4.
    p.setColor(QPalette::Dark, c.outline.darker(140));
    p.setColor(QPalette::Shadow, Qt::black);
    // The same 38 percent as the disabledText token of the style sheet, so disabled text looks
    // alike with and without a sheet rule.
    const QColor disabledText = withAlpha(c.onSurface, 0.38);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// Takes no dark flag: the variants differ by their colours alone. Several sizes depend on each
// other. A focused field has 2px border and 7px padding, an idle one 1px and 8px, so both take 9px
// and the text does not jump. Outlined buttons give 1px of padding to their border in the same
// way. The 16px radio indicator with two 2px borders is 20px wide, so a radius of 10px makes it
// round. The slider handle reaches 8px beyond each side of its 4px groove, which makes its 20px.
QString AppTheme::buildStyleSheet(const Colors &c) {
    using namespace ThemeMetrics;
    // Tokens in braces are replaced below; everything else is plain Qt style sheet.
    QString sheet = QStringLiteral(R"(
QFrame[role="appBar"] { background: {leading}; border: none; min-height: {appBarHeight}px; }
QFrame[role="appBar"] QLabel { color: {onLeading}; background: transparent; }
QLabel[role="appBarTitle"] { font-size: {titlePx}px; font-weight: 600; }
QFrame[role="appBar"] QToolButton { color: {onLeading}; background: transparent; border: none; border-radius: 18px; padding: 6px; }
QFrame[role="appBar"] QToolButton:hover { background: rgba(255, 255, 255, 40); }
QFrame[role="card"] { background: {card}; border: 1px solid {cardBorder}; border-radius: {cardRadius}px; }
QFrame[role="card"] QLabel, QFrame[role="card"] QRadioButton { background: transparent; }
QFrame[role="divider"] { background: {cardBorder}; border: none; max-height: 1px; min-height: 1px; }
QLabel[role="cardTitle"] { color: {onSurface}; font-size: {cardTitlePx}px; font-weight: 600; }
QLabel[role="sectionTitle"] { color: {onSurface}; font-size: {bodyPx}px; font-weight: 600; }
QLabel[role="hint"] { color: {textSecondary}; font-size: {smallPx}px; }
QLabel, QRadioButton, QCheckBox { color: {onSurface}; font-size: {bodyPx}px; }
QFrame[role="card"] QLabel:disabled { color: {disabledText}; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit {
    background: {inputFill}; color: {onSurface}; border: 1px solid {inputBorder};
    border-radius: {inputRadius}px; padding: 8px 12px; font-size: {bodyPx}px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QDateEdit:focus {
    border: 2px solid {focusBorder}; padding: 7px 11px; }
QFrame[role="inputBox"] { background: {inputFill}; border: 1px solid {inputBorder}; border-radius: {inputRadius}px; }
QFrame[role="inputBox"] QLineEdit { background: transparent; border: none; padding: 6px 2px; }
QFrame[role="inputBox"] QLabel { background: transparent; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QComboBox[error="true"] { border: 1px solid {error}; }
QLineEdit[pin="true"] { lineedit-password-character: 8226; }
QPushButton { background: {leading}; color: {onLeading}; border: none; border-radius: {buttonRadius}px;
    padding: 10px 20px; min-height: {buttonTextHeight}px; font-size: {bodyPx}px; font-weight: 600; }
QPushButton:hover { background: {leadingHover}; }
QPushButton:pressed { background: {leadingPressed}; }
QPushButton:disabled { background: {disabledFill}; color: {disabledText}; }
QPushButton[variant="outlined"] { background: transparent; color: {accent}; border: 1px solid {accent}; padding: 9px 19px; }
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover { background: {accentHover}; }
QPushButton[variant="text"] { background: transparent; color: {accent}; padding: 10px 12px; }
QPushButton[variant="outlined"]:disabled { background: transparent; color: {disabledText}; border: 1px solid {disabledFill}; }
QPushButton[variant="text"]:disabled { background: transparent; color: {disabledText}; }
QRadioButton { spacing: {spaceM}px; padding: 6px 0px; }
QRadioButton::indicator { width: 16px; height: 16px; border-radius: 10px; border: 2px solid {outline}; background: transparent; }
QRadioButton::indicator:checked { border: 2px solid {accent};
    background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 {accent}, stop:0.55 {accent}, stop:0.6 transparent, stop:1 transparent); }
QSlider:horizontal { min-height: 24px; }
QSlider::groove:horizontal { height: 4px; background: {sliderTrack}; border-radius: 2px; }
QSlider::sub-page:horizontal { height: 4px; background: {accent}; border-radius: 2px; }
QSlider::handle:horizontal { background: {accent}; width: 20px; height: 20px; margin: -8px 0px; border-radius: 10px; }
QDialog { background: {surface}; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; border: none; width: 10px; margin: 0px; }
QScrollBar:horizontal { background: transparent; border: none; height: 10px; margin: 0px; }
QScrollBar::handle:vertical { background: {scrollHandle}; border-radius: 3px; min-height: 32px; margin: 2px; }
QScrollBar::handle:horizontal { background: {scrollHandle}; border-radius: 3px; min-width: 32px; margin: 2px; }
QScrollBar::handle:hover { background: {scrollHandleHover}; }
QScrollBar::add-line, QScrollBar::sub-line { border: none; background: none; width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none; background: transparent; }
QComboBox::down-arrow { image: url("{comboArrow}"); width: 16px; height: 16px; }
QComboBox QAbstractItemView { background: {surface}; color: {onSurface}; border: 1px solid {cardBorder}; outline: none; }
QComboBox QAbstractItemView::item { min-height: 32px; }
QComboBox QAbstractItemView::item:selected { background: {accentHover}; color: {onSurface}; }
QToolTip { background: {surfaceHighest}; color: {onSurface}; border: 1px solid {cardBorder}; padding: 4px 8px; }
)");
    // Keys are the token names without braces and must match the sheet exactly, since a token with
    // no entry would stay in the sheet as written. Hover, disabled and scroll bar tints are
    // translucent forms of the accent or the text colour, so they suit light and dark surfaces
    // alike. The leading colour is made 8 percent brighter for hover and divided by 1.12 for
    // pressed.
    const QHash<QString, QString> tokens = {
        {"leading", css(c.leading)},
        {"leadingHover", css(c.leading.lighter(108))},
        {"leadingPressed", css(c.leading.darker(112))},
        {"onLeading", css(c.onLeading)},
        {"accent", css(c.accent)},
        {"accentHover", css(withAlpha(c.accent, 0.08))},
        {"card", css(c.card)},
        {"cardBorder", css(c.cardBorder)},
        {"surface", css(c.surface)},
        {"surfaceHighest", css(c.surfaceContainerHighest)},
        {"onSurface", css(c.onSurface)},
        {"textSecondary", css(c.textSecondary)},
        {"inputFill", css(c.inputFill)},
        {"inputBorder", css(c.inputBorder)},
        {"focusBorder", css(c.focusBorder)},
        {"outline", css(c.outline)},
        {"error", css(c.error)},
        {"sliderTrack", css(withAlpha(c.accent, 0.24))},
        {"disabledFill", css(withAlpha(c.onSurface, 0.12))},
        {"disabledText", css(withAlpha(c.onSurface, 0.38))},
        {"scrollHandle", css(withAlpha(c.onSurface, 0.28))},
        {"scrollHandleHover", css(withAlpha(c.onSurface, 0.45))},
        {"appBarHeight", QString::number(kAppBarHeight)},
        {"cardRadius", QString::number(kCardRadius)},
        {"inputRadius", QString::number(kInputRadius)},
        {"buttonRadius", QString::number(kButtonRadius)},
        {"buttonTextHeight", QString::number(kButtonTextHeight)},
        {"spaceM", QString::number(kSpaceM)},
        {"titlePx", QString::number(kTitleTextPx)},
        {"cardTitlePx", QString::number(kCardTitleTextPx)},
        {"bodyPx", QString::number(kBodyTextPx)},
        {"smallPx", QString::number(kSmallTextPx)},
        {"comboArrow", comboArrowFile(c.textSecondary)},
    };
    // QHash has no fixed order, and none is needed: the braces are part of the search, so
    // "{accent}" does not match inside "{accentHover}", and the colour and number values hold no
    // braces that could form a new token. Rule blocks are left alone because a space or line break
    // follows their opening brace.
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
        sheet.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return sheet;
}
