/*
 * Answers lookups from two hashes keyed by product id and goes to the database on a miss.
 * Exceptions end here as an empty result, so callers need no handling of their own.
 */
#include "modules/order/ProdutoCache.h"

#include "database/DatabaseHelper.h"

#include <QDebug>

ProdutoCache::ProdutoCache(DatabaseHelper &database)
    : database_(database) {}

std::optional<Produto> ProdutoCache::produto(qint64 id) {
    const auto found = produtos_.constFind(id);
    if (found != produtos_.constEnd())
        return *found;
    try {
        std::optional<Produto> produto = database_.getProduto(id);
        // An empty result is stored too, so the same id is not queried again until limpar. When
        // getProduto throws, this line is skipped.
        produtos_.insert(id, produto);
        return produto;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] produto" << id << "não lido:" << error.what();
        return std::nullopt;
    }
}

QByteArray ProdutoCache::fotoPadrao(qint64 idProduto) {
    const auto found = fotos_.constFind(idProduto);
    if (found != fotos_.constEnd())
        return *found;
    try {
        const std::optional<ProdutoFoto> foto = database_.getProdutoFotoPadrao(idProduto);
        // No photo and a photo without bytes both become the same empty array, which is cached.
        const QByteArray bytes = foto && foto->foto ? *foto->foto : QByteArray();
        fotos_.insert(idProduto, bytes);
        return bytes;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] foto do produto" << idProduto
                             << "não lida:" << error.what();
        return {};
    }
}

void ProdutoCache::limpar() {
    produtos_.clear();
    fotos_.clear();
}
