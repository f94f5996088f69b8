#pragma once

#include <QFrame>

#include <functional>

class QPushButton;

// The visit's actions under the client card: skip, no order, start, edit or look at the order,
// and on the last client also finish the run. Every button stays enabled whatever the client's
// outcome.
class BotoesAcaoWidget : public QFrame {
    Q_OBJECT
public:
    // The client's order on the route: none, one the form edits, or one it only shows
    // (Pedido::somenteConsulta).
    enum class Pedido { nenhum, editavel, somenteConsulta };

    BotoesAcaoWidget(Pedido pedido, bool ultimoCliente, std::function<void()> onSemPedido,
                     std::function<void()> onIniciarPedido, std::function<void()> onPular,
                     std::function<void()> onEncerrar, QWidget *parent = nullptr);

    // "pularButton", "semPedidoButton", "pedidoButton", "encerrarButton" (only on the last client).
    QPushButton *botao(const char *nome) const;
};
