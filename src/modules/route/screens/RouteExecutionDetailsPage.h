#pragma once

#include "models/Cliente.h"
#include "models/Pedido.h"
#include "models/RotaExecucao.h"
#include "modules/route/models/StatusVisita.h"

#include "modules/route/widgets/RoutePage.h"

#include <optional>

class DatabaseHelper;
class OrderFormLauncher;
class QTabWidget;
class RouteExecutionDetailsController;
class RouteDialog;

// One past run in three tabs: the run's data, counters and progress; the route's clients with
// their outcome; the route's orders, each of which opens in the order form. Reads once when it
// opens and writes nothing.
class RouteExecutionDetailsPage : public RoutePage {
    Q_OBJECT
public:
    RouteExecutionDetailsPage(RotaExecucao execucao, DatabaseHelper &db, OrderFormLauncher &pedidos,
                              QWidget *parent = nullptr);

    RouteExecutionDetailsController &controller() { return *controller_; }
    QTabWidget *abas() const { return abas_; }

    // The client's dialog (not shown).
    static RouteDialog *detalhesClienteDialog(const Cliente &cliente, std::optional<StatusVisita> status,
                                              const std::optional<QString> &justificativa,
                                              const std::optional<Pedido> &pedido, QWidget *parent);

signals:
    void sair();

private:
    void redesenhar();
    QWidget *buildDashboard();
    QWidget *buildClientes();
    QWidget *buildPedidos();
    QWidget *buildPedidoCard(const Pedido &pedido);
    void mostrarDetalhesCliente(const Cliente &cliente, std::optional<StatusVisita> status,
                                const std::optional<QString> &justificativa,
                                const std::optional<Pedido> &pedido);

    DatabaseHelper &db_;
    OrderFormLauncher &pedidos_;
    RouteExecutionDetailsController *controller_;
    QTabWidget *abas_ = nullptr;
};
