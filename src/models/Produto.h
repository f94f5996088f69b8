#pragma once

#include "models/RowSchema.h"

// A product of the catalogue, as the master-data download keeps it.
struct Produto {
    // Read leniently: a real is truncated, any other kind reads as none.
    std::optional<qint64> id{};
    QString descricao{};
    std::optional<QString> codigo{}; // ERP code; unique among non-blank trimmed codes
    std::optional<QString> codigoBarras{};
    std::optional<QString> unidade{};
    std::optional<double> preco{};      // base price
    std::optional<double> fracaoQtde{}; // units in a box of the product
    // ERP id; unique when present. A real is truncated, any other kind fails the read.
    std::optional<qint64> idProdutoHadrel{};
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    static const RowSchema<Produto> &schema();
    static Produto fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
