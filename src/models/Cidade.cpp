/*
 * Maps a city between a cidades row and its struct through one list of column and member pairs,
 * which fromMap and toMap share, so reading and writing cannot disagree on a column name.
 */
#include "models/Cidade.h"

using namespace rowmodel;

const RowSchema<Cidade> &Cidade::schema() {
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. C++ runs this initialisation once even when several threads arrive together.
    static const RowSchema<Cidade> schema(QStringLiteral("cidades"),
                                          {
                                              column("id", &Cidade::id),
                                              column("id_cidade", &Cidade::idCidade),
                                              column("id_uf", &Cidade::idUf),
                                              column("cod_filial", &Cidade::codFilial),
                                              column("id_pais", &Cidade::idPais),
                                              column("cod_cidade", &Cidade::codCidade),
                                              column("desc_cidade", &Cidade::descCidade),
                                              column("ibge", &Cidade::ibge),
                                              column("situacao", &Cidade::situacao),
                                          });
    return schema;
}

Cidade Cidade::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Cidade::toMap() const {
    return schema().toMap(*this);
}
