#pragma once

#include "models/RowSchema.h"

// A payment form. Order entry builds unsaved forms with only id, idForma, descricao and
// dataCriacao; the other members then keep their defaults.
struct FormaPagamento {
    std::optional<qint64> id{};
    std::optional<qint64> idForma{}; // ERP id
    std::optional<QString> codigo{};
    std::optional<qint64> codFilial{}; // none = every branch
    std::optional<QString> tenantCnpj{};
    QString descricao{};
    int ordemExibicao = 0;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    static const RowSchema<FormaPagamento> &schema();
    static FormaPagamento fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
