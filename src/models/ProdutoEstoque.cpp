/*
 * Ties the columns of produtos_estoque to the fields of a stock balance, for reading and writing
 * alike. The two conversions only delegate to the one schema, which is built on first use and then
 * shared by later calls.
 */
#include "models/ProdutoEstoque.h"

using namespace rowmodel;

const RowSchema<ProdutoEstoque> &ProdutoEstoque::schema() {
    static const RowSchema<ProdutoEstoque> schema(
        QStringLiteral("produtos_estoque"),
        {
            column("id", &ProdutoEstoque::id),
            column("id_produto", &ProdutoEstoque::idProduto),
            column("cod_filial", &ProdutoEstoque::codFilial),
            column("saldo_atual", &ProdutoEstoque::saldoAtual, IntegerAsReal{}),
            column("data_criacao", &ProdutoEstoque::dataCriacao),
            column("ultima_sincronizacao", &ProdutoEstoque::ultimaSincronizacao),
            column("sincronizado", &ProdutoEstoque::sincronizado),
        });
    return schema;
}

ProdutoEstoque ProdutoEstoque::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap ProdutoEstoque::toMap() const {
    return schema().toMap(*this);
}
