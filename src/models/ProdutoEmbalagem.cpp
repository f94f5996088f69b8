/*
 * Reads and writes produto_embalagens rows through one shared column schema, and builds the text
 * that names a packaging on screen. Both conversions go through schema(), so a column listed there
 * takes part in reading and writing alike.
 */
#include "models/ProdutoEmbalagem.h"

#include <QLocale>

using namespace rowmodel;

const RowSchema<ProdutoEmbalagem> &ProdutoEmbalagem::schema() {
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held.
    static const RowSchema<ProdutoEmbalagem> schema(
        QStringLiteral("produto_embalagens"),
        {
            column("id", &ProdutoEmbalagem::id, Lenient{}),
            column("id_produto", &ProdutoEmbalagem::idProduto),
            column("cod_barra", &ProdutoEmbalagem::codBarra),
            column("embalagem", &ProdutoEmbalagem::embalagem, IntegerAsReal{}),
            column("preco_venda", &ProdutoEmbalagem::precoVenda, IntegerAsReal{}),
            column("preco_pacote", &ProdutoEmbalagem::precoPacote, IntegerAsReal{}),
            column("descricao_etiqueta", &ProdutoEmbalagem::descricaoEtiqueta),
            column("inativo", &ProdutoEmbalagem::inativo),
        });
    return schema;
}

QString ProdutoEmbalagem::descricaoExibicao() const {
    if (descricaoEtiqueta) {
        const QString etiqueta = descricaoEtiqueta->trimmed();
        // A label of spaces alone counts as none: "  " falls through to the text built from
        // embalagem, such as "Caixa 12 un".
        if (!etiqueta.isEmpty())
            return etiqueta;
    }
    // The shortest text that reads back as the same number, always with a point and never
    // in exponent form, whatever the user's locale.
    const QString unidades = QString::number(embalagem, 'f', QLocale::FloatingPointShortest);
    return QStringLiteral("Caixa %1 un").arg(unidades);
}

ProdutoEmbalagem ProdutoEmbalagem::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap ProdutoEmbalagem::toMap() const {
    return schema().toMap(*this);
}
