// The home screen's menu: the four work areas, the screens they open and the count of orders to
// send on the orders card.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "app/Navigator.h"
#include "app/RouteListWiring.h"
#include "database/DatabaseHelper.h"
#include "modules/client/screens/ClientListPage.h"
#include "modules/order/screens/OrderListPage.h"
#include "modules/product/screens/ProductListPage.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/MenuCard.h"
#include "widgets/PaintedIcons.h"
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include <utility>

using namespace ThemeMetrics;
using namespace homepage;

namespace {

// The quiet tone for a count of zero; badgeColor keeps the orange for when something waits.
const QColor kBadgeCinza(0x5A, 0x65, 0x68);

} // namespace

// Each entry carries a factory that abrir calls with context_, so a screen is built only when its
// card is clicked. The order here is the order in the grid. The entry flagged true is the one
// buildMenu keeps as pedidosCard_; refreshMenu uses that pointer unchecked, so one entry must keep
// the flag.
QList<HomePage::MenuEntry> HomePage::menu() {
    return {
        {"clientes", &PaintedIcons::people, tr("Clientes"), QColor(0x00, 0x6B, 0x76), false,
         [](const HomeContext &c) -> QWidget * {
             // The page keeps the loja callback after this factory returns, so it captures the
             // address of the application state itself and not the parameter c.
             AppStateProvider *appState = &c.appState;
             return new ClientListPage({.database = &c.database,
                                        .loja = [appState] { return appState->loja(); },
                                        .navigator = &c.navigator,
                                        .observador = nullptr,
                                        .senha = nullptr,
                                        .formulario = {}});
         }},
        {"produtos", &PaintedIcons::inventory, tr("Produtos"), QColor(0x2E, 0x7D, 0x32), false,
         [](const HomeContext &c) { return new ProductListPage(c.database, c.appState); }},
        {"rotas", &PaintedIcons::route, tr("Rotas"), QColor(0xFB, 0x8C, 0x00), false, &newRouteListPage},
        {"pedidos", &PaintedIcons::cart, tr("Pedidos"), QColor(0x00, 0x8A, 0x96), true,
         [](const HomeContext &c) -> QWidget * {
             return new OrderListPage(
                 {c.appState, c.database, c.clock, c.formularioPedido, c.exportadorPedidos, {}});
         }},
    };
}

QColor HomePage::badgeColor(int pedidosAEnviar) {
    return pedidosAEnviar == 0 ? kBadgeCinza : kAvisoLaranja;
}

// Must run before refreshMenu, which uses both menu_ and the orders card found in this loop.
QWidget *HomePage::buildMenu() {
    menu_ = new QWidget(this);
    menu_->setObjectName(QStringLiteral("menuGrid"));
    auto *grid = new QGridLayout(menu_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kSpaceL);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int i = 0;
    for (const MenuEntry &entry : menu()) {
        auto *card = new MenuCard(entry.icon, entry.title, entry.accent, menu_);
        card->setObjectName(QStringLiteral("menu_") + QLatin1String(entry.id));
        // The entry is captured by value: the list menu() returns is gone once the loop ends, long
        // before a click.
        connect(card, &MenuCard::clicked, this, [this, entry] { abrir(entry); });
        if (entry.pedidos)
            pedidosCard_ = card;
        // Two columns, filled row by row: the fourth card, i = 3, lands in row 1, column 1.
        grid->addWidget(card, i / 2, i % 2);
        ++i;
    }
    return menu_;
}

// The menu and the no-access notice exclude each other: the menu needs a seller (or staff) and a
// chosen store. The badge is updated even while the menu is hidden, so it is right when the menu
// appears.
void HomePage::refreshMenu() {
    const AppStateProvider &app = context_.appState;
    const bool temVendedor = app.vendedor() || app.isStaff();
    const bool mostraMenu = temVendedor && lojaSelecionada_.has_value();
    menu_->setVisible(mostraMenu);
    semAcesso_->setVisible(!mostraMenu);
    // A cancellation still waiting is work to send too, and the seller must tell it apart: the
    // ERP still holds that order live.
    const int aEnviar = pedidosAEnviar_ + cancelamentosPendentes_;
    // With 3 orders and 1 cancellation the badge reads "4 a enviar (1 cancelamento)": the total
    // includes the part in brackets.
    QString badge = tr("%1 a enviar").arg(aEnviar);
    if (cancelamentosPendentes_ > 0)
        badge += cancelamentosPendentes_ == 1 ? tr(" (1 cancelamento)")
                                              : tr(" (%1 cancelamentos)").arg(cancelamentosPendentes_);
    pedidosCard_->setBadge(badge, badgeColor(aEnviar));
    const QColor cinza = AppTheme::current().colors.textSecondary;
    // When both the seller and the store are missing, the seller is asked for first.
    semAcessoIcon_->setPixmap(
        iconPixmap(temVendedor ? &PaintedIcons::store : &PaintedIcons::personOff, cinza, 48));
    semAcessoText_->setText(temVendedor ? tr("Selecione uma loja para acessar as funcionalidades")
                                        : tr("Vendedor não encontrado. Sincronize os dados primeiro."));
}

// A click that arrives when another page is already in front is dropped before the factory runs,
// so a double click cannot stack two screens.
void HomePage::abrir(const MenuEntry &entry) {
    if (!ativa() || context_.navigator.currentPage() != this)
        return;
    QWidget *page = entry.page(context_);
    // The page is known here only as a QWidget, so the signal is looked up by name at run time; a
    // screen that does not declare it is left unconnected.
    if (page->metaObject()->indexOfSignal("backRequested()") >= 0)
        connect(page, SIGNAL(backRequested()), this, SLOT(fecharPaginaAberta()));
    Navigator::ResultCallback aoFechar;
    if (entry.pedidos) {
        // The callback is held by the navigator and may outlive this page; the QPointer turns null
        // then, where a plain this would dangle.
        QPointer<HomePage> self(this);
        aoFechar = [self](const QVariant &) {
            if (self)
                self->carregarPedidosAEnviar();
        };
    }
    context_.navigator.push(page, std::move(aoFechar));
}

void HomePage::fecharPaginaAberta() {
    // Only the screen this page opened, and only while it is in front.
    if (context_.navigator.currentPage() == sender())
        context_.navigator.pop();
}

// Both counts go into locals first and reach the fields together, so a failed second query cannot
// leave a new order count beside an old cancellation count. With no store, or one without an id,
// both become zero.
void HomePage::carregarPedidosAEnviar() {
    if (!ativa())
        return;
    const AppStateProvider &app = context_.appState;
    const std::optional<Loja> loja = app.loja() ? app.loja() : lojaSelecionada_;
    int pedidos = 0;
    int cancelamentos = 0;
    if (loja && loja->id) {
        // Stays empty for staff, whose count covers the store and not one seller.
        std::optional<qint64> vendedor;
        if (!app.isStaff() && app.vendedor() && app.vendedor()->id)
            vendedor = app.vendedor()->id;
        try {
            pedidos = context_.database.countPedidosAEnviar(*loja->id, vendedor);
            cancelamentos = context_.database.countCancelamentosPendentes(*loja->id, vendedor);
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [HOME] Pedidos a enviar não contados; fica a contagem anterior:"
                                 << texto(e);
            carregarRecusas(); // a read of its own, which a run's message waits for
            return;
        }
    }
    pedidosAEnviar_ = pedidos;
    cancelamentosPendentes_ = cancelamentos;
    refreshMenu();
    // What still waits for the seller changes with the same events: a store chosen, the order
    // list closed, a run ended.
    carregarRecusas();
}
