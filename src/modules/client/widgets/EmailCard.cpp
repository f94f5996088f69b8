/*
 * Lays out one e-mail entry under the shared card header and derives the look from the entry and
 * the text in the field. An entry comes in through mostrar(), which stores it in email_ and
 * repaints. Typing goes the other way: salvarEmail() hands a changed copy to onChanged and leaves
 * email_ as it was. The card therefore shows a new default flag or refusal only once its owner
 * calls mostrar() again.
 */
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
    : ContatoCard(Estilo::linha, QStringLiteral("emailTitulo"), tr("Remover e-mail"), parent)
    , campo_(new QLineEdit(this))
    , erro_(new QLabel(tr("E-mail inválido"), this)) {
    setObjectName(QStringLiteral("emailCard"));
    QHBoxLayout *header = montarCabecalho(nullptr);

    auto *label = new QLabel(tr("E-mail"), this);
    label->setProperty("role", "sectionTitle");
    campo_->setObjectName(QStringLiteral("emailEdit"));
    campo_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // textEdited fires for typing but not for setText(), so filling the field in mostrar() is not
    // reported back as an edit. textChanged fires for both, so the error text follows either.
    connect(campo_, &QLineEdit::textEdited, this, &EmailCard::salvarEmail);
    connect(campo_, &QLineEdit::textChanged, this, &EmailCard::refreshLook);
    auto *ajuda = new QLabel(tr("Digite o endereço de e-mail"), this);
    ajuda->setProperty("role", "hint");
    erro_->setObjectName(QStringLiteral("emailErro"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);
    layout->addLayout(header);
    layout->addWidget(recusa());
    layout->addWidget(label);
    layout->addWidget(campo_);
    layout->addWidget(erro_);
    layout->addWidget(ajuda);
    layout->addStretch();
    refreshLook();
}

void EmailCard::mostrar(const EmailCliente &email, bool podeRemover, bool podeDefinirPadrao, bool preencher) {
    email_ = email;
    titulo()->setText(email.padrao ? tr("E-mail Padrão") : tr("E-mail"));
    mostrarCabecalho(email.padrao, podeRemover, podeDefinirPadrao);
    mostrarRecusa(email.sincronizado, email.erroEnvio, email.erroTipo);
    // Without preencher the text under the cursor stays as typed. "ana " is reported as "ana", and
    // writing that back would take away the blank and move the cursor.
    if (preencher)
        campo_->setText(email.email);
    refreshLook();
}

void EmailCard::salvarEmail() {
    const QString texto = campo_->text().trimmed();
    // Blank text is not reported, so the owner is left with the last address it was given.
    if (texto.isEmpty())
        return;
    // The copy keeps the ids, the default flag and the sending state; the address alone differs.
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
    // A style sheet rule that depends on a property is applied when the widget is polished, so a
    // change needs the unpolish and polish pair. The comparison spares that work on keystrokes
    // that leave the validity as it was; a property not yet set reads as false.
    if (campo_->property("error").toBool() != invalido) {
        campo_->setProperty("error", invalido);
        campo_->style()->unpolish(campo_);
        campo_->style()->polish(campo_);
    }
    pintarCabecalho(email_.padrao,
                    PaintedIcons::mail(ClienteFormStyle::cor(email_.padrao ? Tom::primario : Tom::neutro)));
    ClienteFormStyle::aplicarEstilo(erro_, QStringLiteral("color: %1; font-size: %2px;")
                                               .arg(ClienteFormStyle::cor(Tom::vermelho).name())
                                               .arg(kSmallTextPx));
}
