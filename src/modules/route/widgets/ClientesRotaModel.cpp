/*
 * Presents the form controller's clients as a flat list of rows. The model stores only positions
 * in the controller's client list, taken at the last recarregar(); everything else is read from
 * the controller on each data() call. The controller must therefore outlive the model.
 */
#include "modules/route/widgets/ClientesRotaModel.h"

#include "modules/route/controllers/RouteFormController.h"
#include "widgets/PlainToolTip.h"

ClientesRotaModel::ClientesRotaModel(RouteFormController &controller, QObject *parent)
    : QAbstractListModel(parent)
    , controller_(controller) {
    recarregar();
}

void ClientesRotaModel::recarregar() {
    beginResetModel();
    // Stays between the two reset calls, so that views drop their old indexes. While the
    // controller is loading, the list is empty.
    exibir_ = controller_.carregando() ? QList<int>() : controller_.clientesParaExibir();
    endResetModel();
}

int ClientesRotaModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(exibir_.size());
}

QVariant ClientesRotaModel::data(const QModelIndex &index, int role) const {
    // Rows the model has, of clients the controller still holds (its list may change before the
    // model is rebuilt).
    if (!index.isValid() || index.row() >= exibir_.size() ||
        exibir_.at(index.row()) >= controller_.clientes().size())
        return {};
    const Cliente &cliente = controller_.clientes().at(exibir_.at(index.row()));
    // A client without an id has no order, so it counts as off the route and gets no arrows.
    const std::optional<int> ordem = cliente.id ? controller_.ordemNaRota(*cliente.id) : std::nullopt;
    switch (role) {
    case Qt::DisplayRole:
        return cliente.razaoSocial;
    case Qt::ToolTipRole:
        return plainToolTip(cliente.razaoSocial);
    case SubtituloRole:
        return RouteFormController::subtitleCliente(cliente);
    case BadgeRole:
        if (ordem)
            return QString::number(*ordem);
        return cliente.razaoSocial.isEmpty() ? QStringLiteral("?") : cliente.razaoSocial.left(1).toUpper();
    case NaRotaRole:
        return ordem.has_value();
    case PodeSubirRole:
        // Orders count from 1. In a route of three, client 1 can only go down, client 2 both ways
        // and client 3 only up.
        return ordem && *ordem > 1;
    case PodeDescerRole:
        return ordem && *ordem < controller_.clientesNaRota().size();
    case TemIdRole:
        return cliente.id.has_value();
    case IdClienteRole:
        return cliente.id ? QVariant(*cliente.id) : QVariant();
    default:
        return {};
    }
}
