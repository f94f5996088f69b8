/*
 * Draws one summary card: a line with icon, title and value, and under it a column that starts
 * empty. The constructor derives the background and border from the card's single colour, and
 * `addSubItem` appends indented count lines in the order it is called. The texts are set once at
 * construction, and the getters return those same strings. The `ResumoCores` functions supply the
 * palette.
 */
#include "modules/route/widgets/ResumoCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Writes a colour for a style sheet, turning an opacity from 0 to 1 into a whole number from 0 to
// 255, cut off rather than rounded. For `total()` with 0.08, 0.08 * 255 = 20.4 gives "rgba(33,
// 150, 243, 20)".
QString rgba(QColor color, qreal alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(int(alpha * 255));
}

QLabel *iconLabel(ResumoCard::IconPainter icone, const QColor &cor, int px, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFixedSize(px, px);
    label->setPixmap(icone(cor).pixmap(px, px));
    return label;
}

// Plain text is forced so that a title or label containing markup is shown literally instead of
// being interpreted.
QLabel *texto(const QString &text, const QString &style, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

namespace ResumoCores {
QColor total() {
    return {0x21, 0x96, 0xF3};
}
QColor visitados() {
    return {0x4C, 0xAF, 0x50};
}
QColor comPedido() {
    return {0x00, 0x96, 0x88};
}
QColor semPedido() {
    return {0xFF, 0x98, 0x00};
}
QColor pendentes() {
    return {0xFF, 0xA0, 0x00};
}
} // namespace ResumoCores

ResumoCard::ResumoCard(const QColor &cor, IconPainter icone, const QString &titulo, const QString &valor,
                       QWidget *parent)
    : QFrame(parent)
    , titulo_(titulo)
    , valor_(valor)
    , subItens_(new QVBoxLayout) {
    setObjectName(QStringLiteral("resumoCard"));
    setAccessibleName(titulo);
    // The frame rule matches by object name because QLabel is itself a QFrame and a bare QFrame
    // rule would put a border around each text. Changing the object name would drop the tint and
    // the border.
    setStyleSheet(
        QStringLiteral("QFrame#resumoCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       "QFrame#resumoCard QLabel { background: transparent; border: none; }")
            .arg(rgba(cor, 0.08), rgba(cor, 0.30)));
    auto *linha = new QHBoxLayout;
    linha->setSpacing(10);
    linha->addWidget(iconLabel(icone, cor, 24, this));
    auto *tituloLabel = texto(titulo, QStringLiteral("font-size: 15px; font-weight: 600;"), this);
    tituloLabel->setObjectName(QStringLiteral("resumoTitulo"));
    linha->addWidget(tituloLabel);
    linha->addStretch();
    auto *valorLabel =
        texto(valor, QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(cor.name()), this);
    valorLabel->setObjectName(QStringLiteral("resumoValor"));
    linha->addWidget(valorLabel);

    // With no margins or spacing, the column takes no height until a sub-item is added.
    subItens_->setContentsMargins(0, 0, 0, 0);
    subItens_->setSpacing(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);
    layout->addLayout(linha);
    layout->addLayout(subItens_);
}

void ResumoCard::addSubItem(IconPainter icone, const QString &rotulo, int quantidade, const QColor &cor) {
    // The 10 px gap goes in only before the first sub-item. The spacer itself counts as an item,
    // so later calls find a count above zero and skip it.
    if (subItens_->count() == 0)
        subItens_->addSpacing(10);
    auto *linha = new QHBoxLayout;
    // The left indent of 34 is the 24 px card icon plus the 10 px spacing of the title line, which
    // places the sub-icon under the start of the title.
    linha->setContentsMargins(34, 4, 0, 0);
    linha->setSpacing(8);
    linha->addWidget(iconLabel(icone, cor, 18, this));
    auto *rotuloLabel = texto(rotulo, QStringLiteral("font-size: 13px; color: #757575;"), this);
    rotuloLabel->setObjectName(QStringLiteral("resumoSubRotulo"));
    linha->addWidget(rotuloLabel);
    linha->addStretch();
    auto *quantidadeLabel =
        texto(QString::number(quantidade),
              QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(cor.name()), this);
    quantidadeLabel->setObjectName(QStringLiteral("resumoSubValor"));
    linha->addWidget(quantidadeLabel);
    subItens_->addLayout(linha);
}
