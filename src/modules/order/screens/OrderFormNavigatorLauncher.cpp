/*
 * Builds an OrderFormPage from the opening request, pushes it on the navigator and turns the
 * untyped value it closes with into a Resultado for the caller. The page works on the launcher's
 * references to the app state, database and clock, and its notice callback captures the launcher,
 * so all of these must outlive the page.
 */
#include "modules/order/screens/OrderFormNavigatorLauncher.h"

#include "app/Navigator.h"
#include "modules/order/screens/OrderFormPage.h"
#include "widgets/pedidos/PedidoAvisoClienteServidorDialog.h"

OrderFormNavigatorLauncher::OrderFormNavigatorLauncher(Navigator &navigator, AppStateProvider &appState,
                                                       DatabaseHelper &database, Clock &clock,
                                                       PedidoExportador *exportador)
    : navigator_(navigator)
    , appState_(appState)
    , database_(database)
    , clock_(clock)
    , exportador_(exportador) {}

void OrderFormNavigatorLauncher::abrir(Abertura abertura, std::function<void(Resultado)> concluido) {
    // The two empty callbacks make the form open the client list and the change history itself,
    // through the navigator.
    auto *page = new OrderFormPage({std::move(abertura.pedido), std::move(abertura.clienteInicial),
                                    abertura.idRota, std::move(abertura.onSaved)},
                                   {appState_,
                                    database_,
                                    clock_,
                                    &navigator_,
                                    {},
                                    {},
                                    [this](const Cliente &) {
                                        if (QWidget *topo = navigator_.currentPage())
                                            showPedidoAvisoClienteServidorDialog(topo);
                                    },
                                    exportador_});
    navigator_.push(page, [concluido = std::move(concluido)](const QVariant &resultado) {
        if (!concluido)
            return;
        // The type is checked first because a non-empty string such as "sem_pedido" also converts
        // to true and would read as a save.
        if (resultado.typeId() == QMetaType::Bool && resultado.toBool())
            concluido(Resultado::salvo);
        else if (resultado.toString() == QLatin1String("sem_pedido"))
            concluido(Resultado::semPedido);
        else
            concluido(Resultado::nenhum);
    });
}
