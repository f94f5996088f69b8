/*
 * Opens an order form as an unnamed page and turns the way it closes into one of three results.
 * The form's save callback and the navigator's close callback share a flag, since the value handed
 * to pop() alone does not tell whether a save took place.
 */
#include "app/NavigatorOrderFormLauncher.h"

#include "app/Navigator.h"
#include "modules/order/screens/OrderFormPage.h"

#include <memory>

// Holds references only, so these objects must outlive the launcher.
NavigatorOrderFormLauncher::NavigatorOrderFormLauncher(Navigator &navigator, AppStateProvider &appState,
                                                       DatabaseHelper &database, Clock &clock)
    : navigator_(navigator)
    , appState_(appState)
    , database_(database)
    , clock_(clock) {}

void NavigatorOrderFormLauncher::abrir(Abertura abertura, std::function<void(Resultado)> concluido) {
    // A form opened without a route closes with no result even after a save, so the save itself
    // is what marks it saved.
    auto salvou = std::make_shared<bool>(false);
    OrderFormController::Argumentos argumentos;
    argumentos.pedido = std::move(abertura.pedido);
    argumentos.clienteInicial = std::move(abertura.clienteInicial);
    argumentos.idRota = abertura.idRota;
    argumentos.onSaved = [salvou, onSaved = std::move(abertura.onSaved)](const Pedido &pedido) {
        *salvou = true;
        if (onSaved)
            onSaved(pedido);
    };
    auto *pagina = new OrderFormPage(std::move(argumentos), {appState_, database_, clock_, &navigator_});
    navigator_.push(pagina, [salvou, concluido = std::move(concluido)](const QVariant &resultado) {
        if (!concluido)
            return;
        // This text wins even after a save. An empty result gives salvo if the flag is set and
        // nenhum if not. The type check matters because QVariant also converts most non-empty
        // strings to true.
        if (resultado.toString() == QLatin1String("sem_pedido"))
            concluido(Resultado::semPedido);
        else if (*salvou || (resultado.typeId() == QMetaType::Bool && resultado.toBool()))
            concluido(Resultado::salvo);
        else
            concluido(Resultado::nenhum);
    });
}
