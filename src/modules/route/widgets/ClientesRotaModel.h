#pragma once

#include <QAbstractListModel>
#include <QList>

class RouteFormController;

// The route form's client box as a list model: the clients in display order, with what a row
// shows (order badge, subtitle, arrows, switch). Rebuilt whenever the form changes.
class ClientesRotaModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SubtituloRole = Qt::UserRole + 1, // QStringList
        BadgeRole,                        // order number, or the name's initial
        NaRotaRole,
        PodeSubirRole,
        PodeDescerRole,
        TemIdRole,
        IdClienteRole,
    };

    explicit ClientesRotaModel(RouteFormController &controller, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void recarregar();

private:
    RouteFormController &controller_;
    QList<int> exibir_;
};
