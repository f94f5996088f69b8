/*
 * Shows a spinner beside a line of text in a window-modal dialog that refuses to be dismissed by
 * the person using it.
 */
#include "widgets/BusyDialog.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace ThemeMetrics;

BusyDialog::BusyDialog(const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , text_(new QLabel(text, this)) {
    setObjectName(QStringLiteral("busyDialog"));
    setWindowTitle(text);
    setWindowModality(Qt::WindowModal);
    text_->setObjectName(QStringLiteral("busyText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setStyleSheet(QStringLiteral("font-size: %1px;").arg(kBodyTextPx));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceXl);
    layout->setSpacing(kSpaceL);
    layout->addWidget(new BusyIndicator(this, 28));
    layout->addWidget(text_, 1);
    setMinimumWidth(260);
}

QString BusyDialog::text() const {
    return text_->text();
}

// QDialog handles a close event through reject() too, so close() leaves a visible dialog open. The
// owner ends it with accept(), done() or hide(), or by destroying it.
void BusyDialog::reject() {}
