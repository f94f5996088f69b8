#include "modules/client/widgets/EmailCard.h"

#include "modules/client/services/EmailValidacao.h"
#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

EmailCard::EmailCard(QWidget *parent)
    : QFrame(parent)
    , icon_(new QLabel(this))
    , title_(new QLabel(this))
    , definirPadrao_(new QToolButton(this))
    , estrelaPadrao_(new QLabel(this))
    , remover_(new QToolButton(this))
    , campo_(new QLineEdit(this))
    , erro_(new QLabel(tr("E-mail inválido"), this)) {
    setObjectName(QStringLiteral("emailCard"));
    setProperty("role", "card");
    icon_->setFixedSize(kIconSize, kIconSize);
    title_->setObjectName(QStringLiteral("emailTitulo"));
    definirPadrao_->setObjectName(QStringLiteral("definirPadraoButton"));
    definirPadrao_->setToolTip(tr("Definir como padrão"));
    remover_->setObjectName(QStringLiteral("removerButton"));
    remover_->setToolTip(tr("Remover e-mail"));
    for (QToolButton *button : {definirPadrao_, remover_}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setCursor(Qt::PointingHandCursor);
    }
    estrelaPadrao_->setObjectName(QStringLiteral("estrelaPadrao"));
    estrelaPadrao_->setFixedSize(kIconSize + 8, kIconSize + 8);
    estrelaPadrao_->setAlignment(Qt::AlignCenter);
    connect(definirPadrao_, &QToolButton::clicked, this, [this] {
        if (onDefinirPadrao)
            onDefinirPadrao();
    });
    connect(remover_, &QToolButton::clicked, this, [this] {
        if (onRemover)
            onRemover();
    });

    auto *header = new QHBoxLayout;
    header->setSpacing(kSpaceS);
    header->addWidget(icon_);
    header->addWidget(title_, 1);
    header->addWidget(definirPadrao_);
    header->addWidget(estrelaPadrao_);
    header->addWidget(remover_);

    auto *label = new QLabel(tr("E-mail"), this);
    label->setProperty("role", "sectionTitle");
    campo_->setObjectName(QStringLiteral("emailEdit"));
    campo_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    connect(campo_, &QLineEdit::textEdited, this, &EmailCard::salvarEmail);
    connect(campo_, &QLineEdit::textChanged, this, &EmailCard::refreshLook);
    auto *ajuda = new QLabel(tr("Digite o endereço de e-mail"), this);
    ajuda->setProperty("role", "hint");
    erro_->setObjectName(QStringLiteral("emailErro"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);
    layout->addLayout(header);
    layout->addWidget(label);
    layout->addWidget(campo_);
    layout->addWidget(erro_);
    layout->addWidget(ajuda);
    layout->addStretch();
    refreshLook();
}

void EmailCard::mostrar(const EmailCliente &email, bool podeRemover, bool podeDefinirPadrao, bool preencher) {
    email_ = email;
    title_->setText(email.padrao ? tr("E-mail Padrão") : tr("E-mail"));
    definirPadrao_->setVisible(podeDefinirPadrao);
    estrelaPadrao_->setVisible(email.padrao);
    remover_->setVisible(podeRemover);
    if (preencher)
        campo_->setText(email.email);
    refreshLook();
}

void EmailCard::salvarEmail() {
    const QString texto = campo_->text().trimmed();
    if (texto.isEmpty())
        return;
    EmailCliente editado = email_;
    editado.email = texto;
    if (onChanged)
        onChanged(editado);
}

void EmailCard::refreshLook() {
    // The address is checked as typed, blanks included.
    const QString texto = campo_->text();
    const bool invalido = !texto.isEmpty() && !validarEmail(texto);
    erro_->setVisible(invalido);
    if (campo_->property("error").toBool() != invalido) {
        campo_->setProperty("error", invalido);
        campo_->style()->unpolish(campo_);
        campo_->style()->polish(campo_);
    }
    const QColor primary = ClienteFormStyle::cor(Tom::primario);
    const QColor neutral = ClienteFormStyle::cor(Tom::neutro);
    icon_->setPixmap(PaintedIcons::mail(email_.padrao ? primary : neutral).pixmap(kIconSize, kIconSize));
    ClienteFormStyle::aplicarEstilo(
        title_, email_.padrao ? QStringLiteral("color: %1; font-weight: 700; font-size: %2px;")
                                    .arg(primary.name())
                                    .arg(kCardTitleTextPx)
                              : QStringLiteral("font-size: %1px;").arg(kCardTitleTextPx));
    ClienteFormStyle::aplicarEstilo(erro_, QStringLiteral("color: %1; font-size: %2px;")
                                               .arg(ClienteFormStyle::cor(Tom::vermelho).name())
                                               .arg(kSmallTextPx));
    definirPadrao_->setIcon(PaintedIcons::star(neutral));
    estrelaPadrao_->setPixmap(
        PaintedIcons::starFilled(ClienteFormStyle::cor(Tom::laranja)).pixmap(kIconSize, kIconSize));
    remover_->setIcon(PaintedIcons::trash(ClienteFormStyle::cor(Tom::vermelho)));
}

void EmailCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
    QFrame::changeEvent(event);
}
