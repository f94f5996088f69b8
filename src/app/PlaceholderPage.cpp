/*
 * Shows a centred title with a note naming the route, and carries the route in its object name so
 * that placeholders can be told apart.
 */
#include "app/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, const QString &routeName, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("placeholder:") + routeName);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    // Plain text keeps markup in a title from being interpreted.
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    // A 10 point font becomes 16 points.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    heading->setFont(font);
    auto *note = new QLabel(tr("Tela em construção (%1)").arg(routeName), this);
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch();
}
