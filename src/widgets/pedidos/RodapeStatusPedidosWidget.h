#pragma once

#include "modules/order/PedidoLista.h"
#include "widgets/RodapeEscuro.h"

#include <functional>
#include <optional>

class QLabel;
class StatusCounterTile;

// The order list's footer: the total of the loaded orders and seven counters that are also the
// list's status filter. A tap on a counter selects its filter, or clears it when it is the one
// selected. Holds no state of its own: the list gives counts and filter after each load.
class RodapeStatusPedidosWidget : public RodapeEscuro {
    Q_OBJECT
public:
    using OnFiltro = std::function<void(const std::optional<QString> &)>;

    explicit RodapeStatusPedidosWidget(OnFiltro onFiltroSelecionado, QWidget *parent = nullptr);

    void setDados(const PedidoLista::Contadores &contadores, const std::optional<QString> &filtroAtivo);

    QString textoTotal() const;
    StatusCounterTile *tile(const QString &label) const;

private:
    struct Tile {
        StatusCounterTile *widget;
        QString chave;
    };
    OnFiltro onFiltroSelecionado_;
    std::optional<QString> filtroAtivo_;
    QLabel *total_;
    QList<Tile> tiles_;
};
