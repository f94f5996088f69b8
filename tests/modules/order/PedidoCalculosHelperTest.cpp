#include "modules/order/PedidoCalculosHelper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Calc = PedidoCalculosHelper;
using V = PedidoCalculosHelper::ValoresItem;

PedidoItem item(const V &v) {
    return {.idProduto = 1,
            .quantidade = v.quantidade,
            .precoUnitario = v.precoUnitario,
            .precoNegociado = v.precoNegociado,
            .descontoPercentual = v.descontoPercentual,
            .descontoValor = v.descontoValor,
            .acrescimoPercentual = v.acrescimoPercentual,
            .acrescimoValor = v.acrescimoValor};
}

TEST(PedidoCalculosHelperTest, ItemTotalFollowsTheItemPrecedence) {
    const struct {
        const char *name;
        V v;
        double total;
        double desconto; // what calcularDescontoItens counts for it
        double acrescimo;
    } cases[] = {
        {"plain", {.quantidade = 2, .precoUnitario = 10}, 20, 0, 0},
        {"percent over 100 gives way to R$",
         {.quantidade = 2, .precoUnitario = 10, .descontoPercentual = 150, .descontoValor = 5},
         15,
         5,
         0},
        {"R$ discount capped at the base",
         {.quantidade = 2, .precoUnitario = 10, .descontoValor = 25},
         0,
         20,
         0},
        {"capped discount plus increase",
         {.quantidade = 2, .precoUnitario = 10, .descontoValor = 25, .acrescimoValor = 3},
         3,
         20,
         3},
        {"negotiated price everywhere",
         {.quantidade = 1, .precoUnitario = 10, .precoNegociado = 9.5},
         9.5,
         0,
         0},
        {"percent on an unrounded base",
         {.quantidade = 3, .precoUnitario = 19.9, .descontoPercentual = 15},
         50.745,
         59.699999999999996 * 0.15,
         0},
        {"percent wins over R$",
         {.quantidade = 2, .precoUnitario = 10, .descontoPercentual = 10, .descontoValor = 5},
         18,
         2,
         0},
        {"100 percent", {.quantidade = 2, .precoUnitario = 10, .descontoPercentual = 100}, 0, 20, 0},
        {"increase percent", {.quantidade = 4, .precoUnitario = 2.5, .acrescimoPercentual = 10}, 11, 0, 1},
        {"increase R$ uncapped", {.quantidade = 1, .precoUnitario = 1, .acrescimoValor = 50}, 51, 0, 50},
        {"zero and negative values count as not given",
         {.quantidade = 2,
          .precoUnitario = 10,
          .descontoPercentual = 0,
          .descontoValor = -4,
          .acrescimoValor = 0},
         20,
         0,
         0},
        {"price rounded to 4 places first", {.quantidade = 10, .precoUnitario = 1.23456}, 12.346, 0, 0},
        {"negative quantity floors at zero", {.quantidade = -2, .precoUnitario = 10}, 0, 0, 0},
        {"quantity zero", {.quantidade = 0, .precoUnitario = 10, .descontoValor = 5}, 0, 0, 0},
        {"price zero", {.quantidade = 3, .precoUnitario = 0}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(Calc::recalcularValorTotalItem(c.v), c.total) << c.name;
        EXPECT_DOUBLE_EQ(Calc::calcularDescontoItens({item(c.v)}), c.desconto) << c.name;
        EXPECT_DOUBLE_EQ(Calc::calcularAcrescimoItens({item(c.v)}), c.acrescimo) << c.name;
    }
    EXPECT_EQ(Calc::ajustesItem({.quantidade = 3, .precoUnitario = 19.9}).base, 59.699999999999996);
}

// What is stored and sent as an item's R$ discount is what its total takes.
TEST(PedidoCalculosHelperTest, AnRDiscountIsAppliedAtMostAtTheItemsWorth) {
    const struct {
        const char *name;
        V v;
        std::optional<double> aplicado;
    } cases[] = {
        {"above the base", {.quantidade = 2, .precoUnitario = 10, .descontoValor = 25}, 20.0},
        {"within the base", {.quantidade = 2, .precoUnitario = 10, .descontoValor = 5}, 5.0},
        {"a percentage wins: left as it is",
         {.quantidade = 2, .precoUnitario = 10, .descontoPercentual = 10, .descontoValor = 50},
         50.0},
        {"a percentage over 100 gives way to it",
         {.quantidade = 2, .precoUnitario = 10, .descontoPercentual = 150, .descontoValor = 50},
         20.0},
        {"nothing to take it from", {.quantidade = 3, .precoUnitario = 0, .descontoValor = 5}, std::nullopt},
        {"none given", {.quantidade = 2, .precoUnitario = 10}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Calc::descontoValorAplicado(item(c.v)), c.aplicado) << c.name;
}

TEST(PedidoCalculosHelperTest, ItemTotalsAddUpToTheOrderFigures) {
    const QList<PedidoItem> itens = {
        item({.quantidade = 2, .precoUnitario = 10, .descontoPercentual = 150, .descontoValor = 5}),
        item({.quantidade = 2, .precoUnitario = 10, .descontoValor = 25, .acrescimoValor = 3}),
        item({.quantidade = 3, .precoUnitario = 19.9, .descontoPercentual = 15}),
        item({.quantidade = 1, .precoUnitario = 7.5, .acrescimoPercentual = 20}),
    };
    double somaTotais = 0;
    for (const PedidoItem &i : itens)
        somaTotais += Calc::recalcularValorTotalItem(Calc::valoresDe(i));
    const double pelaOrdem = Calc::calcularSubtotalItens(itens) - Calc::calcularDescontoItens(itens) +
                             Calc::calcularAcrescimoItens(itens);
    EXPECT_NEAR(somaTotais, pelaOrdem, 1e-9);
    EXPECT_NEAR(Calc::calcularValorTotal(itens, {}), somaTotais, 1e-9);
}

TEST(PedidoCalculosHelperTest, OrderTotalLetsTheAmountWinAndNeverGoesBelowZero) {
    // Subtotal 100 with 5 of item discounts.
    const QList<PedidoItem> itens = {item({.quantidade = 10, .precoUnitario = 10, .descontoValor = 5})};
    const struct {
        const char *name;
        PedidoCalculosHelper::AjustesPedido ajustes;
        double descontoPedido;
        double acrescimoPedido;
        double total;
    } cases[] = {
        {"R$ wins over percent", {.descontoPercentual = 20, .descontoValor = 10}, 10, 0, 85},
        {"percent of the gross subtotal", {.descontoPercentual = 20}, 20, 0, 75},
        {"expenses add", {.descontoValor = 10, .frete = 7, .seguro = 2, .outrasDespesas = 1}, 10, 0, 95},
        {"increase R$ wins", {.acrescimoPercentual = 50, .acrescimoValor = 4}, 0, 4, 99},
        {"increase percent", {.acrescimoPercentual = 10}, 0, 10, 105},
        {"100 percent is lowered to what keeps the total at 0", {.descontoPercentual = 100}, 95, 0, 0},
        {"a discount above 100 percent is not taken", {.descontoPercentual = 150}, 0, 0, 95},
        {"an increase above 100 percent is not taken", {.acrescimoPercentual = 100.5}, 0, 0, 95},
        {"R$ above the subtotal takes the freight too", {.descontoValor = 500, .frete = 3}, 98, 0, 0},
        {"R$ above the items, within the expenses", {.descontoValor = 97, .frete = 3}, 97, 0, 1},
        {"R$ above everything, an increase counted", {.descontoValor = 500, .acrescimoValor = 4}, 99, 4, 0},
        {"zero and negative count as not given", {.descontoPercentual = -5, .descontoValor = 0}, 0, 0, 95},
    };
    for (const auto &c : cases) {
        const auto resumo = Calc::calcularResumo(itens, c.ajustes);
        EXPECT_DOUBLE_EQ(resumo.subtotal, 100) << c.name;
        EXPECT_DOUBLE_EQ(resumo.descontoItens, 5) << c.name;
        EXPECT_DOUBLE_EQ(resumo.descontoPedido, c.descontoPedido) << c.name;
        EXPECT_DOUBLE_EQ(resumo.acrescimoPedido, c.acrescimoPedido) << c.name;
        EXPECT_DOUBLE_EQ(resumo.totalDescontos, 5 + c.descontoPedido) << c.name;
        EXPECT_DOUBLE_EQ(resumo.total, c.total) << c.name;
        EXPECT_EQ(Calc::calcularValorTotal(itens, c.ajustes), resumo.total) << c.name;
    }
}

TEST(PedidoCalculosHelperTest, TheOrderDiscountIsLoweredOnlyAsFarAsKeepsTheTotalAtZero) {
    const struct {
        const char *name;
        QList<PedidoItem> itens;
        PedidoCalculosHelper::AjustesPedido ajustes;
        double descontoPedido;
        double total;
    } cases[] = {
        {"empty order: the discount comes off the expenses",
         {},
         {.descontoValor = 3, .acrescimoValor = 2, .frete = 10, .seguro = 2.5, .outrasDespesas = 1},
         3,
         12.5},
        {"1 x 10.00, R$ 12 off, freight 5.00",
         {item({.quantidade = 1, .precoUnitario = 10})},
         {.descontoValor = 12, .frete = 5},
         12,
         3},
        {"10 x 10.00 with 5 off the item, R$ 500 off, freight 3.00",
         {item({.quantidade = 10, .precoUnitario = 10, .descontoValor = 5})},
         {.descontoValor = 500, .frete = 3},
         98,
         0},
        {"2 x 10.00 with 5 off the item, 100 % off",
         {item({.quantidade = 2, .precoUnitario = 10, .descontoValor = 5})},
         {.descontoPercentual = 100},
         15,
         0},
        {"empty order, nothing to take the discount from", {}, {.descontoValor = 4}, 0, 0},
        {"0.1 + 0.2 of freight, R$ 1 off: exactly 0",
         {},
         {.descontoValor = 1, .frete = 0.1, .seguro = 0.2},
         0.1 + 0.2,
         0},
    };
    for (const auto &c : cases) {
        const auto resumo = Calc::calcularResumo(c.itens, c.ajustes);
        EXPECT_DOUBLE_EQ(resumo.descontoPedido, c.descontoPedido) << c.name;
        EXPECT_DOUBLE_EQ(resumo.total, c.total) << c.name;
        EXPECT_GE(resumo.total, 0.0) << c.name;
    }
}

TEST(PedidoCalculosHelperTest, EmptyOrdersAndOddInputsGiveSensibleNumbers) {
    const auto vazio =
        Calc::calcularResumo({}, {.descontoValor = 4, .acrescimoValor = 2, .frete = 10, .seguro = 1});
    EXPECT_EQ(vazio.subtotal, 0);
    EXPECT_EQ(vazio.descontoItens, 0);
    EXPECT_EQ(vazio.acrescimoItens, 0);
    EXPECT_EQ(vazio.descontoPedido, 4);
    EXPECT_EQ(vazio.total, 9);

    // A negative quantity counts its negative base in the sums while its own total is 0.
    const QList<PedidoItem> negativo = {item({.quantidade = -2, .precoUnitario = 10}),
                                        item({.quantidade = 5, .precoUnitario = 10})};
    EXPECT_EQ(Calc::calcularSubtotalItens(negativo), 30);
    EXPECT_EQ(Calc::calcularValorTotal(negativo, {}), 30);

    const QList<PedidoItem> enorme = {item({.quantidade = 1e15, .precoUnitario = 12.5})};
    EXPECT_EQ(Calc::calcularValorTotal(enorme, {}), 1.25e16);
    const QList<PedidoItem> infinito = {item({.quantidade = 2, .precoUnitario = INFINITY})};
    EXPECT_TRUE(std::isinf(Calc::calcularSubtotalItens(infinito)));
    EXPECT_NO_THROW(Calc::calcularResumo({item({.quantidade = NAN, .precoUnitario = 1e300})},
                                         {.descontoPercentual = 10}));
}

} // namespace
