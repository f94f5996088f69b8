#pragma once

#include "models/RowSchema.h"

// A salesperson. The table's tenant_cnpj is not part of the model: an insert leaves it NULL
// and an update leaves it as it was.
struct Vendedor {
    std::optional<qint64> id{};
    std::optional<qint64> idPessoa{}; // ERP person id
    QString nome{};
    std::optional<QString> codigo{}; // ERP seller code
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};

    static const RowSchema<Vendedor> &schema();
    static Vendedor fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
