#pragma once

#include "models/Cliente.h"
#include "models/Pedido.h"

#include <functional>
#include <optional>

// How screens outside the order module open the order form and hear how it was left. The
// application opens the real form; tests answer from a script.
class OrderFormLauncher {
public:
    struct Abertura {
        std::optional<Pedido> pedido;          // the stored order to edit; none for a new one
        std::optional<Cliente> clienteInicial; // the client the form starts on
        std::optional<qint64> idRota;          // the route whose visit opened the form
        // Runs each time the form saves an order, before it closes.
        std::function<void(const Pedido &)> onSaved;
    };

    // How the form was left: saved, closed with "no order" for the visit, or left without saving.
    enum class Resultado { nenhum, salvo, semPedido };

    virtual ~OrderFormLauncher() = default;

    // Opens the form; `concluido` gets the result once the form is closed (possibly before
    // this call returns).
    virtual void abrir(Abertura abertura, std::function<void(Resultado)> concluido) = 0;
};
