/*
 * Converts client e-mails between emails_cliente rows and structs, and makes altered copies of
 * them.
 */
#include "models/EmailCliente.h"

#include "models/CopyWith.h"

using namespace rowmodel;

EmailCliente EmailCliente::copyWith(const Changes &c) const {
    // Starting from a full copy carries over the members that Changes lacks: dataCriacao,
    // erroEnvio and erroTipo. Marking a copy as sincronizado therefore leaves an old error text in
    // place unless the caller clears it on the result.
    EmailCliente copy = *this;
    replaceIfGiven(copy.id, c.id);
    replaceIfGiven(copy.idCliente, c.idCliente);
    replaceIfGiven(copy.idEmail, c.idEmail);
    replaceIfGiven(copy.codEmail, c.codEmail);
    replaceIfGiven(copy.email, c.email);
    // The test is whether a value was given, not whether it is true, so passing false does turn
    // the flag off.
    replaceIfGiven(copy.padrao, c.padrao);
    replaceIfGiven(copy.sincronizado, c.sincronizado);
    replaceIfGiven(copy.ultimaSincronizacao, c.ultimaSincronizacao);
    return copy;
}

const RowSchema<EmailCliente> &EmailCliente::schema() {
    static const RowSchema<EmailCliente> schema(
        QStringLiteral("emails_cliente"),
        {
            column("id", &EmailCliente::id),
            column("id_cliente", &EmailCliente::idCliente),
            column("id_email", &EmailCliente::idEmail),
            column("cod_email", &EmailCliente::codEmail),
            column("email", &EmailCliente::email),
            column("padrao", &EmailCliente::padrao, Default{false}),
            column("data_criacao", &EmailCliente::dataCriacao),
            column("ultima_sincronizacao", &EmailCliente::ultimaSincronizacao),
            column("sincronizado", &EmailCliente::sincronizado, Default{false}),
            column("erro_envio", &EmailCliente::erroEnvio),
            column("erro_tipo", &EmailCliente::erroTipo, Lenient{}),
        });
    return schema;
}

EmailCliente EmailCliente::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap EmailCliente::toMap() const {
    return schema().toMap(*this);
}
