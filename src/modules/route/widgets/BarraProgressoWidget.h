#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// How far into the route the shown client is: a bar filled to (position + 1) / total and the
// text "position + 1/total".
class BarraProgressoWidget : public QFrame {
    Q_OBJECT
public:
    BarraProgressoWidget(int indiceAtual, int total, QWidget *parent = nullptr);

    QString texto() const;
    // The bar's fill, 0..1.
    double fracao() const;

private:
    QProgressBar *barra_;
    QLabel *texto_;
};
