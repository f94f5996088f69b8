#pragma once

#include "models/RowSchema.h"

// A store: one branch of the tenant company.
struct Loja {
    std::optional<qint64> id{};
    QString nome{};
    std::optional<QString> codigo{};     // ERP branch code; SyncPedidosUtils reads it as the branch code
    std::optional<QString> cnpj{};       // the store's own CNPJ, possibly formatted
    std::optional<QString> tenantCnpj{}; // digits of the CNPJ of the company the store belongs to
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};

    static const RowSchema<Loja> &schema();
    static Loja fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
