/*
 * Ties the columns of produtos_fotos to the fields of a photo record, image bytes included.
 * Reading and writing share one schema, built on the first call and reused afterwards, so a field
 * without a column entry there is neither filled nor written out.
 */
#include "models/ProdutoFoto.h"

using namespace rowmodel;

const RowSchema<ProdutoFoto> &ProdutoFoto::schema() {
    static const RowSchema<ProdutoFoto> schema(
        QStringLiteral("produtos_fotos"),
        {
            column("id", &ProdutoFoto::id),
            column("id_produto", &ProdutoFoto::idProduto),
            column("cod_filial", &ProdutoFoto::codFilial),
            column("cod_foto", &ProdutoFoto::codFoto),
            column("descricao", &ProdutoFoto::descricao),
            column("foto", &ProdutoFoto::foto),
            column("padrao", &ProdutoFoto::padrao),
            column("data_criacao", &ProdutoFoto::dataCriacao),
            column("ultima_sincronizacao", &ProdutoFoto::ultimaSincronizacao),
            column("sincronizado", &ProdutoFoto::sincronizado),
        });
    return schema;
}

ProdutoFoto ProdutoFoto::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap ProdutoFoto::toMap() const {
    return schema().toMap(*this);
}
