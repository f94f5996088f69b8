/*
 * Turns rows of the usuarios table into Usuario structs and back. Both conversions go through one
 * schema that pairs each column name with a field, so reading and writing use the same names.
 */
#include "models/Usuario.h"

using namespace rowmodel;

// The static is built on the first call and then shared, so the returned reference stays valid
// after the call. A column renamed here changes for fromMap and toMap together.
const RowSchema<Usuario> &Usuario::schema() {
    static const RowSchema<Usuario> schema(QStringLiteral("usuarios"),
                                           {
                                               column("id", &Usuario::id),
                                               column("nome", &Usuario::nome),
                                               column("usuario", &Usuario::usuario),
                                               column("senha_hash", &Usuario::senhaHash),
                                               column("id_pessoa", &Usuario::idPessoa),
                                               column("id_usuario_hadrel", &Usuario::idUsuarioHadrel),
                                               column("horai", &Usuario::horai),
                                               column("horaf", &Usuario::horaf),
                                               column("data_criacao", &Usuario::dataCriacao),
                                               column("ativo", &Usuario::ativo),
                                           });
    return schema;
}

Usuario Usuario::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Usuario::toMap() const {
    return schema().toMap(*this);
}
