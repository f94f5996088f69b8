/*
 * Maps an address type to its row and decides whether it is the default one from its description.
 * The description is first reduced to plain capitals and digits, and only that reduced form is
 * compared.
 */
#include "models/TipoEndereco.h"

using namespace rowmodel;

const RowSchema<TipoEndereco> &TipoEndereco::schema() {
    // No column carries a tag, so NULL is accepted only for id and situacao, the optional members;
    // elsewhere it makes fromMap throw.
    static const RowSchema<TipoEndereco> schema(QStringLiteral("tipos_endereco"),
                                                {
                                                    column("id", &TipoEndereco::id),
                                                    column("id_tipo_end", &TipoEndereco::idTipoEnd),
                                                    column("cod_filial", &TipoEndereco::codFilial),
                                                    column("cod_tipo_end", &TipoEndereco::codTipoEnd),
                                                    column("desc_endereco", &TipoEndereco::descEndereco),
                                                    column("situacao", &TipoEndereco::situacao),
                                                });
    return schema;
}

QString TipoEndereco::normalizarDescricao(const QString &texto) {
    QString result;
    // Upper case comes first because the ranges below hold capitals only: "ã" must become "Ã" to
    // match. UCS-4 gives one code per character, so one outside the 16-bit range is dropped whole.
    for (const char32_t c : texto.toUpper().toUcs4()) {
        // A letter stored as a base letter plus a combining accent also works: the base passes
        // here and the accent matches no branch.
        if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z'))
            result += QChar(c);
        else if (c >= U'\u00C0' && c <= U'\u00C4') // À Á Â Ã Ä
            result += QLatin1Char('A');
        else if (c == U'\u00C7') // Ç
            result += QLatin1Char('C');
        else if (c >= U'\u00C8' && c <= U'\u00CB') // È É Ê Ë
            result += QLatin1Char('E');
        else if (c >= U'\u00CC' && c <= U'\u00CF') // Ì Í Î Ï
            result += QLatin1Char('I');
        else if (c >= U'\u00D2' && c <= U'\u00D6') // Ò Ó Ô Õ Ö
            result += QLatin1Char('O');
        else if (c >= U'\u00D9' && c <= U'\u00DC') // Ù Ú Û Ü
            result += QLatin1Char('U');
    }
    return result;
}

bool TipoEndereco::isPadrao() const {
    // The whole reduced text must match: "Padrão 2" gives "PADRAO2" and is not the default, nor is
    // an empty description.
    const QString normalizada = normalizarDescricao(descEndereco);
    return normalizada == QLatin1String("PADRAO") || normalizada == QLatin1String("PRINCIPAL");
}

TipoEndereco TipoEndereco::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap TipoEndereco::toMap() const {
    return schema().toMap(*this);
}
