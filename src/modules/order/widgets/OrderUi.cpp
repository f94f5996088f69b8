/*
 * Supplies the order widgets with fixed colours, small styled widgets, a product thumbnail and two
 * composite rows. Looks are set in two ways: through the dynamic property "role", which a style
 * sheet can select on, and through style sheets set on the widget itself. The composites return a
 * struct with the outer widget to place in a layout and the inner one to read or change. A widget
 * made without a parent belongs to the caller until a layout or parent takes it.
 */
#include "modules/order/widgets/OrderUi.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/CommaToDotValidator.h"
#include "widgets/PaintedIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace OrderUi {

QColor vermelho() {
    return QColor(0xD3, 0x2F, 0x2F);
}
QColor verde() {
    return QColor(0x2E, 0x7D, 0x32);
}
QColor laranja() {
    return QColor(0xEF, 0x6C, 0x00);
}
QColor azul() {
    return QColor(0x15, 0x65, 0xC0);
}
QColor cinza() {
    return QColor(0x75, 0x75, 0x75);
}

// Works on a copy and replaces the alpha instead of multiplying it, so a colour that is already
// translucent does not get fainter. The default 0.12 comes to about 31 of 255.
QColor tom(const QColor &cor, qreal alpha) {
    QColor c = cor;
    c.setAlphaF(float(alpha));
    return c;
}

// Alpha is written on the 0 to 255 scale like the other channels: azul() gives "rgba(21, 101, 192,
// 255)".
QString css(const QColor &c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QFrame *card(QWidget *parent) {
    auto *frame = new QFrame(parent);
    frame->setProperty("role", "card");
    return frame;
}

QFrame *divisor(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setProperty("role", "divider");
    // Without a frame shape the line draws nothing of its own and its look is left to the
    // "divider" role.
    line->setFrameShape(QFrame::NoFrame);
    return line;
}

QLabel *rotulo(const QString &texto, const QString &estilo, QWidget *parent) {
    auto *label = new QLabel(texto, parent);
    // QLabel otherwise guesses the format, and a text that looks like HTML would be rendered as
    // markup instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    if (!estilo.isEmpty())
        label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(estilo));
    return label;
}

QLabel *icone(IconPainter painter, const QColor &cor, int tamanho, QWidget *parent) {
    return new IconLabel(painter, cor, tamanho, parent);
}

QToolButton *botaoIcone(IconPainter painter, const QColor &cor, const QString &dica, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(painter(cor));
    button->setIconSize(QSize(ThemeMetrics::kIconSize, ThemeMetrics::kIconSize));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(dica);
    return button;
}

// The photo needs no clip here, since whatever overflows the square falls outside the pixmap.
// Bytes that fail to decode take the same path as empty ones, on to the initial or the picture
// mark.
QPixmap miniaturaProduto(const QByteArray &bytes, const QString &descricao, int tamanho) {
    QPixmap quadro(tamanho, tamanho);
    quadro.fill(QColor(0xE0, 0xE0, 0xE0));
    QPixmap foto;
    QPainter p(&quadro);
    p.setRenderHint(QPainter::Antialiasing);
    if (!bytes.isEmpty() && foto.loadFromData(bytes)) {
        foto = foto.scaled(tamanho, tamanho, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((tamanho - foto.width()) / 2, (tamanho - foto.height()) / 2, foto);
    } else if (!descricao.isEmpty()) {
        QFont f = p.font();
        f.setBold(true);
        // Scales the letter with the square: 32 gives 13 px and 64 gives 26 px.
        f.setPixelSize(tamanho * 13 / 32);
        p.setFont(f);
        p.setPen(cinza());
        p.drawText(quadro.rect(), Qt::AlignCenter, descricao.left(1).toUpper());
    } else {
        // The mark takes the middle half of the square: for 40 it is a 20x20 box at (10, 10).
        PaintedIcons::image(cinza()).paint(&p, QRect(tamanho / 4, tamanho / 4, tamanho / 2, tamanho / 2));
    }
    return quadro;
}

// Segments are checkable but not exclusive by themselves; a row that allows a single choice has to
// group them. The one css() argument fills each %1, so text, border and checked background share
// the accent colour.
QPushButton *segmento(const QString &texto, const QString &nome, QWidget *parent) {
    const QColor accent = AppTheme::current().colors.accent;
    auto *botao = new QPushButton(texto, parent);
    botao->setObjectName(nome);
    botao->setCheckable(true);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                       " border-radius: 8px; padding: 5px 12px; min-height: 0px; font-weight: 500; }"
                       "QPushButton:checked { background: %1; color: white; }"
                       "QPushButton:disabled { color: gray; border-color: gray; }")
            .arg(css(accent)));
    return botao;
}

// The name goes on the outer widget and, with "Texto" added, on the label, so both can be found
// separately: "erro" gives "erroTexto".
LinhaErro linhaErro(const QString &texto, const QString &nome, QWidget *parent) {
    LinhaErro linha;
    linha.widget = new QWidget(parent);
    linha.widget->setObjectName(nome);
    auto *layout = new QHBoxLayout(linha.widget);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(4);
    // Aligned to the top so the icon stays beside the first line when the text wraps.
    layout->addWidget(new IconLabel(&PaintedIcons::info, &AppTheme::Colors::error, 14, linha.widget), 0,
                      Qt::AlignTop);
    linha.texto = rotulo(
        texto, QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().colors.error.name()),
        linha.widget);
    linha.texto->setObjectName(nome + QStringLiteral("Texto"));
    linha.texto->setWordWrap(true);
    layout->addWidget(linha.texto, 1);
    return linha;
}

// An empty titulo, prefixo or sufixo, or a null icon, adds no widget at all, so no gap is left for
// it. The prefix and suffix are labels beside the line edit, so its text never contains them.
CampoDecimal campoDecimal(const QString &titulo, const QString &prefixo, const QString &sufixo,
                          IconPainter icon, QWidget *parent) {
    CampoDecimal campo;
    campo.widget = new QWidget(parent);
    auto *coluna = new QVBoxLayout(campo.widget);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(ThemeMetrics::kSpaceXs);
    if (!titulo.isEmpty()) {
        QLabel *label = rotulo(titulo);
        label->setProperty("role", "hint");
        coluna->addWidget(label);
    }
    auto *caixa = new QFrame(campo.widget);
    caixa->setProperty("role", "inputBox");
    auto *linha = new QHBoxLayout(caixa);
    linha->setContentsMargins(ThemeMetrics::kSpaceS, 2, ThemeMetrics::kSpaceS, 2);
    linha->setSpacing(ThemeMetrics::kSpaceXs);
    if (icon)
        linha->addWidget(new IconLabel(icon, &AppTheme::Colors::textSecondary, 18, caixa));
    if (!prefixo.isEmpty())
        linha->addWidget(rotulo(prefixo));
    campo.edit = new QLineEdit(caixa);
    // The hint only steers on-screen keyboards; it does not restrict what is typed.
    campo.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    CommaToDotValidator::attach(campo.edit);
    linha->addWidget(campo.edit, 1);
    if (!sufixo.isEmpty())
        linha->addWidget(rotulo(sufixo));
    coluna->addWidget(caixa);
    return campo;
}

} // namespace OrderUi
