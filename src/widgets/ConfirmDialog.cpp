#include "widgets/ConfirmDialog.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/ColoredButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QColor kDanger(0xD3, 0x2F, 0x2F);
}

ConfirmDialog::ConfirmDialog(const QString &title, const QString &text, const QString &confirmText,
                             QWidget *parent)
    : QDialog(parent)
    , cancel_(new QPushButton(tr("Cancelar"), this))
    , confirm_(new ColoredButton(confirmText, kDanger, ColoredButton::Style::filled, this)) {
    using namespace ThemeMetrics;
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setModal(true);

    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setProperty("role", "cardTitle");
    auto *body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMinimumWidth(380);

    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setProperty("variant", "text");
    cancel_->setDefault(true);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    // Enter on a focused confirm button must not confirm: only a click does.
    confirm_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceL);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addLayout(buttons);
    cancel_->setFocus();
}

bool ConfirmDialog::ask(QWidget *parent, const QString &title, const QString &text,
                        const QString &confirmText) {
    ConfirmDialog dialog(title, text, confirmText, parent);
    return dialog.exec() == QDialog::Accepted;
}
