#pragma once

#include "models/Produto.h"
#include "models/ProdutoEmbalagem.h"
#include "models/ProdutoFoto.h"

#include <QList>

#include <optional>

class Database;

// Data access of products, their photos, packagings, table prices and stock. Stateless; every routine takes
// the connection first, and errors (DatabaseError, RowConversionError) reach the caller.
//
// Products, packagings, prices and stock are written by the master-data download itself, with the models'
// toMap on the connection; there is no insert of them here. The catalogue search and the price and stock
// lists of a product are in DatabaseGeral.
class DatabaseProdutos {
public:
    static std::optional<Produto> getProduto(Database &db, qint64 id);
    // The products among ids, in one read; ids with no product are left out, order not kept.
    static QList<Produto> getProdutosByIds(Database &db, const QList<qint64> &ids);
    // The first product with this ERP id.
    static std::optional<Produto> getProdutoByIdHadrel(Database &db, qint64 idProdutoHadrel);
    // Every product, by description.
    static QList<Produto> getAllProdutos(Database &db);
    // Writes every column to the row with the product's id (0 without id). Adds fracao_qtde first
    // when a file lacks it; a failure to add it is only logged, and the update is tried anyway.
    static int updateProduto(Database &db, const Produto &produto);
    // Deletes the product with its photos, table prices and stock (its packagings go by cascade)
    // in one transaction; the count of products deleted (0 for an unknown id). A product still on
    // an order item is refused by its foreign key, and then nothing at all is deleted.
    static int deleteProduto(Database &db, qint64 id);

    // The product's default photo (padrao = 1), alone.
    static std::optional<ProdutoFoto> getProdutoFotoPadrao(Database &db, qint64 idProduto);
    // Default photo first, then by ERP photo code.
    static QList<ProdutoFoto> getProdutoFotosByProduto(Database &db, qint64 idProduto);
    static qint64 insertProdutoFoto(Database &db, const ProdutoFoto &foto);
    static int updateProdutoFoto(Database &db, const ProdutoFoto &foto);
    static int deleteProdutoFotosByProduto(Database &db, qint64 idProduto);

    // The active packagings (inativo NULL or 0), fewest units first.
    static QList<ProdutoEmbalagem> getEmbalagensByProduto(Database &db, qint64 idProduto);
    // Every packaging of the product, active or not.
    static int deleteEmbalagensByProduto(Database &db, qint64 idProduto);

    // The product's price in that table; none when it has none there (no fallback: the caller's).
    static std::optional<double> getPrecoProdutoTabela(Database &db, qint64 idProduto, qint64 idTabelaPreco);
};
