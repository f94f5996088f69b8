/*
 * Ties the fields of Responsavel to the columns of responsaveis and converts a row in both
 * directions. fromMap and toMap hold no column names of their own: both go through the one list in
 * schema(), so a column added or renamed there changes reading and writing together.
 */
#include "models/Responsavel.h"

using namespace rowmodel;

const RowSchema<Responsavel> &Responsavel::schema() {
    // Built at the first call, and every later call returns the same object. C++ makes that first
    // construction safe when threads race for it, and it does not depend on the order in which
    // other files' globals start.
    static const RowSchema<Responsavel> schema(QStringLiteral("responsaveis"),
                                               {
                                                   column("id", &Responsavel::id),
                                                   column("id_cliente", &Responsavel::idCliente),
                                                   column("nome", &Responsavel::nome),
                                                   column("estado_civil", &Responsavel::estadoCivil),
                                                   column("rg", &Responsavel::rg),
                                                   column("cpf", &Responsavel::cpf),
                                                   column("endereco", &Responsavel::endereco),
                                                   column("bairro", &Responsavel::bairro),
                                                   column("cidade", &Responsavel::cidade),
                                                   column("uf", &Responsavel::uf),
                                                   column("cep", &Responsavel::cep),
                                                   column("numero", &Responsavel::numero),
                                                   column("ibge", &Responsavel::ibge),
                                                   column("cod_pais", &Responsavel::codPais),
                                               });
    return schema;
}

Responsavel Responsavel::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Responsavel::toMap() const {
    return schema().toMap(*this);
}
