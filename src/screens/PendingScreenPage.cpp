/*
 * Builds a placeholder page from an app bar and a fixed note, and passes the bar's back click on
 * as backRequested, leaving the navigation to whoever listens.
 */
#include "screens/PendingScreenPage.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"

#include <QLabel>
#include <QVBoxLayout>

PendingScreenPage::PendingScreenPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , title_(title) {
    setObjectName(QStringLiteral("pendingScreenPage"));
    auto *appBar = new AppBar(title, this);
    connect(appBar, &AppBar::backClicked, this, &PendingScreenPage::backRequested);
    auto *note = new QLabel(tr("Tela em construção"), this);
    note->setObjectName(QStringLiteral("pendingNote"));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    note->setProperty("role", "hint");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, ThemeMetrics::kSpaceXl);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    // This stretch and the equal one after the note keep it midway in the room under the bar.
    layout->addStretch();
    layout->addWidget(note);
    layout->addStretch();
}
