#pragma once

#include "models/RowSchema.h"

// The ERP API address and the tenant company: the one row of config_postgres.
struct ConfigPostgres {
    std::optional<qint64> id{};
    QString host{};
    int port = 0;
    std::optional<QString> cnpj{}; // as stored, possibly formatted
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaAtualizacao{};

    // The digits of cnpj (none when cnpj is none; a text without digits gives an empty text).
    std::optional<QString> cnpjNormalizado() const;
    // The ASCII digits of a text, in order.
    static QString somenteDigitos(const QString &texto);

    static const RowSchema<ConfigPostgres> &schema();
    static ConfigPostgres fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
