#pragma once

#include "widgets/RodapeEscuro.h"

#include <functional>
#include <optional>

class StatusCounterTile;

// The bottom bar of the client list: six counters that are also the list's status filter. A tap
// on "TOTAL" clears the filter; a tap on another counter selects its filter, or clears it when it
// is already selected. Holds no state: the list gives the counts and the filter after each change.
// Dark in both themes.
class RodapeStatusClientesWidget : public RodapeEscuro {
    Q_OBJECT
public:
    using OnFiltro = std::function<void(const std::optional<QString> &)>;

    struct Contagens {
        qint64 total = 0;
        qint64 novos = 0;
        qint64 sincronizados = 0;
        qint64 pendentes = 0;
        qint64 incompletos = 0;
        qint64 erroSync = 0;
    };

    explicit RodapeStatusClientesWidget(OnFiltro onFiltroSelecionado, QWidget *parent = nullptr);

    void setDados(const Contagens &contagens, const std::optional<QString> &filtroAtual);

    StatusCounterTile *tile(const QString &label) const;

private:
    struct Tile {
        StatusCounterTile *widget;
        std::optional<QString> chave; // none for TOTAL
    };
    OnFiltro onFiltroSelecionado_;
    std::optional<QString> filtroAtual_;
    QList<Tile> tiles_;
};
