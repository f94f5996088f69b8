#include "widgets/SenhaBloqueioDialog.h"

#include "widgets/PinField.h"
#include "widgets/QuestionLayout.h"

#include <QApplication>
#include <QDebug>
#include <QLayout>
#include <QPushButton>

SenhaBloqueioDialog::SenhaBloqueioDialog(const QString &title, SenhaBloqueioService &service, QWidget *parent)
    : QDialog(parent)
    , service_(service)
    , field_(new PinField(tr("Senha (6 dígitos)"), this))
    , cancel_(new QPushButton(tr("Cancelar"), this))
    , confirm_(new QPushButton(tr("Confirmar"), this)) {
    setObjectName(QStringLiteral("senhaBloqueioDialog"));
    layOutQuestion(this, title, tr("Esta ação requer a senha de bloqueio configurada no app."), 320, field_,
                   cancel_, confirm_);
    cancel_->setAutoDefault(false);
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &SenhaBloqueioDialog::confirmar);
    field_->setFocus();
}

void SenhaBloqueioDialog::confirmar() {
    const QString senha = field_->text().trimmed();
    if (senha.size() != PinField::kDigits) {
        mostrarErro(tr("Digite os 6 dígitos"));
        return;
    }
    bool certa = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        certa = service_.verificarSenha(senha);
    } catch (const std::exception &e) {
        // The dialog stays; Cancelar still answers no.
        QApplication::restoreOverrideCursor();
        qWarning().noquote() << "⚠️ [SENHA] Erro ao verificar a senha de bloqueio: " +
                                    QString::fromUtf8(e.what());
        return;
    }
    QApplication::restoreOverrideCursor();
    if (certa) {
        accept();
        return;
    }
    mostrarErro(tr("Senha incorreta"));
    field_->clear();
    field_->setFocus();
}

void SenhaBloqueioDialog::mostrarErro(const QString &texto) {
    field_->setErrorText(texto);
    // A window does not grow by itself when its content does (the wrapped text makes its
    // height depend on its width): without this the error line squeezes the field.
    layout()->activate();
    const int altura = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (height() < altura)
        resize(width(), altura);
}

bool verificarSenhaBloqueio(QWidget *parent, const QString &title, SenhaBloqueioService &service) {
    try {
        if (!service.hasSenhaCadastrada())
            return true;
    } catch (const std::exception &e) {
        // Closed by default: an unreadable PIN row must not open what it guards.
        qWarning().noquote() << "⚠️ [SENHA] Erro ao consultar a senha de bloqueio: " +
                                    QString::fromUtf8(e.what());
        return false;
    }
    SenhaBloqueioDialog dialog(title, service, parent);
    return dialog.exec() == QDialog::Accepted;
}
