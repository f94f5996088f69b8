#pragma once

#include "models/Cliente.h"
#include "modules/client/services/ClienteListaEstado.h"

#include <QHash>
#include <QPair>
#include <QStyledItemDelegate>

#include <optional>

class ClienteListaModel;

// Paints one client of the client list as a card: avatar, name, NFe and upload-error buttons,
// code, trade name, menu, the store link switch (with a store), document, IE, phones, situation
// and synchronisation tag, and for a client with an upload error the reason on a line of its
// own. A click reports the area it hit; the page acts on it. An index whose row the model no longer
// has (a view may hold one: its current or hovered card) has no card: no size, no area, nothing drawn.
class ClienteCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `chips` (the situation and synchronisation tags) is never hit: a click there is `corpo`.
    enum class Area { nenhuma, cabecalho, nfe, erroEnvio, menu, vinculo, corpo, chips, recusa };

    // The synchronisation tag: "Erro SYNC" for a client with an upload error (its own or a
    // refused contact's; a refused contact leaves the client itself "sincronizado"), else
    // "Novo", "Sincronizado" or "Modificado" by its status word; empty for "desconhecido".
    static QString etiquetaSincronizacao(const ClienteListaEstado::Item &item);

    explicit ClienteCardDelegate(ClienteListaModel &model, QObject *parent = nullptr);

    // Where `area` of the row's card lies inside `itemRect` (empty when the card has none).
    QRect area(const QRect &itemRect, const QModelIndex &index, Area area) const;
    Area areaEm(const QRect &itemRect, const QModelIndex &index, const QPoint &pos) const;
    // The name as drawn: at most two lines, the second elided.
    QStringList linhasNome(const QModelIndex &index, int largura) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Rows whose details arrived: their height may have changed.
    void detalhesChegaram(const QList<int> &rows);

signals:
    void acionado(const QModelIndex &index, ClienteCardDelegate::Area area);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    struct Geometria;
    // None for a row the model does not have.
    std::optional<Geometria> geometria(const QRect &itemRect, const QModelIndex &index) const;
    qreal larguraNome(const Cliente &cliente) const;

    ClienteListaModel &model_;
    mutable QHash<qint64, QPair<QString, qreal>> larguras_;
};
