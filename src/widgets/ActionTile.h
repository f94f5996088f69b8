#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>

class BusyIndicator;
class IconLabel;
class QLabel;

// A settings entry: a coloured icon, a title, a subtitle and an arrow, clickable as a whole.
// While busy it shows a small spinner instead of the arrow and takes no clicks.
class ActionTile : public QFrame {
    Q_OBJECT
public:
    // The icon is drawn in iconColor; pass a painter from PaintedIcons.
    ActionTile(QIcon (*icon)(const QColor &), const QColor &iconColor, const QString &title,
               const QString &subtitle, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // Acts as a click by the user would (nothing while busy or disabled).
    void click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    IconLabel *icon_;
    QLabel *title_;
    QLabel *subtitle_;
    IconLabel *arrow_;
    BusyIndicator *busyIndicator_;
    bool busy_ = false;
};
