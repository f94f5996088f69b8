#pragma once

#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "models/TabelaPreco.h"

#include <optional>

class DatabaseHelper;

// The item pricing of the order form, shared by the item editor, the product picker's hand-over,
// the last-products add and the repricing after a price-table change.
class PedidoItemPrecos {
public:
    // The suggested unit price of a product under a price table, unrounded: the table's own row
    // for the product when one exists (whatever its value, 0 included); else, when the table has
    // a percentage other than 0 and the product's price is above 0, that price adjusted by the
    // table; else the product's price (0 without one). Database errors reach the caller.
    static double obterPrecoProduto(DatabaseHelper &database, const Produto &produto,
                                    const std::optional<TabelaPreco> &tabela);

    // A new value of the item: the quantity replaced when given, the unit price rounded, the
    // negotiated price rounded when given (else the item's own, rounded), everything else kept,
    // and the total recomputed (PedidoCalculosHelper::recalcularValorTotalItem).
    static PedidoItem recalcularItem(const PedidoItem &item, std::optional<double> precoNegociado,
                                     double precoUnitario,
                                     std::optional<double> novaQuantidade = std::nullopt);

    // The total of a plain item (no negotiated price, discount or increase): quantity × rounded
    // price to the cent, 0 when negative (PedidoCalculosHelper::recalcularValorTotalItem).
    static double recalcularValorTotalItem(double preco, double quantidade);
};
