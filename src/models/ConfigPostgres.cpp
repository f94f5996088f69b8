#include "models/ConfigPostgres.h"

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
    return somenteDigitos(*cnpj);
}

QString ConfigPostgres::somenteDigitos(const QString &texto) {
    QString digits;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

ConfigPostgres ConfigPostgres::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap ConfigPostgres::toMap() const {
    return schema().toMap(*this);
}
