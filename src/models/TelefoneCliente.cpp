/*
 * Converts a client's phone to and from its row through one shared schema, and makes edited copies
 * of it. An edit starts from an existing phone, so whatever the change set cannot name travels
 * along unchanged.
 */
#include "models/TelefoneCliente.h"

#include "models/CopyWith.h"

using namespace rowmodel;

TelefoneCliente TelefoneCliente::copyWith(const Changes &c) const {
    // Starting from the whole object keeps the members Changes lacks, erroEnvio and erroTipo among
    // them. Since none in Changes means "keep", an optional member cannot be emptied this way.
    TelefoneCliente copy = *this;
    replaceIfGiven(copy.id, c.id);
    replaceIfGiven(copy.idCliente, c.idCliente);
    replaceIfGiven(copy.idTipoTelefone, c.idTipoTelefone);
    replaceIfGiven(copy.descTipoTelefone, c.descTipoTelefone);
    replaceIfGiven(copy.telefone, c.telefone);
    replaceIfGiven(copy.padrao, c.padrao);
    replaceIfGiven(copy.observacao, c.observacao);
    replaceIfGiven(copy.sincronizado, c.sincronizado);
    replaceIfGiven(copy.ultimaSincronizacao, c.ultimaSincronizacao);
    return copy;
}

const RowSchema<TelefoneCliente> &TelefoneCliente::schema() {
    // Default{false} covers only NULL: a text in padrao still fails the row. Lenient lets an
    // erro_tipo that is not text read as none, while an unknown text reads as recusa through its
    // ValueTraits.
    static const RowSchema<TelefoneCliente> schema(
        QStringLiteral("telefones_cliente"),
        {
            column("id", &TelefoneCliente::id),
            column("id_cliente", &TelefoneCliente::idCliente),
            column("id_telefone", &TelefoneCliente::idTelefone),
            column("cod_telefone", &TelefoneCliente::codTelefone),
            column("id_tipo_telefone", &TelefoneCliente::idTipoTelefone),
            column("desc_tipo_telefone", &TelefoneCliente::descTipoTelefone),
            column("telefone", &TelefoneCliente::telefone),
            column("padrao", &TelefoneCliente::padrao, Default{false}),
            column("observacao", &TelefoneCliente::observacao),
            column("data_criacao", &TelefoneCliente::dataCriacao),
            column("ultima_sincronizacao", &TelefoneCliente::ultimaSincronizacao),
            column("sincronizado", &TelefoneCliente::sincronizado, Default{false}),
            column("erro_envio", &TelefoneCliente::erroEnvio),
            column("erro_tipo", &TelefoneCliente::erroTipo, Lenient{}),
        });
    return schema;
}

TelefoneCliente TelefoneCliente::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap TelefoneCliente::toMap() const {
    return schema().toMap(*this);
}
