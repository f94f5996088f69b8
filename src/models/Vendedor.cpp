/*
 * Turns rows of the vendedores table into Vendedor structs and back, with both directions going
 * through the one schema defined here.
 */
#include "models/Vendedor.h"

using namespace rowmodel;

// Built on the first call and shared afterwards. A column missing from this list is neither read
// by fromMap nor written by toMap.
const RowSchema<Vendedor> &Vendedor::schema() {
    static const RowSchema<Vendedor> schema(
        QStringLiteral("vendedores"), {
                                          column("id", &Vendedor::id),
                                          column("id_pessoa", &Vendedor::idPessoa),
                                          column("nome", &Vendedor::nome),
                                          column("codigo", &Vendedor::codigo),
                                          column("data_criacao", &Vendedor::dataCriacao),
                                          column("ultima_sincronizacao", &Vendedor::ultimaSincronizacao),
                                      });
    return schema;
}

Vendedor Vendedor::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Vendedor::toMap() const {
    return schema().toMap(*this);
}
