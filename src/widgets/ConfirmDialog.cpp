/*
 * Builds a question with a red confirm button and a cancel button, then turns the modal result
 * into a bool in which anything but an accept is false.
 */
#include "widgets/ConfirmDialog.h"

#include "widgets/ColoredButton.h"
#include "widgets/QuestionLayout.h"

namespace {
const QColor kDanger(0xD3, 0x2F, 0x2F);
}

ConfirmDialog::ConfirmDialog(const QString &title, const QString &text, const QString &confirmText,
                             QWidget *parent)
    : QDialog(parent)
    , cancel_(new QPushButton(tr("Cancelar"), this))
    , confirm_(new ColoredButton(confirmText, kDanger, ColoredButton::Style::filled, this)) {
    setObjectName(QStringLiteral("confirmDialog"));
    layOutQuestion(this, title, text, 380, nullptr, cancel_, confirm_);
    // Enter lands on the cancel button, which is the default here and also takes the focus below.
    cancel_->setDefault(true);
    // Enter on a focused confirm button must not confirm: only a click does.
    confirm_->setAutoDefault(false);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    cancel_->setFocus();
}

bool ConfirmDialog::ask(QWidget *parent, const QString &title, const QString &text,
                        const QString &confirmText) {
    ConfirmDialog dialog(title, text, confirmText, parent);
    return dialog.exec() == QDialog::Accepted;
}
