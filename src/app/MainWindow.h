#pragma once

#include "app/WindowGeometry.h"
#include "platform/PreferenceStore.h"
#include "providers/ThemeProvider.h"

class AppStateProvider;
class SyncRateLimitProvider;

#include <QMainWindow>

#include <memory>
#include <optional>

class Navigator;
class OrderFormLauncher;
class PedidoExportador;
class PedidoPdfEntrega;
class QStackedWidget;

// The application root: one window whose content is the navigation stack of named routes.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *kTitle = "Corvenne Tarnelo V2";
    static constexpr const char *kLoginRoute = "/login";
    static constexpr const char *kHomeRoute = "/home";
    static constexpr const char *kConfigRoute = "/config";

    explicit MainWindow(QWidget *parent = nullptr);

    Navigator &navigator() { return *navigator_; }
    ThemeProvider &themeProvider() { return *theme_; }
    // Made on first use (the first screen that reads it) and kept until the window goes.
    AppStateProvider &appState();
    // The countdown to the automatic synchronisation after a rate limit and the last run's
    // state; made on first use, initialised from the preferences, and told of logouts.
    SyncRateLimitProvider &syncRateLimit();
    // Opens the order form on the navigator; made on first use.
    OrderFormLauncher &formularioPedido();
    // Prints, saves and shares order documents for the order screens; made on first use and
    // kept with the window, which waits for a document still being written.
    PedidoExportador &documentosPedido();

protected:
    // Closing or quitting asks the topmost page that holds input first (LeaveCheck: an order
    // form, the home screen during a synchronisation), as its back button does; the window goes
    // only once that page agreed, within this close when the page answered at once.
    void closeEvent(QCloseEvent *event) override;

private:
    void registerRoutes();
    QWidget *newLoginPage();
    // Re-themes the whole application from the provider's choice (only when it changed).
    void applyTheme();

    QStackedWidget *stack_;
    Navigator *navigator_;
    ThemeProvider *theme_;
    AppStateProvider *appState_ = nullptr;
    SyncRateLimitProvider *syncRateLimit_ = nullptr;
    std::shared_ptr<OrderFormLauncher> formularioPedido_;
    PedidoPdfEntrega *documentosPedido_ = nullptr;
    std::optional<ThemeProvider::ActiveTheme> appliedTheme_;
    bool askingToLeave_ = false;
    bool leaveConfirmed_ = false;
    // Last: sizes the window when made, and stores its geometry before anything else goes.
    WindowGeometry geometry_{*this, PreferenceStore::instance()};
};
