/*
 * Maps a store to and from its lojas row through one shared column list, and reads the store's
 * text code as a number. The row keeps the code as text; codigoNumerico is a separate step on that
 * text and changes nothing in the store.
 */
#include "models/Loja.h"

using namespace rowmodel;

const RowSchema<Loja> &Loja::schema() {
    static const RowSchema<Loja> schema(QStringLiteral("lojas"),
                                        {
                                            column("id", &Loja::id),
                                            column("nome", &Loja::nome),
                                            column("codigo", &Loja::codigo),
                                            column("cnpj", &Loja::cnpj),
                                            column("tenant_cnpj", &Loja::tenantCnpj),
                                            column("data_criacao", &Loja::dataCriacao),
                                            column("ultima_sincronizacao", &Loja::ultimaSincronizacao),
                                        });
    return schema;
}

std::optional<qint64> Loja::codigoNumerico(const std::optional<QString> &codigo) {
    if (!codigo)
        return std::nullopt;
    const QString texto = codigo->trimmed();
    if (texto.isEmpty())
        return std::nullopt;
    // toLongLong alone would take a sign, so "+7" would pass as 7. Comparing with '0' and '9' also
    // turns away digits of other scripts.
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 valor = texto.toLongLong(&ok, 10);
    // Digits alone can still overflow: "9223372036854775808" is one above the largest qint64, so
    // ok is false and the result is none.
    return ok ? std::optional<qint64>(valor) : std::nullopt;
}

Loja Loja::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Loja::toMap() const {
    return schema().toMap(*this);
}
