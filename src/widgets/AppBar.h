#pragma once

#include <QFrame>
#include <QIcon>

class QLabel;
class QToolButton;

// The bar at the top of a page: a centred title with an optional icon, and a back button while
// the page can be closed. Coloured by the theme (role "appBar").
class AppBar : public QFrame {
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    // The icon is drawn in the bar's text colour; pass a painter from PaintedIcons.
    void setTitleIcon(QIcon (*icon)(const QColor &));
    void setBackVisible(bool visible);
    QString title() const;
    // A button at the right end of the bar, drawn in the bar's text colour; it takes the place
    // that keeps the title centred.
    QToolButton *addActionButton(QIcon (*icon)(const QColor &), const QString &toolTip,
                                 const QString &objectName);

signals:
    void backClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshIcons();

    QToolButton *back_;
    QWidget *balance_;
    QLabel *icon_;
    QLabel *title_;
    QIcon (*iconPainter_)(const QColor &) = nullptr;
};
