/*
 * Shows a situation text in a tinted card whose colour and icon depend on whether the client is
 * blocked. setCliente() reduces a client to those two values and setSituacao() applies them;
 * refreshLook() paints from the stored blocked flag alone, so a palette change can repaint the
 * card without the client.
 */
#include "modules/client/widgets/ClienteSituacaoCard.h"

#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

ClienteSituacaoCard::ClienteSituacaoCard(QWidget *parent)
    : QFrame(parent)
    , icon_(new QLabel(this))
    , caption_(new QLabel(tr("Situação do Cliente"), this))
    , text_(new QLabel(this)) {
    setObjectName(QStringLiteral("situacaoCard"));
    icon_->setFixedSize(kIconSize + 4, kIconSize + 4);
    caption_->setObjectName(QStringLiteral("situacaoCaption"));
    text_->setObjectName(QStringLiteral("situacaoTexto"));
    // The text comes from the ERP: never markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    QFont bold = text_->font();
    bold.setBold(true);
    text_->setFont(bold);

    // Caption and text are stacked in a column of their own, so the icon stays centred beside both
    // when the text wraps to more lines.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(caption_);
    texts->addWidget(text_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    layout->setSpacing(kSpaceM);
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    // Starts hidden and unblocked, with a style already applied, until a client is set.
    setSituacao(std::nullopt, false);
}

// No client clears what an earlier one left: the text, the blocked flag and the visibility.
void ClienteSituacaoCard::setCliente(const std::optional<Cliente> &cliente) {
    if (cliente)
        setSituacao(cliente->descricaoSituacao, cliente->bloqueado);
    else
        setSituacao(std::nullopt, false);
}

// The flag is stored before refreshLook(), which reads it. Visibility follows the text alone: a
// blocked client without a situation text leaves the card hidden, while bloqueado() still returns
// true.
void ClienteSituacaoCard::setSituacao(const std::optional<QString> &descricaoSituacao, bool bloqueado) {
    bloqueado_ = bloqueado;
    text_->setText(descricaoSituacao.value_or(QString()));
    setProperty("tone", bloqueado ? "error" : "info");
    setVisible(descricaoSituacao.has_value());
    refreshLook();
}

void ClienteSituacaoCard::refreshLook() {
    const Tom tom = bloqueado_ ? Tom::vermelho : Tom::azul;
    const QColor color = ClienteFormStyle::cor(tom);
    // The QLabel rule colours caption and text alike and keeps their backgrounds clear over the
    // tint; the size applies only to the caption, found by its object name.
    ClienteFormStyle::aplicarEstilo(
        this, ClienteFormStyle::caixaTingida(QStringLiteral("#situacaoCard"), tom, kInputRadius) +
                  QStringLiteral(" QLabel { color: %1; background: transparent; }"
                                 " #situacaoCaption { font-size: %2px; }")
                      .arg(color.name())
                      .arg(kSmallTextPx));
    const QIcon icon = bloqueado_ ? PaintedIcons::block(color) : PaintedIcons::info(color);
    icon_->setPixmap(icon.pixmap(kIconSize + 4, kIconSize + 4));
}

// Colour, tint and pixmap are fixed when made, so they are made again for the new palette.
void ClienteSituacaoCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
    QFrame::changeEvent(event);
}
