#pragma once

#include "models/Produto.h"

#include <QByteArray>
#include <QHash>

#include <optional>

class DatabaseHelper;

// Products and their default photos by id, read once per holder: the order form's item cards
// are rebuilt on every change of the items, and each would otherwise read its product and photo
// again. A failed read counts as no product or no photo (logged) and is tried again next time.
class ProdutoCache {
public:
    explicit ProdutoCache(DatabaseHelper &database);

    std::optional<Produto> produto(qint64 id);
    // The default photo's bytes; empty without photo.
    QByteArray fotoPadrao(qint64 idProduto);
    // Forgets everything (the catalogue may have changed underneath).
    void limpar();

private:
    DatabaseHelper &database_;
    QHash<qint64, std::optional<Produto>> produtos_;
    QHash<qint64, QByteArray> fotos_;
};
