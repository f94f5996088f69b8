#pragma once

#include "models/RowSchema.h"

// A payment condition (the terms of an order). Its instalments are CondicaoPagamentoDetalhe
// rows, read separately.
struct CondicaoPagamento {
    std::optional<qint64> id{};
    std::optional<qint64> idCondicao{}; // ERP id
    std::optional<QString> codigo{};
    std::optional<qint64> codFilial{}; // none = every branch
    std::optional<QString> tenantCnpj{};
    QString descricao{};
    int parcelas = 1;
    int ordemExibicao = 0;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    static const RowSchema<CondicaoPagamento> &schema();
    static CondicaoPagamento fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
