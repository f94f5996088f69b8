#pragma once

#include "modules/order/OrderFormLauncher.h"

class AppStateProvider;
class Clock;
class DatabaseHelper;
class Navigator;
class PedidoExportador;

// Opens the real order form on the navigator and hears how it closed: true is a save,
// "sem_pedido" the visit without order, anything else leaving without a result.
class OrderFormNavigatorLauncher : public OrderFormLauncher {
public:
    OrderFormNavigatorLauncher(Navigator &navigator, AppStateProvider &appState, DatabaseHelper &database,
                               Clock &clock, PedidoExportador *exportador = nullptr);

    void abrir(Abertura abertura, std::function<void(Resultado)> concluido) override;

private:
    Navigator &navigator_;
    AppStateProvider &appState_;
    DatabaseHelper &database_;
    Clock &clock_;
    PedidoExportador *exportador_;
};
