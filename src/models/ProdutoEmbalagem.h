#pragma once

#include "models/RowSchema.h"

// A packaging in which a product is also sold (a box of 12, a bundle of 6 bottles).
struct ProdutoEmbalagem {
    // Read leniently: a real is truncated, any other kind reads as none.
    std::optional<qint64> id{};
    qint64 idProduto = 0;
    std::optional<QString> codBarra{};   // unique among non-blank trimmed barcodes
    double embalagem = 0;                // units of the product in the packaging; unique per product
    std::optional<double> precoVenda{};  // sale price as received from the ERP
    std::optional<double> precoPacote{}; // price of the whole packaging; over embalagem, a unit price
    std::optional<QString> descricaoEtiqueta{};
    std::optional<bool> inativo{};

    // What the order form, the catalogue and the picker show: the trimmed label when it has
    // any text, else "Caixa <units> un" (12 for 12.0, 2.5 for 2.5: no trailing zeros).
    QString descricaoExibicao() const;

    static const RowSchema<ProdutoEmbalagem> &schema();
    static ProdutoEmbalagem fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
