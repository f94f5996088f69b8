/*
 * Converts the config_postgres row to and from its struct, and derives the digits-only form of the
 * tenant number on request, leaving the stored text untouched.
 */
#include "models/ConfigPostgres.h"

#include "utils/SomenteDigitos.h"

using namespace rowmodel;

const RowSchema<ConfigPostgres> &ConfigPostgres::schema() {
    static const RowSchema<ConfigPostgres> schema(
        QStringLiteral("config_postgres"),
        {
            column("id", &ConfigPostgres::id),
            column("host", &ConfigPostgres::host),
            column("port", &ConfigPostgres::port),
            column("cnpj", &ConfigPostgres::cnpj),
            column("data_criacao", &ConfigPostgres::dataCriacao),
            column("ultima_atualizacao", &ConfigPostgres::ultimaAtualizacao),
        });
    return schema;
}

std::optional<QString> ConfigPostgres::cnpjNormalizado() const {
    if (!cnpj)
        return std::nullopt;
    // This resolves to the static member below, which forwards to the global function:
    // "12.345/0001" gives "123450001".
    return somenteDigitos(*cnpj);
}

QString ConfigPostgres::somenteDigitos(const QString &texto) {
    // The leading :: is required: without it the name would find this member again and recurse
    // without end.
    return ::somenteDigitos(texto);
}

ConfigPostgres ConfigPostgres::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap ConfigPostgres::toMap() const {
    return schema().toMap(*this);
}
