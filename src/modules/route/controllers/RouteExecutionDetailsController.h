#pragma once

#include "models/Cliente.h"
#include "models/Pedido.h"
#include "models/Rota.h"
#include "models/RotaExecucao.h"
#include "models/RotaExecucaoStatus.h"
#include "modules/route/models/StatusVisita.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

class DatabaseHelper;

// One past run of a route, read once when its screen opens: the route, its clients in visit
// order, the run's outcome rows and every order of the route (of any day). Writes nothing. The
// counters count rows, not clients: a skipped client's row counts as attended, and rows of
// clients deleted since still count, so "pending" may go below zero.
class RouteExecutionDetailsController : public QObject {
    Q_OBJECT
public:
    RouteExecutionDetailsController(RotaExecucao execucao, DatabaseHelper &database,
                                    QObject *parent = nullptr);

    void carregarDados();

    const RotaExecucao &execucao() const { return execucao_; }
    bool carregando() const { return carregando_; }
    const std::optional<Rota> &rota() const { return rota_; }
    const QList<Cliente> &clientes() const { return clientes_; }
    const QList<RotaExecucaoStatus> &statusExecucao() const { return statusExecucao_; }
    const QList<Pedido> &pedidos() const { return pedidos_; }

    QHash<qint64, StatusVisita> statusMap() const;
    QHash<qint64, QString> justificativasMap() const;
    // Each client's oldest order on the route (the orders come newest first).
    QHash<qint64, Pedido> pedidosMap() const;
    int atendidos() const { return int(statusExecucao_.size()); }
    int comPedido() const;
    int semPedido() const;
    int pendentes() const { return int(clientes_.size()) - atendidos(); }
    double valorTotalPedidos() const;
    // Attended over clients, 0 without clients (may pass 1).
    double progresso() const;

    // "R$ " and two decimals with a point, no grouping.
    static QString dinheiro(double valor);
    static QString dataHora(const QDateTime &quando);

signals:
    void changed();
    void erro(const QString &texto);

private:
    struct Lido;
    RotaExecucao execucao_;
    DatabaseHelper &database_;
    bool carregando_ = true;
    std::optional<Rota> rota_;
    QList<Cliente> clientes_;
    QList<RotaExecucaoStatus> statusExecucao_;
    QList<Pedido> pedidos_;
};
