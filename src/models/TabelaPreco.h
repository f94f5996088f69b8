#pragma once

#include "models/RowSchema.h"

// A price table.
struct TabelaPreco {
    std::optional<qint64> id{};
    QString nome{};
    std::optional<QString> codigo{};
    std::optional<QString> tipo{}; // "-" lowers prices; anything else raises them
    std::optional<double> percentual{};
    int ordemExibicao = 0;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    // The price adjusted by the table's percentage, not rounded (the caller rounds). Prices of 0
    // or below, and tables without a percentage, leave the price as it is.
    double calcularPreco(double preco) const;

    static const RowSchema<TabelaPreco> &schema();
    static TabelaPreco fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
