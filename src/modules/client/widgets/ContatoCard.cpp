/*
 * Provides the header and the refusal notice of a contact card, in two styles: linha puts the
 * header's widgets straight on the card, caixa puts them in a frame of their own. The constructor
 * creates the widgets, montarCabecalho() lays out the header, and the other methods set separately
 * what is visible, what the refusal says and how it is all coloured. Clicks on the two buttons go
 * to callbacks.
 */
#include "modules/client/widgets/ContatoCard.h"

#include "models/RegistroRecusado.h"
#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainToolTip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

// Creates the widgets without placing them in a layout; nomeTitulo becomes the title's object
// name, not its text. The refusal label belongs to the card itself in both styles and stays hidden
// until mostrarRecusa() has a reason to show.
ContatoCard::ContatoCard(Estilo estilo, const QString &nomeTitulo, const QString &dicaRemover,
                         QWidget *parent)
    : QFrame(parent)
    , estilo_(estilo) {
    setProperty("role", "card");
    QWidget *dono = this;
    // In the caixa style the header frame becomes the parent of the header's widgets; in the other
    // style the card is.
    if (estilo == Estilo::caixa)
        dono = cabecalho_ = new QFrame(this);
    icon_ = new QLabel(dono);
    title_ = new QLabel(dono);
    definirPadrao_ = new QToolButton(dono);
    // Only the linha style has this separate star; elsewhere the pointer is tested before use, or
    // the style is checked first.
    if (estilo == Estilo::linha)
        estrelaPadrao_ = new QLabel(dono);
    remover_ = new QToolButton(dono);
    recusa_ = new QLabel(this);
    recusa_->setObjectName(QStringLiteral("motivoRecusa"));
    recusa_->setTextFormat(Qt::PlainText);
    recusa_->setWordWrap(true);
    recusa_->hide();

    icon_->setFixedSize(kIconSize, kIconSize);
    title_->setObjectName(nomeTitulo);
    definirPadrao_->setObjectName(QStringLiteral("definirPadraoButton"));
    definirPadrao_->setToolTip(tr("Definir como padrão"));
    remover_->setObjectName(QStringLiteral("removerButton"));
    remover_->setToolTip(dicaRemover);
    for (QToolButton *button : {definirPadrao_, remover_}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setCursor(Qt::PointingHandCursor);
    }
    if (estrelaPadrao_) {
        estrelaPadrao_->setObjectName(QStringLiteral("estrelaPadrao"));
        // 8 px more than the icon leaves 4 px free on each side of the centred star.
        estrelaPadrao_->setFixedSize(kIconSize + 8, kIconSize + 8);
        estrelaPadrao_->setAlignment(Qt::AlignCenter);
    }
    // The callback is looked up at the click, so it may be set or replaced after construction; an
    // empty one makes the button do nothing.
    connect(definirPadrao_, &QToolButton::clicked, this, [this] {
        if (onDefinirPadrao)
            onDefinirPadrao();
    });
    connect(remover_, &QToolButton::clicked, this, [this] {
        if (onRemover)
            onRemover();
    });
}

// Places the header's widgets, with sobTitulo under the title when given. In the caixa style the
// layout is already installed on cabecalho_, so it is the frame that goes into the card's layout;
// in the linha style the returned layout has no parent and the caller must add it to one.
QHBoxLayout *ContatoCard::montarCabecalho(QWidget *sobTitulo) {
    auto *header = cabecalho_ ? new QHBoxLayout(cabecalho_) : new QHBoxLayout;
    if (cabecalho_)
        header->setContentsMargins(kSpaceM, kSpaceS, kSpaceS, kSpaceS);
    header->setSpacing(kSpaceS);
    header->addWidget(icon_);
    if (sobTitulo) {
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        titles->addWidget(title_);
        titles->addWidget(sobTitulo);
        header->addLayout(titles, 1);
    } else {
        header->addWidget(title_, 1);
    }
    header->addWidget(definirPadrao_);
    if (estrelaPadrao_)
        header->addWidget(estrelaPadrao_);
    header->addWidget(remover_);
    return header;
}

