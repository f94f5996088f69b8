/*
 * Checks the money arithmetic of items and orders against tables of worked cases. A case goes in
 * as item values, which a small builder turns into stored items where a list is needed, and comes
 * out as the item's total, the sums over a list or the order's summary. The first tests fix the
 * rules of a single item, the next ones show that item totals and order sums meet at the same
 * number, and the last one takes stored orders through to the figures that are sent. Each test
 * builds its own data, so they can run in any order.
 */
#include "modules/order/PedidoCalculosHelper.h"

#include "modules/order/FinancialPrecision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Calc = PedidoCalculosHelper;
using V = PedidoCalculosHelper::ValoresItem;

// Turns item values into a PedidoItem for the calls that take whole items. It sets no valorTotal,
// so a figure checked through it has to come from the quantity, the prices and the adjustments.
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

// The cases pin down these rules: the price is rounded to 4 places, a negotiated price replaces
// the unit price, a percentage up to 100 beats an R$ amount, an R$ discount stops at the base, an
// R$ increase has no cap, and the total stops at 0. For the rounding, 1.23456 becomes 1.2346,
// times 10 is 12.346, and the total is 12.35.
TEST(PedidoCalculosHelperTest, ItemTotalFollowsTheItemPrecedence) {
    // The parts are held apart from the total because a right total could hide wrong parts. With
    // R$ 25 off a base of 20 and R$ 3 added, the discount counted is 20, not 25, and the total is
    // 20 - 20 + 3 = 3.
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
        // 15 % of the base as computed (59.699999999999996) is 8.954999999999998, 8.95 to the cent.
        {"percent on a base with binary noise",
         {.quantidade = 3, .precoUnitario = 19.9, .descontoPercentual = 15},
         50.75,
         8.95,
         0},
        {"parts to the cent, the total made of them",
         {.quantidade = 1, .precoUnitario = 0.335, .descontoPercentual = 10},
         0.31,
         0.03,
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
        {"price rounded to 4 places first", {.quantidade = 10, .precoUnitario = 1.23456}, 12.35, 0, 0},
        {"negative quantity floors at zero", {.quantidade = -2, .precoUnitario = 10}, 0, 0, 0},
        {"quantity zero", {.quantidade = 0, .precoUnitario = 10, .descontoValor = 5}, 0, 0, 0},
        {"price zero", {.quantidade = 3, .precoUnitario = 0}, 0, 0, 0},
    };
    // With a list of one item the list sums are that item's own parts, so one table serves the
    // three functions.
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(Calc::recalcularValorTotalItem(c.v), c.total) << c.name;
        EXPECT_DOUBLE_EQ(Calc::calcularDescontoItens({item(c.v)}), c.desconto) << c.name;
        EXPECT_DOUBLE_EQ(Calc::calcularAcrescimoItens({item(c.v)}), c.acrescimo) << c.name;
    }
    // Compared exactly on purpose: 3 x 19.9 gives 59.699999999999996, so close to 59.7 that
    // EXPECT_DOUBLE_EQ would accept it unrounded.
    EXPECT_EQ(Calc::ajustesItem({.quantidade = 3, .precoUnitario = 19.9}).base, 59.7) << "to the cent";
}

// What is stored and sent as an item's R$ discount is what its total takes.
TEST(PedidoCalculosHelperTest, AnRDiscountIsAppliedAtMostAtTheItemsWorth) {
    // The optional tells "no R$ discount applies" from an amount: a base of 0 gives nullopt, not
    // 0. When a valid percentage wins, the R$ value comes back uncapped, 50 on a base of 20,
    // because it takes no part in the total; with 150 % it does take part and is cut to 20.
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
    // Comparing optionals checks presence as well as the value, so a 0 in place of nullopt fails.
    for (const auto &c : cases)
        EXPECT_EQ(Calc::descontoValorAplicado(item(c.v)), c.aplicado) << c.name;
}

// Four items that each use another rule give 15, 3, 50.75 and 9, together 77.75. The order's sums
// reach the same figure by another way: 107.20 gross, less 33.95 of discounts, plus 4.50 of
// increases.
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
    // The discount sum has to hold the capped 20 of the second item; with the typed 25 this side
    // would come out 5 lower than the item totals.
    const double pelaOrdem = Calc::calcularSubtotalItens(itens) - Calc::calcularDescontoItens(itens) +
                             Calc::calcularAcrescimoItens(itens);
    // The two sides add the same amounts in another order, so their last bits may differ; the
    // tolerance is far below a cent.
    EXPECT_NEAR(somaTotais, pelaOrdem, 1e-9);
    // Without order adjustments or expenses the order total is just what the items add up to.
    EXPECT_NEAR(Calc::calcularValorTotal(itens, {}), somaTotais, 1e-9);
}

