#pragma once

#include "models/RowSchema.h"

// One client stop of a route (table rotas_clientes).
struct RotaCliente {
    std::optional<qint64> id{};
    qint64 idRota = 0;
    qint64 idCliente = 0; // local client
    int ordem = 0;        // position in the route; the route form numbers stops from 1
    QDateTime dataCriacao{};

    static const RowSchema<RotaCliente> &schema();
    static RotaCliente fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
