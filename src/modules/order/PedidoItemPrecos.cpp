/*
 * Chooses a product's unit price under an optional price table and rebuilds an item with rounded
 * prices and a fresh total; only the price lookup reads the database, and the totals come from
 * PedidoCalculosHelper.
 */
#include "modules/order/PedidoItemPrecos.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/PedidoCalculosHelper.h"

double PedidoItemPrecos::obterPrecoProduto(DatabaseHelper &database, const Produto &produto,
                                           const std::optional<TabelaPreco> &tabela) {
    const double base = produto.preco.value_or(0.0);
    // Without both ids there is no row to look up, and the table's percentage is skipped too.
    if (!tabela || !tabela->id || !produto.id)
        return base;
    if (const std::optional<double> daTabela = database.getPrecoProdutoTabela(*produto.id, *tabela->id))
        return *daTabela;
    if (tabela->percentual && *tabela->percentual != 0.0 && base > 0.0)
        return tabela->calcularPreco(base);
    return base;
}

PedidoItem PedidoItemPrecos::recalcularItem(const PedidoItem &item, std::optional<double> precoNegociado,
                                            double precoUnitario, std::optional<double> novaQuantidade) {
    PedidoItem novo = item;
    novo.quantidade = novaQuantidade.value_or(item.quantidade);
    // Prices are rounded before the total is computed, so the total is derived from the same
    // figures the item carries.
    novo.precoUnitario = FinancialPrecision::roundTo(precoUnitario);
    if (precoNegociado)
        novo.precoNegociado = FinancialPrecision::roundTo(*precoNegociado);
    else if (item.precoNegociado)
        novo.precoNegociado = FinancialPrecision::roundTo(*item.precoNegociado);
    // The order form never fills the per-item expenses; a rebuilt item carries none.
    novo.valorFrete.reset();
    novo.valorSeguro.reset();
    novo.valorOutrasDespesas.reset();
    // Comes last because it reads novo: computed earlier, it would use the old quantity or prices.
    novo.valorTotal = PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(novo));
    return novo;
}

double PedidoItemPrecos::recalcularValorTotalItem(double preco, double quantidade) {
    return PedidoCalculosHelper::recalcularValorTotalItem({.quantidade = quantidade, .precoUnitario = preco});
}
