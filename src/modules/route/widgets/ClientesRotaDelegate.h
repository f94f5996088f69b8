#pragma once

#include <QStyledItemDelegate>

// Draws one client of the route form's box (badge, name, subtitle, order arrows for a client in
// the route, the switch) and turns clicks on the arrows and the switch into `mover` and
// `alternar`. One painter for all rows: the box can hold thousands of clients.
class ClientesRotaDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kAltura = 68;

    struct Areas {
        QRect badge;
        QRect texto;
        QRect subir;
        QRect descer;
        QRect interruptor;
    };
    static Areas areas(const QRect &linha);

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    // By the client's id, not its row: a receiver queued behind the click may find the box
    // rebuilt, its rows holding other clients.
    void alternar(qint64 idCliente, bool naRota);
    void mover(qint64 idCliente, bool subir);
};
