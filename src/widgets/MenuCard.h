#pragma once

#include "widgets/CardButton.h"
#include "widgets/ThemedIcon.h"

#include <QColor>

class QLabel;

// A square-ish card of the home menu: a large icon on a light tint of its accent colour, the
// title in bold, and optionally a rounded badge. A click anywhere on it counts.
class MenuCard : public CardButton {
    Q_OBJECT
public:
    MenuCard(IconPainter icon, const QString &title, const QColor &accent, QWidget *parent = nullptr);

    QString title() const;
    QColor accent() const { return accent_; }
    // An empty text hides the badge.
    void setBadge(const QString &text, const QColor &color);
    QString badgeText() const;
    QColor badgeColor() const { return badgeColor_; }

private:
    void restyle();

    QColor accent_;
    QColor badgeColor_;
    QLabel *iconBox_;
    QLabel *title_;
    QLabel *badge_;
};
