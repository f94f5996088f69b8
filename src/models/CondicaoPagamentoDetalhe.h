#pragma once

#include "models/RowSchema.h"

// One instalment of a payment condition.
struct CondicaoPagamentoDetalhe {
    std::optional<qint64> id{};
    qint64 idCondicao = 0; // local id of the condition row, not the ERP id
    std::optional<qint64> codFilial{};
    int parcela = 0; // instalment number
    int dias = 0;    // days until due
    double juros = 0.0;
    double desconto = 0.0;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    static const RowSchema<CondicaoPagamentoDetalhe> &schema();
    static CondicaoPagamentoDetalhe fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
