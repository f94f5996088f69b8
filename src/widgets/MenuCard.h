#pragma once

#include "widgets/ThemedIcon.h"

#include <QAbstractButton>
#include <QColor>

class QLabel;

// A square-ish card of the home menu: a large icon on a light tint of its accent colour, the
// title in bold, and optionally a rounded badge. A click anywhere on it counts.
class MenuCard : public QAbstractButton {
    Q_OBJECT
public:
    MenuCard(IconPainter icon, const QString &title, const QColor &accent, QWidget *parent = nullptr);

    QString title() const;
    QColor accent() const { return accent_; }
    // An empty text hides the badge.
    void setBadge(const QString &text, const QColor &color);
    QString badgeText() const;
    QColor badgeColor() const { return badgeColor_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void restyle();

    QColor accent_;
    QColor badgeColor_;
    QLabel *iconBox_;
    QLabel *title_;
    QLabel *badge_;
};
