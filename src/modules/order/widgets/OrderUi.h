#pragma once

#include "widgets/ThemedIcon.h"

#include <QColor>
#include <QString>

class QByteArray;
class QFrame;
class QPixmap;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Small building blocks shared by the order screens: the colours that carry meaning (discount
// red, increase and total green, negotiated orange, information blue), cards, labels and the
// decimal fields with a prefix or suffix.
namespace OrderUi {

QColor vermelho();
QColor verde();
QColor laranja();
QColor azul();
QColor cinza();
// A tint of `cor` for backgrounds (badges, banners, status panels).
QColor tom(const QColor &cor, qreal alpha = 0.12);
QString css(const QColor &cor);

QFrame *card(QWidget *parent = nullptr);
QFrame *divisor(QWidget *parent = nullptr);
// Plain-text label; `estilo` is extra style sheet text ("color: ...; font-weight: 600").
QLabel *rotulo(const QString &texto, const QString &estilo = {}, QWidget *parent = nullptr);
QLabel *icone(IconPainter painter, const QColor &cor, int tamanho = 20, QWidget *parent = nullptr);
QToolButton *botaoIcone(IconPainter painter, const QColor &cor, const QString &dica,
                        QWidget *parent = nullptr);

// A product's square picture: the photo (cover fit) when its bytes decode, else the first
// character of the description upper-cased on a grey square, or a picture mark without one.
QPixmap miniaturaProduto(const QByteArray &foto, const QString &descricao, int tamanho);

// A segment of a choice row or a choice chip: a checkable button, filled while checked.
QPushButton *segmento(const QString &texto, const QString &nome, QWidget *parent = nullptr);

// The error line under a field: an information icon and the text (plain, wrapped) in the error
// colour. `texto` is its label (named `nome` + "Texto"), for lines whose text changes.
struct LinhaErro {
    QWidget *widget = nullptr;
    QLabel *texto = nullptr;
};
LinhaErro linhaErro(const QString &texto, const QString &nome, QWidget *parent = nullptr);

// A labelled decimal field: the label above, then an optional icon, the prefix ("R$ "), the
// line edit and the suffix ("%") in one framed row. Commas typed become points.
struct CampoDecimal {
    QWidget *widget = nullptr;
    QLineEdit *edit = nullptr;
};
CampoDecimal campoDecimal(const QString &rotulo, const QString &prefixo, const QString &sufixo,
                          IconPainter icone = nullptr, QWidget *parent = nullptr);

} // namespace OrderUi
