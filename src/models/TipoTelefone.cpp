/*
 * Maps a phone type to and from its row; both directions use the schema built on the first call
 * and shared afterwards.
 */
#include "models/TipoTelefone.h"

using namespace rowmodel;

const RowSchema<TipoTelefone> &TipoTelefone::schema() {
    static const RowSchema<TipoTelefone> schema(QStringLiteral("tipos_telefone"),
                                                {
                                                    column("id", &TipoTelefone::id),
                                                    column("id_tipo_telefone", &TipoTelefone::idTipoTelefone),
                                                    column("cod_filial", &TipoTelefone::codFilial),
                                                    column("cod_tip_tel", &TipoTelefone::codTipTel),
                                                    column("nom_tip_tel", &TipoTelefone::nomTipTel),
                                                    column("sgl_tip_tel", &TipoTelefone::sglTipTel),
                                                    column("situacao", &TipoTelefone::situacao),
                                                });
    return schema;
}

// Stops with RowConversionError at the first column that does not fit; as no column has a tag, a
// missing key is accepted only where the member is optional.
TipoTelefone TipoTelefone::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

// The map is sorted by column name, not in table order, so values must be bound by name.
QVariantMap TipoTelefone::toMap() const {
    return schema().toMap(*this);
}
