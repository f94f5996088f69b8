#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>

class QVBoxLayout;

// A summary card of a route run: the icon, the title and the value in the card's colour on a
// faint tint of it, with optional sub-lines (icon, label, count) below.
class ResumoCard : public QFrame {
    Q_OBJECT
public:
    using IconPainter = QIcon (*)(const QColor &);
    ResumoCard(const QColor &cor, IconPainter icone, const QString &titulo, const QString &valor,
               QWidget *parent = nullptr);

    void addSubItem(IconPainter icone, const QString &rotulo, int quantidade, const QColor &cor);
    QString titulo() const { return titulo_; }
    QString valor() const { return valor_; }

private:
    QString titulo_;
    QString valor_;
    QVBoxLayout *subItens_;
};

// Colours and icons of the summary cards.
namespace ResumoCores {
QColor total();     // blue
QColor visitados(); // green
QColor comPedido(); // teal
QColor semPedido(); // orange
QColor pendentes(); // amber 700
} // namespace ResumoCores
