#pragma once

#include "widgets/ThemedIcon.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QStyledItemDelegate>

class PedidoListaModel;
struct CartaoPedido;
struct Pedido;

// Paints the order list's cards (PedidoListaModel rows) and tells which part of a card a click
// hit: the reason button, the client note button, the menu button or the card itself.
class PedidoCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Alvo { cartao, erro, aviso, menu };

    // Where the parts of a card lie inside the row's rectangle.
    struct Geometria {
        QRect cartao;
        QRect avatar;
        QRect conteudo;
        QRect erro;  // the reason button; empty without one (comMotivo)
        QRect aviso; // empty without the client note
        QRect menu;
    };
    static Geometria geometria(const QRect &linha, bool motivo, bool aviso);
    // That of the card of `cartao`: with its reason button and its client's note, when it has them.
    static Geometria geometria(const QRect &linha, const CartaoPedido &cartao);
    static int altura(bool motivo);
    // Whether the card has the button that reads the order's reason: "Ver motivo do erro" for an
    // upload error, "Ver aviso" for an order the ERP closed or cancelled before a change saved here.
    static bool comMotivo(const Pedido &pedido);

    // The chips under a card's date, left to right: type, status, a cancellation the ERP has not
    // taken yet, what the order waits for or a change that did not reach the ERP, the changes made
    // in the ERP the order tells until read (with the card's "Ver aviso"), the ERP's order code.
    struct Chip {
        QString texto;
        QColor fundo;
        QColor cor;
        IconPainter icone = nullptr;
    };
    static QList<Chip> chips(const Pedido &pedido);

    explicit PedidoCardDelegate(QObject *parent = nullptr);

    // Room left under the last card, so that a button floating over the list's bottom corner
    // never covers it once the list is scrolled to its end.
    void setFolgaFinal(int pixels) { folgaFinal_ = pixels; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The part of the card at `pos` (view coordinates) of the row drawn in `linha`.
    static Alvo alvo(const PedidoListaModel &model, int row, const QRect &linha, const QPoint &pos);

signals:
    void acionado(int row, PedidoCardDelegate::Alvo alvo);

private:
    int folgaFinal_ = 0;
};
