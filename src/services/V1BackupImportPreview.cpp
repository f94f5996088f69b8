/*
 * Converts the analysis records into trees of QVariantMap. The preview's toMap calls those of its
 * stores and duplicate groups, which reach their orders and products in the same way through
 * mapList. Nothing is read from a database here and the records stay unchanged.
 */
#include "services/V1BackupImportPreview.h"

namespace {

// An absent number becomes an invalid QVariant, which keeps "no value" apart from a real 0.
QVariant optionalNumber(const std::optional<double> &value) {
    return value ? QVariant(*value) : QVariant();
}

// Works for any record type with a const toMap. The order of the items is kept, and an empty list
// gives an empty list, not an invalid value.
template <typename T> QVariantList mapList(const QList<T> &items) {
    QVariantList list;
    list.reserve(items.size());
    for (const T &item : items)
        list << item.toMap();
    return list;
}

} // namespace

QVariantMap V1BackupPedidoPreview::toMap() const {
    return {{QStringLiteral("codigo"), codigo},
            {QStringLiteral("dataPedido"), dataPedido},
            {QStringLiteral("cliente"), cliente},
            {QStringLiteral("valorTotal"), optionalNumber(valorTotal)}};
}

QVariantMap V1BackupLojaPreview::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("nome"), nome},
            {QStringLiteral("codigo"), codigo},
            {QStringLiteral("cnpj"), cnpj},
            {QStringLiteral("pedidosAmostra"), mapList(pedidosAmostra)}};
}

QVariantMap V1BackupProdutoPreview::toMap() const {
    return {{QStringLiteral("id"), id},           {QStringLiteral("descricao"), descricao},
            {QStringLiteral("codigo"), codigo},   {QStringLiteral("codigoBarras"), codigoBarras},
            {QStringLiteral("unidade"), unidade}, {QStringLiteral("preco"), optionalNumber(preco)}};
}

QVariantMap V1BackupProdutoDuplicadoPreview::toMap() const {
    return {{QStringLiteral("codigoBarras"), codigoBarras}, {QStringLiteral("produtos"), mapList(produtos)}};
}

QVariantMap V1BackupImportPreview::toMap() const {
    return {{QStringLiteral("sourceCompanyCnpj"), sourceCompanyCnpj},
            {QStringLiteral("lojas"), mapList(lojas)},
            {QStringLiteral("clientesTotal"), clientesTotal},
            {QStringLiteral("clientesComCnpj"), clientesComCnpj},
            {QStringLiteral("clientesComCpf"), clientesComCpf},
            {QStringLiteral("clientesSemDocumento"), clientesSemDocumento},
            {QStringLiteral("documentosDuplicados"), documentosDuplicados},
            {QStringLiteral("produtosDuplicadosPorBarra"), mapList(produtosDuplicadosPorBarra)}};
}
