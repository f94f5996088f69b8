#pragma once

#include "modules/order/OrderFormLauncher.h"

class AppStateProvider;
class Clock;
class DatabaseHelper;
class Navigator;

// Opens the real order form on the navigator for screens outside the order module (the route
// run, the run details) and tells them how it was left.
class NavigatorOrderFormLauncher : public OrderFormLauncher {
public:
    NavigatorOrderFormLauncher(Navigator &navigator, AppStateProvider &appState, DatabaseHelper &database,
                               Clock &clock);

    void abrir(Abertura abertura, std::function<void(Resultado)> concluido) override;

private:
    Navigator &navigator_;
    AppStateProvider &appState_;
    DatabaseHelper &database_;
    Clock &clock_;
};
