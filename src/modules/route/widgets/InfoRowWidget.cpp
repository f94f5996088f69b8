/*
 * Shows an icon beside a label and its value, which flow as one wrapping paragraph. InfoRowWidget
 * arranges the two and forwards the text to LabelValueText, which paints it itself. There
 * layoutText() does both the measuring and the painting, so the height reported to the layout fits
 * what is drawn. Changes to the value or the pixel size must announce a new geometry; colour
 * changes only need a repaint.
 */
#include "modules/route/widgets/InfoRowWidget.h"

#include "shared/theme/AppTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int kIconPx = 18;
constexpr qreal kLineHeight = 1.35;
const QColor kAccent(0x00, 0x6B, 0x76);

} // namespace

InfoRowWidget::InfoRowWidget(IconPainter icone, const QString &rotulo, const QString &valor, QWidget *parent)
    : QWidget(parent)
    , icon_(new QLabel(this))
    , text_(new LabelValueText(rotulo, valor, this)) {
    setObjectName(QStringLiteral("infoRow"));
    QColor cor = kAccent;
    cor.setAlphaF(0.75);
    icon_->setObjectName(QStringLiteral("infoRowIcon"));
    icon_->setFixedSize(kIconPx, kIconPx);
    // Without a painter the icon label stays empty but keeps its fixed size, so the text lines up
    // with that of other rows.
    if (icone)
        icon_->setPixmap(icone(cor).pixmap(kIconPx, kIconPx));

    auto *iconColumn = new QVBoxLayout;
    // The 2 px inset and the stretch below hold the icon near the first text line, however many
    // lines the value wraps to.
    iconColumn->setContentsMargins(0, 2, 0, 0);
    iconColumn->addWidget(icon_);
    iconColumn->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(10);
    layout->addLayout(iconColumn);
    layout->addWidget(text_, 1);
}

QString InfoRowWidget::rotulo() const {
    return text_->rotulo();
}

QString InfoRowWidget::valor() const {
    return text_->valor();
}

void InfoRowWidget::setValor(const QString &valor) {
    text_->setValor(valor);
}

LabelValueText::LabelValueText(const QString &rotulo, const QString &valor, QWidget *parent)
    : QWidget(parent)
    , rotulo_(rotulo)
    , valor_(valor) {
    aplicarTema();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the parent layout ask heightForWidth() for the real width; otherwise wrapped lines
    // would get no extra height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The text is painted, not held by a label, so assistive tools learn it only from this name.
    // setValor() must keep it current.
    setAccessibleName(rotulo_ + QLatin1Char(' ') + valor_);
}

void LabelValueText::setValor(const QString &valor) {
    valor_ = valor;
    setAccessibleName(rotulo_ + QLatin1Char(' ') + valor_);
    updateGeometry();
    update();
}

void LabelValueText::setCores(const QColor &rotulo, const QColor &valor) {
    coresProprias_ = true;
    corRotulo_ = rotulo;
    corValor_ = valor;
    update();
}

void LabelValueText::aplicarTema() {
    // Colours given through setCores() win over the theme from then on, even when the theme
    // changes.
    if (coresProprias_)
        return;
    const AppTheme::Theme &tema = AppTheme::current();
    corRotulo_ = tema.dark ? tema.colors.textSecondary : QColor(0x5A, 0x65, 0x68);
    corValor_ = tema.dark ? tema.colors.onSurface : QColor(0x1A, 0x2E, 0x32);
}

void LabelValueText::changeEvent(QEvent *event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        // Only fields are written, not the palette, so this does not trigger another change event.
        aplicarTema();
        update();
    }
    QWidget::changeEvent(event);
}

void LabelValueText::setPixelSize(int px) {
    pixelSize_ = px;
    updateGeometry();
    update();
}

qreal LabelValueText::layoutText(QTextLayout &layout, qreal width) const {
    QFont base = font();
    base.setPixelSize(pixelSize_);
    const QString texto = rotulo_ + QLatin1Char(' ') + valor_;
    layout.setText(texto);
    layout.setFont(base);
    QTextCharFormat rotulo;
    QFont fonteRotulo = base;
    fonteRotulo.setWeight(QFont::Medium);
    rotulo.setFont(fonteRotulo);
    rotulo.setForeground(corRotulo_);
    QTextCharFormat valor;
    QFont fonteValor = base;
    fonteValor.setWeight(QFont::DemiBold);
    valor.setFont(fonteValor);
    valor.setForeground(corValor_);
    // The separating space belongs to the label's format. For "CPF:" and "123" the cut is 5:
    // characters 0 to 4 take the label's format and 5 to 7 the value's.
    const int corte = int(rotulo_.size()) + 1;
    layout.setFormats({{0, corte, rotulo}, {corte, int(texto.size()) - corte, valor}});
    QTextOption option;
    // Breaks inside a word when it is wider than the line, as a long e-mail address may be.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    // Lines advance by a fixed step and each is centred in it. A 20 px font gives steps of 27 px
    // with 3.5 px above the text, and three lines return 81.
    const qreal linha = QFontMetricsF(base).height() * kLineHeight;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y + (linha - line.height()) / 2));
        y += linha;
    }
    layout.endLayout();
    return y;
}

int LabelValueText::heightForWidth(int width) const {
    QTextLayout layout;
    // Rounded up so that a fractional height does not cut the last line: 76.95 becomes 77.
    return int(std::ceil(layoutText(layout, width)));
}

QSize LabelValueText::sizeHint() const {
    QFont base = font();
    base.setPixelSize(pixelSize_);
    // Measured in the normal weight although the text is drawn in heavier ones; the 8 px come on
    // top, and heightForWidth() counts a second line if it still wraps.
    const int largura = QFontMetrics(base).horizontalAdvance(rotulo_ + QLatin1Char(' ') + valor_) + 8;
    return {largura, heightForWidth(largura)};
}

QSize LabelValueText::minimumSizeHint() const {
    QFont base = font();
    base.setPixelSize(pixelSize_);
    // One line high and only 40 px wide, so a layout may narrow the text and let it wrap.
    return {40, int(std::ceil(QFontMetricsF(base).height() * kLineHeight))};
}

void LabelValueText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QTextLayout layout;
    layoutText(layout, width());
    layout.draw(&p, QPointF(0, 0));
}