// An order percentage is taken of the gross subtotal, not of what is left after item discounts: 20
// % of 100 is 20 and leaves 75, where 20 % of 95 would leave 76. A percentage above 100 is dropped
// as a whole, while exactly 100 is accepted and then lowered.
TEST(PedidoCalculosHelperTest, OrderTotalLetsTheAmountWinAndNeverGoesBelowZero) {
    // Subtotal 100 with 5 of item discounts.
    const QList<PedidoItem> itens = {item({.quantidade = 10, .precoUnitario = 10, .descontoValor = 5})};
    // descontoPedido is the discount after lowering, not the one typed. With R$ 500 off and R$ 4
    // added, 100 - 5 + 4 = 99 is available, so 99 is taken and the total is 0.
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
        // The sum of discounts has to use the lowered amount too, otherwise subtotal, discounts
        // and total would no longer agree.
        EXPECT_DOUBLE_EQ(resumo.totalDescontos, 5 + c.descontoPedido) << c.name;
        EXPECT_DOUBLE_EQ(resumo.total, c.total) << c.name;
        // Exact equality: the short way to the total and the full summary have to give the same
        // double, so that two callers can't show different figures.
        EXPECT_EQ(Calc::calcularValorTotal(itens, c.ajustes), resumo.total) << c.name;
    }
}

// The limit for the discount is everything else in the order: items after their own adjustments,
// the order's increase, freight, insurance and other expenses. In the first case that is 2 + 10 +
// 2.5 + 1 = 15.5, so the 3 fits and leaves 12.5.
TEST(PedidoCalculosHelperTest, TheOrderDiscountIsLoweredOnlyAsFarAsKeepsTheTotalAtZero) {
    // The last case is about binary noise: 0.1 + 0.2 is 0.30000000000000004, and a discount
    // limited to a rounded 0.3 must not leave the difference behind as a total.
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
        // Around 0 this comparison is practically exact, so a residue as small as 5.5e-17 fails.
        EXPECT_DOUBLE_EQ(resumo.total, c.total) << c.name;
        EXPECT_GE(resumo.total, 0.0) << c.name;
    }
}

// Inputs a form may produce halfway through typing, or a damaged row may hold. An order without
// items still has a total, made of its expenses and adjustments: 2 + 10 + 1 - 4 = 9.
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
    // The order total follows the sums, -20 + 50 = 30; adding the items' own totals would give 0 +
    // 50 = 50.
    EXPECT_EQ(Calc::calcularSubtotalItens(negativo), 30);
    EXPECT_EQ(Calc::calcularValorTotal(negativo, {}), 30);

    // Above 2^53, about 9.007e15, a double has no room for cents, so rounding has to hand the
    // value back unchanged.
    const QList<PedidoItem> enorme = {item({.quantidade = 1e15, .precoUnitario = 12.5})};
    EXPECT_EQ(Calc::calcularValorTotal(enorme, {}), 1.25e16);
    // Infinity has to pass through the rounding as infinity instead of turning into some finite
    // number.
    const QList<PedidoItem> infinito = {item({.quantidade = 2, .precoUnitario = INFINITY})};
    EXPECT_TRUE(std::isinf(Calc::calcularSubtotalItens(infinito)));
    // NaN has no meaningful result here, so the test asks just that the calculation ends without
    // an exception.
    EXPECT_NO_THROW(Calc::calcularResumo({item({.quantidade = NAN, .precoUnitario = 1e300})},
                                         {.descontoPercentual = 10}));
}

