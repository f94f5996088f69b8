/*
 * Converts client photos between clientes_fotos rows and structs, accepting the image in more than
 * one form. fromMap first passes the foto value through fotoFromValue and puts the result back
 * into a copy of the row, then lets the schema read that copy. toMap needs no such step, because
 * the struct already holds bytes.
 */
#include "models/ClienteFoto.h"

using namespace rowmodel;

// A list element beyond a byte keeps its low eight bits.
std::optional<QByteArray> ClienteFoto::fotoFromValue(const QVariant &value) {
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    // A typed list of int is a different QVariant type from the general QVariantList handled
    // below, so each needs its own branch.
    if (value.typeId() == qMetaTypeId<QList<int>>()) {
        QByteArray bytes;
        // The mask wraps values outside 0 to 255: 256 becomes 0 and -1 becomes 255. An empty list
        // gives an image of zero bytes, not none.
        for (int b : value.value<QList<int>>())
            bytes.append(char(b & 0xff));
        return bytes;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QByteArray bytes;
        for (const QVariant &element : value.toList()) {
            const std::optional<qint64> b = ValueTraits<qint64>::read(element, {});
            // One element without an integer discards the whole image, since skipping it would
            // shift every byte after it.
            if (!b)
                return std::nullopt;
            bytes.append(char(*b & 0xff));
        }
        return bytes;
    }
    return std::nullopt;
}

const RowSchema<ClienteFoto> &ClienteFoto::schema() {
    static const RowSchema<ClienteFoto> schema(
        QStringLiteral("clientes_fotos"),
        {
            column("id", &ClienteFoto::id),
            column("id_cliente", &ClienteFoto::idCliente),
            column("cod_filial", &ClienteFoto::codFilial),
            column("cod_foto", &ClienteFoto::codFoto),
            column("descricao", &ClienteFoto::descricao),
            column("foto", &ClienteFoto::foto),
            column("padrao", &ClienteFoto::padrao, Default{false}),
            column("data_criacao", &ClienteFoto::dataCriacao),
            column("ultima_sincronizacao", &ClienteFoto::ultimaSincronizacao),
            column("sincronizado", &ClienteFoto::sincronizado, Default{false}),
        });
    return schema;
}

ClienteFoto ClienteFoto::fromMap(const QVariantMap &row) {
    // The image is converted first, so that the strict reading below only sees bytes or NULL.
    QVariantMap normalised = row;
    // A row without the foto key gives an invalid QVariant here, which counts as null, so it ends
    // up the same as a row with a NULL image.
    const std::optional<QByteArray> foto = fotoFromValue(row.value(QStringLiteral("foto")));
    normalised.insert(QStringLiteral("foto"), foto ? QVariant(*foto) : QVariant());
    return schema().fromMap(normalised);
}

QVariantMap ClienteFoto::toMap() const {
    return schema().toMap(*this);
}
