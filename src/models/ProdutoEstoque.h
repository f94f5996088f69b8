#pragma once

#include "models/RowSchema.h"

// One product's stock balance in one branch; the pair is unique.
struct ProdutoEstoque {
    std::optional<qint64> id{};
    qint64 idProduto = 0;
    qint64 codFilial = 0; // the branch code of a store (SyncPedidosUtils::codFilialFromLojaCodigo)
    double saldoAtual = 0;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    static const RowSchema<ProdutoEstoque> &schema();
    static ProdutoEstoque fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
