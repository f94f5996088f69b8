#pragma once

#include "models/RowSchema.h"

// A photo of a product. A product has at most one default photo, and (product, branch, ERP
// photo code) is unique when the code is present.
struct ProdutoFoto {
    std::optional<qint64> id{};
    qint64 idProduto = 0;
    std::optional<qint64> codFilial{}; // the branch the photo belongs to
    std::optional<qint64> codFoto{};   // the ERP's photo code
    std::optional<QString> descricao{};
    std::optional<QByteArray> foto{}; // the image bytes
    std::optional<bool> padrao{};     // the product's default photo
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    static const RowSchema<ProdutoFoto> &schema();
    static ProdutoFoto fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
