/*
 * Assembles a modal question as one column: heading, wrapped text, optional content and the button
 * row. The caller creates both buttons; only cancel is connected here, so the dialog must wire
 * confirm itself.
 */
#include "widgets/QuestionLayout.h"

#include "shared/theme/ThemeMetrics.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel *layOutQuestion(QDialog *dialog, const QString &title, const QString &text, int textWidth,
                       QWidget *content, QPushButton *cancel, QPushButton *confirm) {
    using namespace ThemeMetrics;
    dialog->setWindowTitle(title);
    dialog->setModal(true);

    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    // Plain text is forced on both labels, so a title or text that holds tags shows them as
    // written.
    heading->setTextFormat(Qt::PlainText);
    heading->setProperty("role", "cardTitle");
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMinimumWidth(textWidth);

    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", "text");
    confirm->setObjectName(QStringLiteral("confirmButton"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);

    // The layout belongs to the dialog, so the content and buttons added to it become the dialog's
    // children whatever parent they came with.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceL);
    layout->addWidget(heading);
    layout->addWidget(body);
    if (content)
        layout->addWidget(content);
    layout->addLayout(buttons);
    return body;
}
