/*
 * Describes the clientes_lojas columns and writes a client's store link out as a row map.
 */
#include "models/ClienteLoja.h"

using namespace rowmodel;

const RowSchema<ClienteLoja> &ClienteLoja::schema() {
    // ativo and pendente_sync map to int members, not bool, so they travel as the numbers 1 and 0.
    // No column has a Default, which elsewhere serves the reading of NULL; this model has no
    // fromMap.
    static const RowSchema<ClienteLoja> schema(QStringLiteral("clientes_lojas"),
                                               {
                                                   column("id", &ClienteLoja::id),
                                                   column("id_cliente", &ClienteLoja::idCliente),
                                                   column("id_loja", &ClienteLoja::idLoja),
                                                   column("data_vinculacao", &ClienteLoja::dataVinculacao),
                                                   column("ativo", &ClienteLoja::ativo),
                                                   column("pendente_sync", &ClienteLoja::pendenteSync),
                                                   column("edited_at", &ClienteLoja::editedAt),
                                                   column("updated_at_remoto", &ClienteLoja::updatedAtRemoto),
                                               });
    return schema;
}

// Copies the members as they stand: an unlinked pair is written with ativo 0 only if the caller
// has set it.
QVariantMap ClienteLoja::toMap() const {
    return schema().toMap(*this);
}
