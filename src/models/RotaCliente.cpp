/*
 * Maps a stop of a route to its row in rotas_clientes and back, with both conversions going
 * through the column list in schema().
 */
#include "models/RotaCliente.h"

using namespace rowmodel;

const RowSchema<RotaCliente> &RotaCliente::schema() {
    // Lives until the program ends, so callers may keep the returned reference; no column here has
    // a Default.
    static const RowSchema<RotaCliente> schema(QStringLiteral("rotas_clientes"),
                                               {
                                                   column("id", &RotaCliente::id),
                                                   column("id_rota", &RotaCliente::idRota),
                                                   column("id_cliente", &RotaCliente::idCliente),
                                                   column("ordem", &RotaCliente::ordem),
                                                   column("data_criacao", &RotaCliente::dataCriacao),
                                               });
    return schema;
}

RotaCliente RotaCliente::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap RotaCliente::toMap() const {
    return schema().toMap(*this);
}
