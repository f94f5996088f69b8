#pragma once

#include "models/RowSchema.h"

// One product's price in one price table; the pair is unique.
struct ProdutoTabelaPreco {
    std::optional<qint64> id{};
    qint64 idProduto = 0;
    qint64 idTabelaPreco = 0;
    double preco = 0;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    static const RowSchema<ProdutoTabelaPreco> &schema();
    static ProdutoTabelaPreco fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
