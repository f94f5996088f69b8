#pragma once

#include "models/RowSchema.h"

// One line of an order. Unlike the order's own amounts, an item's optional amounts stay none
// when NULL: none means "not given", which the pricing rules tell apart from 0.
struct PedidoItem {
    std::optional<qint64> id{};
    qint64 idPedido = 0;
    qint64 idProduto = 0; // the local product id
    double quantidade = 0;
    double precoUnitario = 0;
    std::optional<double> precoNegociado{};
    std::optional<double> descontoPercentual{};
    std::optional<double> descontoValor{};
    std::optional<double> acrescimoPercentual{};
    std::optional<double> acrescimoValor{};
    std::optional<double> valorFrete{};
    std::optional<double> valorSeguro{};
    std::optional<double> valorOutrasDespesas{};
    double valorTotal = 0;
    std::optional<QString> observacoes{};

    static const RowSchema<PedidoItem> &schema();
    static PedidoItem fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