// Decides only what is visible. padrao matters here just for the linha style's star; in the caixa
// style the default shows through the filled icon that pintarCabecalho() gives the button.
void ContatoCard::mostrarCabecalho(bool padrao, bool podeRemover, bool podeDefinirPadrao) {
    definirPadrao_->setVisible(podeDefinirPadrao);
    if (estrelaPadrao_)
        estrelaPadrao_->setVisible(padrao);
    remover_->setVisible(podeRemover);
}

// Fills or clears the refusal notice; calling it again with a synchronised row removes the text,
// the tooltip and the label from view.
void ContatoCard::mostrarRecusa(bool sincronizado, const std::optional<QString> &erroEnvio,
                                const std::optional<TipoMotivo> &erroTipo) {
    // The same rule as the list of refused records: a reason counts while the row waits to be
    // sent, told in its kind's words before it.
    const std::optional<TipoMotivo> tipo = tipomotivo::doMotivo(erroEnvio, erroTipo);
    // A synchronised row shows nothing even if it still carries an error text. The lines below
    // read *erroEnvio when this is true, so they rely on doMotivo() giving a kind only where there
    // is a text.
    const bool recusado = !sincronizado && tipo;
    recusa_->setText(recusado
                         ? RegistroRecusado::resumo({{}, *erroEnvio, RegistroRecusado::situacaoDe(*tipo)})
                         : QString());
    // The label shows the summary, the tooltip the whole reason without the spaces around it.
    recusa_->setToolTip(recusado ? plainToolTip(erroEnvio->trimmed()) : QString());
    recusa_->setVisible(recusado);
}

// Applies the theme's colours to the header and the refusal label, and marks the default contact.
// Needs to run again whenever padrao, the icon or the theme changes, as nothing here is
// remembered.
void ContatoCard::pintarCabecalho(bool padrao, const QIcon &icone) {
    const QColor primary = ClienteFormStyle::cor(Tom::primario);
    const QColor neutral = ClienteFormStyle::cor(Tom::neutro);
    const QColor laranja = ClienteFormStyle::cor(Tom::laranja);
    icon_->setPixmap(icone.pixmap(kIconSize, kIconSize));
    // In the linha style the default is told by a bold, coloured title and the separate star, so
    // the button keeps its outlined star; the caixa style has only the button to show it and swaps
    // its icon instead.
    if (estilo_ == Estilo::linha) {
        ClienteFormStyle::aplicarEstilo(
            title_, padrao ? QStringLiteral("color: %1; font-weight: 700; font-size: %2px;")
                                 .arg(primary.name())
                                 .arg(kCardTitleTextPx)
                           : QStringLiteral("font-size: %1px;").arg(kCardTitleTextPx));
        definirPadrao_->setIcon(PaintedIcons::star(neutral));
        estrelaPadrao_->setPixmap(PaintedIcons::starFilled(laranja).pixmap(kIconSize, kIconSize));
    } else {
        definirPadrao_->setIcon(padrao ? PaintedIcons::starFilled(laranja) : PaintedIcons::star(neutral));
    }
    remover_->setIcon(PaintedIcons::trash(ClienteFormStyle::cor(Tom::vermelho)));
    ClienteFormStyle::aplicarEstilo(
        recusa_, ClienteFormStyle::caixaTingida(QStringLiteral("QLabel"), Tom::vermelho, kInputRadius) +
                     QStringLiteral(" QLabel { color: %1; padding: %2px; font-size: %3px; }")
                         .arg(ClienteFormStyle::cor(Tom::vermelho).name())
                         .arg(kSpaceS)
                         .arg(kSmallTextPx));
}

// The icons and styles hold fixed colours, so a palette change goes to refreshLook() to have them
// painted again.
void ContatoCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
    QFrame::changeEvent(event);
}
