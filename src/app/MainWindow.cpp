/*
 * Builds the application's one window and wires up what its pages share. Construction applies a
 * theme, registers a factory per named route and pushes the login page, which a login then
 * replaces with the home screen. Providers and order helpers are made by accessors when first
 * asked for, so pages work on the same instances. Closing goes through the topmost page that
 * implements LeaveCheck, whose answer may come during the close or later.
 */
#include "app/MainWindow.h"

#include "app/Navigator.h"
#include "app/NavigatorOrderFormLauncher.h"
#include "app/RouteObserver.h"
#include "database/DatabaseHelper.h"
#include "modules/auth/screens/LoginPage.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "modules/order/services/ui/PedidoPdfEntrega.h"
#include "modules/sync/services/SyncServiceRunner.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "screens/ConfigAcessoPage.h"
#include "screens/ConfigPostgresPage.h"
#include "screens/HomePage.h"
#include "services/SenhaBloqueioService.h"
#include "services/UsuarioPermissaoService.h"
#include "shared/theme/AppTheme.h"
#include "widgets/DrevantReloginDialog.h"
#include "widgets/LeaveCheck.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QPointer>
#include <QStackedWidget>

#include <memory>
#include <optional>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , stack_(new QStackedWidget(this))
    , navigator_(new Navigator(stack_, &routeObserver(), this))
    , theme_(new ThemeProvider(PreferenceStore::instance(), this)) {
    // The initial values show until the stored choice is loaded; every change re-themes.
    connect(theme_, &ThemeProvider::changed, this, &MainWindow::applyTheme);
    // Called directly because nothing has emitted changed yet. The connection above is already in
    // place, so a choice loaded by initialize() reaches applyTheme() too.
    applyTheme();
    theme_->initialize();
    setWindowTitle(QString::fromUtf8(kTitle));
    setCentralWidget(stack_);
    registerRoutes();
    // The routes must be registered by now: pushNamed returns nullptr for an unknown name, which
    // would leave the stack empty.
    navigator_->pushNamed(QString::fromLatin1(kLoginRoute));
}

// The factories run when a route is opened, not here, so the accessors called inside them create
// their objects only then.
void MainWindow::registerRoutes() {
    navigator_->registerRoute(QString::fromLatin1(kLoginRoute), [this] { return newLoginPage(); });
    navigator_->registerRoute(QString::fromLatin1(kHomeRoute), [this] {
        return new HomePage(
            {*navigator_, appState(), syncRateLimit(), DatabaseHelper::instance(), Clock::system(),
             [](qint64 idPessoa) {
                 return UsuarioPermissaoService::instance().listarFiliaisDisponiveis(idPessoa);
             },
             [] { RememberedPivraLoginService().clear(); }, PreferenceStore::instance(),
             [] { return std::make_unique<SyncServiceRunner>(); },
             [](QWidget *context, const std::optional<QString> &login) {
                 return showDrevantReloginDialog(context, login);
             },
             [](const QUrl &url) { return QDesktopServices::openUrl(url); }, &formularioPedido(),
             &documentosPedido()});
    });
    navigator_->registerRoute(QString::fromLatin1(kConfigRoute), [this] {
        auto *hub = new ConfigAcessoPage(
            {*navigator_, appState(), *theme_, DatabaseHelper::instance(), SenhaBloqueioService::instance()});
        connect(hub, &ConfigAcessoPage::backRequested, navigator_, [this] { navigator_->pop(); });
        return hub;
    });
}

