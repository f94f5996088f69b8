/*
 * Checks how an order item gets its price and how it is recalculated when price or quantity
 * changes. The first test reads prices from seeded tables through the database helper; the second
 * works on plain values.
 */
#include "modules/order/PedidoItemPrecos.h"
#include "support/order/OrderSeed.h"

#include <gtest/gtest.h>

namespace {

// A stored price for the product in the table comes first, then the product's own price changed by
// the table's percentage, then that price alone. A product without a price gives 0 even under a
// table with a percentage.
TEST(PedidoItemPrecosTest, SuggestedPriceComesFromTheTableRowThenItsPercentage) {
    OrderSeed seed;
    const qint64 menos10 =
        seed.row("tabelas_preco", {{"nome", "Atacado"}, {"tipo", "-"}, {"percentual", 10.0}});
    const qint64 semPct = seed.row("tabelas_preco", {{"nome", "Base"}});
    const qint64 semPreco = seed.produto("Sem preço");
    // A stored price of 0 is a price, not a gap: without this row the same product would get 25.9
    // less 10 %.
    seed.precoTabela(seed.produtoUnidade, menos10, 0.0);
    DatabaseHelper &db = OrderSeed::helper();
    const auto tabela = [&](qint64 id) { return db.getTabelaPreco(id); };
    // Dereferences the lookup, so the id has to be one seeded above.
    const auto produto = [&](qint64 id) { return *db.getProduto(id); };
    const struct {
        const char *name;
        qint64 produto;
        std::optional<TabelaPreco> tabela;
        double preco;
    } cases[] = {
        {"stored row wins", seed.produtoCaixa, tabela(seed.tabela10), 2.75},
        {"stored 0 wins over the %", seed.produtoUnidade, tabela(menos10), 0.0},
        {"no row: table + %", seed.produtoUnidade, tabela(seed.tabela10), 25.9 * 1.1},
        {"no row: table - %", seed.produtoCaixa, tabela(menos10), 2.5 * 0.9},
        {"table without %", seed.produtoUnidade, tabela(semPct), 25.9},
        {"no table", seed.produtoCaixa, std::nullopt, 2.5},
        {"no price", semPreco, tabela(seed.tabela10), 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(PedidoItemPrecos::obterPrecoProduto(db, produto(c.produto), c.tabela), c.preco)
            << c.name;
}

// The arguments after the item are the negotiated price, the unit price and the quantity. An
// absent negotiated price or quantity means the item keeps its own.
TEST(PedidoItemPrecosTest, RecalculatedItemKeepsAdjustmentsAndItsOwnNegotiatedPrice) {
    const PedidoItem item{.id = 7,
                          .idPedido = 3,
                          .idProduto = 5,
                          .quantidade = 4,
                          .precoUnitario = 10,
                          .precoNegociado = 9.123456,
                          .descontoPercentual = 10,
                          .valorFrete = 2.0,
                          .valorTotal = 1,
                          .observacoes = QString("x")};
    const PedidoItem novo = PedidoItemPrecos::recalcularItem(item, std::nullopt, 12.34567, 10.0);
    EXPECT_EQ(novo.id, 7);
    EXPECT_EQ(novo.idPedido, 3);
    EXPECT_EQ(novo.quantidade, 10);
    EXPECT_EQ(novo.precoUnitario, 12.3457);
    EXPECT_EQ(novo.precoNegociado, 9.1235) << "the item's own negotiated price survives, rounded";
    EXPECT_EQ(novo.descontoPercentual, 10);
    // The base is 10 x 9.1235 = 91.235, from the negotiated price and not from 12.3457; the old
    // total of 1 plays no part.
    EXPECT_DOUBLE_EQ(novo.valorTotal, 91.24 - 9.12) << "10 % recomputed on the new base, to the cent";
    // The item's freight is dropped, while its discount and notes are carried over.
    EXPECT_FALSE(novo.valorFrete);
    EXPECT_EQ(novo.observacoes, "x");

    // A given negotiated price replaces the item's, and the quantity stays 4: 44 less 10 % is
    // 39.6.
    const PedidoItem outro = PedidoItemPrecos::recalcularItem(item, 11.0, 11.0);
    EXPECT_EQ(outro.quantidade, 4);
    EXPECT_EQ(outro.precoNegociado, 11.0);
    EXPECT_DOUBLE_EQ(outro.valorTotal, 39.6);

    EXPECT_EQ(PedidoItemPrecos::recalcularValorTotalItem(2.50004, 3), 7.5);
    // A negative quantity gives a total of 0, as for a whole item.
    EXPECT_EQ(PedidoItemPrecos::recalcularValorTotalItem(2.5, -3), 0);
}

} // namespace
