#pragma once

#include "modules/route/widgets/RouteTitleBar.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The frame the route screens share: their title bar on top, and below it a body that the
// screen builds anew and swaps in whole each time what it shows changes. The back button's
// click reaches the screen as the title bar's `backClicked`.
class RoutePage : public QWidget {
    Q_OBJECT
public:
    RouteTitleBar *titleBar() const { return titleBar_; }

    // The state colours of runs and routes on every route screen.
    static inline const QColor kAzul{0x21, 0x96, 0xF3};  // under way
    static inline const QColor kVerde{0x4C, 0xAF, 0x50}; // finished, with an order
    static inline const QColor kCinza{0x9E, 0x9E, 0x9E}; // not started, pending

    // Text shown as plain text (outside data never reads as rich text), styled by `estilo`.
    static QLabel *plainLabel(const QString &texto, const QString &estilo, QWidget *parent,
                              bool quebrar = false);
    // An icon of `px` square in `cor`.
    static QLabel *iconLabel(RouteTitleBar::IconPainter painter, const QColor &cor, int px, QWidget *parent);
    // `conteudo` in a frameless scroll area that resizes it to its width.
    static QScrollArea *scrolling(QWidget *conteudo, QWidget *parent);

protected:
    explicit RoutePage(RouteTitleBar::IconPainter icone, QWidget *parent = nullptr);

    // Shows `novo` as the body. The old body may be the sender of the action that asked for
    // this: it leaves the page at once and is deleted once that action has returned.
    void trocarCorpo(QWidget *novo);
    QWidget *corpoAtual() const { return atual_; }

private:
    RouteTitleBar *titleBar_;
    QVBoxLayout *corpo_;
    QWidget *atual_ = nullptr;
};
