/*
 * Maps a catalogue product to and from its produtos row through one column list that is built on
 * first use.
 */
#include "models/Produto.h"

using namespace rowmodel;

const RowSchema<Produto> &Produto::schema() {
    // The two ids differ in strictness: a real 12.7 reads as 12 in both, but a text leaves id none
    // while it makes the read fail for id_produto_hadrel.
    static const RowSchema<Produto> schema(
        QStringLiteral("produtos"),
        {
            column("id", &Produto::id, Lenient{}),
            column("descricao", &Produto::descricao),
            column("codigo", &Produto::codigo),
            column("codigo_barras", &Produto::codigoBarras),
            column("unidade", &Produto::unidade),
            column("preco", &Produto::preco, IntegerAsReal{}),
            column("fracao_qtde", &Produto::fracaoQtde, IntegerAsReal{}),
            column("id_produto_hadrel", &Produto::idProdutoHadrel, TruncateReal{}),
            column("data_criacao", &Produto::dataCriacao),
            column("ultima_sincronizacao", &Produto::ultimaSincronizacao),
            column("sincronizado", &Produto::sincronizado),
        });
    return schema;
}

Produto Produto::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Produto::toMap() const {
    return schema().toMap(*this);
}
