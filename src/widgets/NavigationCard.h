#pragma once

#include "widgets/CardButton.h"
#include "widgets/ThemedIcon.h"

class QLabel;

// A card that opens another screen: leading icon, title, subtitle and a chevron. A click
// anywhere on it counts.
class NavigationCard : public CardButton {
    Q_OBJECT
public:
    NavigationCard(IconPainter icon, const QString &title, const QString &subtitle,
                   QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;

private:
    QLabel *title_;
    QLabel *subtitle_;
};
