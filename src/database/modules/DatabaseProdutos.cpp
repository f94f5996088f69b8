/*
 * Reads, updates and deletes products and the rows that hang on them, holding no state between
 * calls: each method works on the connection it is handed. RowModelAccess turns rows into models
 * and models into writes, while SQL written here supplies the rows when a filter or an order is
 * needed beyond the id. Deletes pass back the row count of the connection. Two methods take more
 * than one step: updateProduto makes sure of a column before writing, and deleteProduto groups its
 * deletes in a transaction.
 */
#include "database/modules/DatabaseProdutos.h"

#include "database/Database.h"
#include "database/RowModelAccess.h"
#include "database/SchemaChanges.h"

#include <QDebug>

using Access = RowModelAccess;

std::optional<Produto> DatabaseProdutos::getProduto(Database &db, qint64 id) {
    return Access::byId<Produto>(db, id);
}

QList<Produto> DatabaseProdutos::getProdutosByIds(Database &db, const QList<qint64> &ids) {
    return Access::byIds<Produto>(db, ids);
}

std::optional<Produto> DatabaseProdutos::getProdutoByIdHadrel(Database &db, qint64 idProdutoHadrel) {
    return Access::first<Produto>(db.queryFirst(
        QStringLiteral("SELECT * FROM produtos WHERE id_produto_hadrel = ? LIMIT 1"), {idProdutoHadrel}));
}

QList<Produto> DatabaseProdutos::getAllProdutos(Database &db) {
    return Access::list<Produto>(db.queryTable(QStringLiteral("SELECT * FROM produtos ORDER BY descricao")));
}

int DatabaseProdutos::updateProduto(Database &db, const Produto &produto) {
    // A restored backup of an older release may lack the column the model writes.
    try {
        // Has to run before the update, whose statement names this column and would fail as a
        // whole without it.
        SchemaChanges::addMissingColumns(db, QStringLiteral("produtos"),
                                         {{QStringLiteral("fracao_qtde"), QStringLiteral("REAL")}});
    } catch (const std::exception &e) {
        // Swallowing this hides nothing that matters: if the column is still absent, the update
        // below throws to the caller.
        qWarning().noquote() << QStringLiteral("Aviso ao adicionar fracao_qtde em updateProduto: ") +
                                    QString::fromUtf8(e.what());
    }
    return Access::updateById(db, produto);
}

int DatabaseProdutos::deleteProduto(Database &db, qint64 id) {
    // One transaction: when the product itself cannot go (an order item still refers to it),
    // its photos, prices and stock must not be gone either.
    return db.transaction([&] {
        // Rows that name the product go before the product itself.
        deleteProdutoFotosByProduto(db, id);
        db.remove(QStringLiteral("DELETE FROM produtos_tabelas_preco WHERE id_produto = ?"), {id});
        db.remove(QStringLiteral("DELETE FROM produtos_estoque WHERE id_produto = ?"), {id});
        // Only this count leaves the transaction: a product with three photos and two prices still
        // gives 1.
        return db.remove(QStringLiteral("DELETE FROM produtos WHERE id = ?"), {id});
    });
}

std::optional<ProdutoFoto> DatabaseProdutos::getProdutoFotoPadrao(Database &db, qint64 idProduto) {
    // A product whose photos are all unmarked gives none here, though getProdutoFotosByProduto
    // still lists them.
    return Access::first<ProdutoFoto>(db.queryFirst(
        QStringLiteral("SELECT * FROM produtos_fotos WHERE id_produto = ? AND padrao = 1 LIMIT 1"),
        {idProduto}));
}

QList<ProdutoFoto> DatabaseProdutos::getProdutoFotosByProduto(Database &db, qint64 idProduto) {
    // SQLite sorts NULL below numbers, so descending padrao puts 1 first, then 0, then NULL.
    return Access::list<ProdutoFoto>(db.queryTable(
        QStringLiteral(
            "SELECT * FROM produtos_fotos WHERE id_produto = ? ORDER BY padrao DESC, cod_foto ASC"),
        {idProduto}));
}

qint64 DatabaseProdutos::insertProdutoFoto(Database &db, const ProdutoFoto &foto) {
    return Access::insert(db, foto);
}

int DatabaseProdutos::updateProdutoFoto(Database &db, const ProdutoFoto &foto) {
    return Access::updateById(db, foto);
}

int DatabaseProdutos::deleteProdutoFotosByProduto(Database &db, qint64 idProduto) {
    return db.remove(QStringLiteral("DELETE FROM produtos_fotos WHERE id_produto = ?"), {idProduto});
}

QList<ProdutoEmbalagem> DatabaseProdutos::getEmbalagensByProduto(Database &db, qint64 idProduto) {
    // The NULL test is needed because NULL = 0 is not true in SQL, and such packagings would drop
    // out.
    return Access::list<ProdutoEmbalagem>(
        db.queryTable(QStringLiteral("SELECT * FROM produto_embalagens WHERE id_produto = ? "
                                     "AND (inativo IS NULL OR inativo = 0) ORDER BY embalagem ASC"),
                      {idProduto}));
}

int DatabaseProdutos::deleteEmbalagensByProduto(Database &db, qint64 idProduto) {
    return db.remove(QStringLiteral("DELETE FROM produto_embalagens WHERE id_produto = ?"), {idProduto});
}

std::optional<double> DatabaseProdutos::getPrecoProdutoTabela(Database &db, qint64 idProduto,
                                                              qint64 idTabelaPreco) {
    const auto row = db.queryFirst(
        QStringLiteral(
            "SELECT preco FROM produtos_tabelas_preco WHERE id_produto = ? AND id_tabela_preco = ?"),
        {idProduto, idTabelaPreco});
    // A missing row and a stored price of 0 stay distinct: the first gives nullopt, the second
    // 0.0.
    if (!row)
        return std::nullopt;
    // preco is NOT NULL and REAL; an integer stored there still reads as a price.
    return row->value(QStringLiteral("preco")).toDouble();
}
