#pragma once

#include "widgets/ThemedIcon.h"

#include <QAbstractButton>

class QLabel;

// A card that opens another screen: leading icon, title, subtitle and a chevron. A click
// anywhere on it counts.
class NavigationCard : public QAbstractButton {
    Q_OBJECT
public:
    NavigationCard(IconPainter icon, const QString &title, const QString &subtitle,
                   QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *title_;
    QLabel *subtitle_;
};
