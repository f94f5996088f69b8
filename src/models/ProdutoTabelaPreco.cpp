/*
 * Ties the columns of produtos_tabelas_preco to the fields of a price entry. Both conversions
 * delegate to one schema, created on first use and kept for the life of the program, so the column
 * names are spelled in a single place.
 */
#include "models/ProdutoTabelaPreco.h"

using namespace rowmodel;

const RowSchema<ProdutoTabelaPreco> &ProdutoTabelaPreco::schema() {
    static const RowSchema<ProdutoTabelaPreco> schema(
        QStringLiteral("produtos_tabelas_preco"),
        {
            column("id", &ProdutoTabelaPreco::id),
            column("id_produto", &ProdutoTabelaPreco::idProduto),
            column("id_tabela_preco", &ProdutoTabelaPreco::idTabelaPreco),
            column("preco", &ProdutoTabelaPreco::preco, IntegerAsReal{}),
            column("data_criacao", &ProdutoTabelaPreco::dataCriacao),
            column("ultima_sincronizacao", &ProdutoTabelaPreco::ultimaSincronizacao),
            column("sincronizado", &ProdutoTabelaPreco::sincronizado),
        });
    return schema;
}

ProdutoTabelaPreco ProdutoTabelaPreco::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap ProdutoTabelaPreco::toMap() const {
    return schema().toMap(*this);
}