// An order's money as the upload sends it: its stored row when these rules saved it; an order an
// earlier version saved (amounts unrounded) as a save would store it now, its own discount and
// increase read as they were typed. Either way the items add up to the total.
TEST(PedidoCalculosHelperTest, AStoredOrderIsSentAsItsItemsAddUp) {
    // The items as a save stored them: by these rules, or by an earlier version, which kept an
    // item's total as computed (its base less and plus its percentages).
    const auto salvos = [](QList<PedidoItem> itens, bool porEstasRegras) {
        // The list comes in by value, so the shared item lists below stay without totals and can
        // be stored both ways. For 0.335 less 10 %, these rules store 0.31 and the earlier version
        // 0.3015.
        for (PedidoItem &i : itens) {
            const V v = Calc::valoresDe(i);
            const double base = v.quantidade * v.precoUnitario;
            i.valorTotal = porEstasRegras ? Calc::recalcularValorTotalItem(v)
                                          : base - base * v.descontoPercentual.value_or(0) / 100 +
                                                base * v.acrescimoPercentual.value_or(0) / 100;
        }
        return itens;
    };
    // Three equal items make the rounding add up: each has a base of 0.34 and a discount of 0.03,
    // so the order has 1.02 and 0.09, while the unrounded figures are 1.005 and 0.1005.
    const QList<PedidoItem> dezPorCento = {
        item({.quantidade = 1, .precoUnitario = 0.335, .descontoPercentual = 10}),
        item({.quantidade = 1, .precoUnitario = 0.335, .descontoPercentual = 10}),
        item({.quantidade = 1, .precoUnitario = 0.335, .descontoPercentual = 10})};
    // The increase sits on one item alone: 0.67 + 0.07 = 0.74, and the other is 0.34, so the
    // subtotal is 1.01 and not the stored 1.005.
    const QList<PedidoItem> maisDezPorCento = {
        item({.quantidade = 2, .precoUnitario = 0.335, .acrescimoPercentual = 10}),
        item({.quantidade = 1, .precoUnitario = 0.335})};
    // A stored order's desconto and acrescimo hold the items' part and the order's own part
    // together. The order's own R$ value has to be taken out of them again: 0.14 less 0.09 of the
    // items is 0.05, and 0.567 less 0.067 is 0.5.
    const struct {
        const char *name;
        QList<PedidoItem> itens;
        Pedido pedido;
        std::optional<double> descontoPedido, acrescimoPedido; // what the form's R$ fields show
        QList<double> itensEnviados;
        double subtotal, desconto, acrescimo, frete, outras, total;
    } cases[] = {
        {"saved by these rules: 0,31 three times less R$ 0,05, freight 0,34",
         salvos(dezPorCento, true),
         {.valorTotal = 1.22, .subtotal = 1.02, .desconto = 0.14, .descontoPercentual = 5, .frete = 0.335},
         0.05,
         std::nullopt,
         {0.31, 0.31, 0.31},
         1.02,
         0.14,
         0,
         0.34,
         0,
         1.22},
        {"saved by an earlier version: 0,3015 three times less 5 % of 1,005, freight 0,335",
         salvos(dezPorCento, false),
         {.valorTotal = 1.005 - 0.1005 - 0.05025 + 0.335,
          .subtotal = 1.005,
          .desconto = 0.1005 + 0.05025,
          .descontoPercentual = 5,
          .frete = 0.335},
         0.05,
         std::nullopt,
         {0.31, 0.31, 0.31},
         1.02,
         0.14,
         0,
         0.34,
         0,
         1.22},
        {"saved by an earlier version: an increase of the item and of the order, other expenses",
         salvos(maisDezPorCento, false),
         {.valorTotal = 0.67 + 0.067 + 0.335 + 0.5 + 0.125,
          .subtotal = 1.005,
          .acrescimo = 0.067 + 0.5,
          .acrescimoPercentual = 0.5 / 1.005 * 100,
          .outrasDespesas = 0.125},
         std::nullopt,
         0.5,
         {0.74, 0.34},
         1.01,
         0,
         0.57,
         0,
         0.13,
         1.71},
    };
    for (const auto &c : cases) {
        // Both calls get the same order and items, so the order's own adjustments read here can be
        // used below to check the amounts that are sent.
        const auto ajustes = Calc::ajustesArmazenados(c.pedido, c.itens);
        EXPECT_EQ(ajustes.descontoValor, c.descontoPedido) << c.name;
        EXPECT_EQ(ajustes.acrescimoValor, c.acrescimoPedido) << c.name;
        const auto enviados = Calc::valoresEnviados(c.pedido, c.itens);
        // The lists are compared double by double without tolerance, so an item total that isn't
        // rounded to the cent fails.
        EXPECT_EQ(enviados.itens, c.itensEnviados) << c.name;
        EXPECT_DOUBLE_EQ(enviados.subtotal, c.subtotal) << c.name;
        EXPECT_DOUBLE_EQ(enviados.desconto, c.desconto) << c.name;
        EXPECT_DOUBLE_EQ(enviados.acrescimo, c.acrescimo) << c.name;
        EXPECT_DOUBLE_EQ(enviados.frete, c.frete) << c.name;
        EXPECT_DOUBLE_EQ(enviados.outrasDespesas, c.outras) << c.name;
        EXPECT_DOUBLE_EQ(enviados.valorTotal, c.total) << c.name;
        EXPECT_DOUBLE_EQ(enviados.descontoPercentual,
                         FinancialPrecision::roundTo(c.pedido.descontoPercentual))
            << c.name;
        double itens = 0;
        for (const double total : enviados.itens)
            itens += total;
        // First way to the total: item totals already hold the items' adjustments, so only the
        // order's own are applied. In the first case 0.93 - 0.05 + 0.34 = 1.22.
        EXPECT_DOUBLE_EQ(FinancialPrecision::roundToCents(
                             itens - ajustes.descontoValor.value_or(0) + ajustes.acrescimoValor.value_or(0) +
                             enviados.frete + enviados.seguro + enviados.outrasDespesas),
                         enviados.valorTotal)
            << c.name;
        // Second way: the gross subtotal with the full discount and increase, items' parts
        // included, 1.02 - 0.14 + 0.34 = 1.22. A receiver that adds up either way gets the total
        // sent.
        EXPECT_DOUBLE_EQ(FinancialPrecision::roundToCents(enviados.subtotal - enviados.desconto +
                                                          enviados.acrescimo + enviados.frete +
                                                          enviados.seguro + enviados.outrasDespesas),
                         enviados.valorTotal)
            << c.name;
    }
}

} // namespace