QWidget *MainWindow::newLoginPage() {
    auto *login = new LoginPage(appState());
    // Replacing instead of pushing makes home the bottom page: the depth stays 1, so pop() refuses
    // and cannot lead back to the login.
    connect(login, &LoginPage::homeRequested, navigator_,
            [this] { navigator_->replaceNamed(QString::fromLatin1(kHomeRoute)); });
    // The login's gear opens the endpoint settings themselves, not the settings hub.
    connect(login, &LoginPage::settingsRequested, navigator_, [this, login] {
        auto *settings = new ConfigPostgresPage();
        connect(settings, &ConfigPostgresPage::backRequested, navigator_, [this] { navigator_->pop(); });
        // The callback runs when the settings page is popped and must not touch a login page
        // deleted in the meantime.
        const QPointer<LoginPage> guard(login);
        navigator_->push(settings, [guard](const QVariant &) {
            if (guard)
                guard->reloadSettings();
        });
    });
    return login;
}

AppStateProvider &MainWindow::appState() {
    if (!appState_)
        appState_ = new AppStateProvider(this);
    return *appState_;
}

OrderFormLauncher &MainWindow::formularioPedido() {
    if (!formularioPedido_)
        formularioPedido_ = std::make_shared<NavigatorOrderFormLauncher>(
            *navigator_, appState(), DatabaseHelper::instance(), Clock::system(), &documentosPedido());
    return *formularioPedido_;
}

PedidoExportador &MainWindow::documentosPedido() {
    if (!documentosPedido_)
        documentosPedido_ = new PedidoPdfEntrega(this);
    return *documentosPedido_;
}

// The pointer is set before the provider is configured, and logout handling is hooked up before
// initialize() runs. Asking for appState() here also creates that provider if no page has needed
// it yet.
SyncRateLimitProvider &MainWindow::syncRateLimit() {
    if (!syncRateLimit_) {
        syncRateLimit_ = new SyncRateLimitProvider(this);
        syncRateLimit_->cancelarAoSair(appState());
        syncRateLimit_->initialize();
    }
    return *syncRateLimit_;
}

// The event is refused first and accepted again only if the page agrees before confirmLeave
// returns. A later yes sets leaveConfirmed_ and queues a second close, which skips the search for
// a page and goes straight through. A later no only clears askingToLeave_, so the next close asks
// again.
void MainWindow::closeEvent(QCloseEvent *event) {
    LeaveCheck *check = nullptr;
    if (!leaveConfirmed_) {
        const QList<QWidget *> pages = navigator_->pages();
        // Walks from the top of the stack down and stops at the first page that can object; pages
        // below it are not asked.
        for (auto page = pages.crbegin(); page != pages.crend() && !check; ++page)
            check = dynamic_cast<LeaveCheck *>(*page);
    }
    if (!check) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    // A second close while the question is still open stays refused and does not ask twice.
    if (askingToLeave_)
        return;
    askingToLeave_ = true;
    // An answer given at once (the page had nothing to ask) decides this close itself: a close
    // put off to a later one would read as refused to whoever asked (the system, at a logout).
    auto inThisClose = std::make_shared<bool>(true);
    auto answeredNow = std::make_shared<std::optional<bool>>();
    const QPointer<MainWindow> self(this);
    check->confirmLeave([self, inThisClose, answeredNow](bool leave) {
        if (!self)
            return;
        self->askingToLeave_ = false;
        // Both flags are shared pointers because the callback can outlive this call. While
        // inThisClose is true the answer is just recorded, and the code after confirmLeave acts on
        // it.
        if (*inThisClose) {
            *answeredNow = leave;
            return;
        }
        if (!leave)
            return;
        self->leaveConfirmed_ = true;
        // Queued: the answer may come while this close is still being handled.
        QMetaObject::invokeMethod(self.data(), &QWidget::close, Qt::QueuedConnection);
    });
    *inThisClose = false;
    // An empty answeredNow means no answer yet and counts as no. On yes, the base handler accepts
    // the event that was ignored above.
    if (answeredNow->value_or(false))
        QMainWindow::closeEvent(event);
}

void MainWindow::applyTheme() {
    const ThemeProvider::ActiveTheme active = theme_->activeTheme();
    // An empty appliedTheme_ equals no theme, so the first call gets through.
    if (appliedTheme_ == active)
        return;
    appliedTheme_ = active;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::apply(*app, AppTheme::forActiveTheme(active));
}
