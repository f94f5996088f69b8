/*
 * Serves product lookups, photos, packagings, prices and stock by passing the connection and the
 * caller's arguments to the layer below. The target is not uniform: the search, the list of a
 * product's table prices and both stock queries go to DatabaseGeral, the others to
 * DatabaseProdutos. Results come back as they are, and no tenant is added.
 */
#include "database/DatabaseHelper.h"

// DatabaseHelper's forwarders to the products, packagings, prices and stock
// (DatabaseProdutos).

QList<Produto> DatabaseHelper::searchProdutos(const SearchProdutosArgs &args) {
    return DatabaseGeral::searchProdutos(*database(), args);
}

std::optional<Produto> DatabaseHelper::getProduto(qint64 id) {
    return DatabaseProdutos::getProduto(*database(), id);
}

QList<Produto> DatabaseHelper::getProdutosByIds(const QList<qint64> &ids) {
    // The list returned is neither reordered nor padded to match ids here, so match products by
    // their id and not by position.
    return DatabaseProdutos::getProdutosByIds(*database(), ids);
}

std::optional<Produto> DatabaseHelper::getProdutoByIdHadrel(qint64 idProdutoHadrel) {
    return DatabaseProdutos::getProdutoByIdHadrel(*database(), idProdutoHadrel);
}

QList<Produto> DatabaseHelper::getAllProdutos() {
    return DatabaseProdutos::getAllProdutos(*database());
}

int DatabaseHelper::updateProduto(const Produto &produto) {
    return DatabaseProdutos::updateProduto(*database(), produto);
}

int DatabaseHelper::deleteProduto(qint64 id) {
    return DatabaseProdutos::deleteProduto(*database(), id);
}

std::optional<ProdutoFoto> DatabaseHelper::getProdutoFotoPadrao(qint64 idProduto) {
    return DatabaseProdutos::getProdutoFotoPadrao(*database(), idProduto);
}

QList<ProdutoFoto> DatabaseHelper::getProdutoFotosByProduto(qint64 idProduto) {
    return DatabaseProdutos::getProdutoFotosByProduto(*database(), idProduto);
}

qint64 DatabaseHelper::insertProdutoFoto(const ProdutoFoto &foto) {
    return DatabaseProdutos::insertProdutoFoto(*database(), foto);
}

int DatabaseHelper::updateProdutoFoto(const ProdutoFoto &foto) {
    return DatabaseProdutos::updateProdutoFoto(*database(), foto);
}

QList<ProdutoEmbalagem> DatabaseHelper::getEmbalagensByProduto(qint64 idProduto) {
    return DatabaseProdutos::getEmbalagensByProduto(*database(), idProduto);
}

int DatabaseHelper::deleteEmbalagensByProduto(qint64 idProduto) {
    return DatabaseProdutos::deleteEmbalagensByProduto(*database(), idProduto);
}

std::optional<double> DatabaseHelper::getPrecoProdutoTabela(qint64 idProduto, qint64 idTabelaPreco) {
    // The product comes first, then the price table; both are qint64, so a swap compiles. Test the
    // optional itself and not the number: a price of 0.0 is a present value, different from an
    // empty result.
    return DatabaseProdutos::getPrecoProdutoTabela(*database(), idProduto, idTabelaPreco);
}

QList<ProdutoTabelaPreco> DatabaseHelper::getPrecosTabelaByProduto(qint64 idProduto) {
    // Goes to DatabaseGeral, although the single price above comes from DatabaseProdutos, so a
    // change to how table prices are read may concern both.
    return DatabaseGeral::getPrecosTabelaByProduto(*database(), idProduto);
}

QList<ProdutoEstoque> DatabaseHelper::getEstoqueByProduto(qint64 idProduto) {
    return DatabaseGeral::getEstoqueByProduto(*database(), idProduto);
}

QList<ProdutoEstoque> DatabaseHelper::getAllProdutoEstoque() {
    return DatabaseGeral::getAllProdutoEstoque(*database());
}
