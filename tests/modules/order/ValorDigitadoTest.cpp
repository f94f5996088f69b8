#include "modules/order/ValorDigitado.h"

#include <gtest/gtest.h>

namespace {

using T = ValorDigitado::Tipo;

// A text is refused exactly when the totals would show something else than the field: no
// number, a discount or increase below 0, a percentage above 100, an R$ discount above what the
// item is worth.
TEST(ValorDigitadoTest, RefusesWhatTheTotalsWouldNotUse) {
    const struct {
        T tipo;
        const char *texto;
        bool percentual;
        std::optional<double> valorDoItem;
        const char *motivo; // empty: used as shown
    } cases[] = {
        {T::desconto, "", false, {}, ""},
        {T::desconto, "  ", false, {}, ""},
        {T::desconto, "0", false, {}, ""},
        {T::desconto, "12.5", false, {}, ""},
        {T::desconto, "-0", false, {}, ""},
        {T::desconto, "-5", false, {}, "O desconto não pode ser negativo."},
        {T::desconto, " -0.01 ", true, {}, "O desconto não pode ser negativo."},
        {T::desconto, "1,5", false, {}, "Desconto inválido: digite um número, como 12.50."},
        {T::desconto, "150", false, {}, ""}, // the order's R$ amount: lowered by the total, if need be
        {T::desconto, "100", true, {}, ""},
        {T::desconto, "100.01", true, {}, "O desconto não pode passar de 100%."},
        {T::acrescimo, "-1", false, {}, "O acréscimo não pode ser negativo."},
        {T::acrescimo, "101", true, {}, "O acréscimo não pode passar de 100%."},
        {T::acrescimo, "1e3", false, {}, "Acréscimo inválido: digite um número, como 12.50."},
        {T::desconto, "100", false, 27.9, "O desconto não pode passar do valor do item (R$ 27.90)."},
        {T::desconto, "27.90", false, 27.9, ""},
        {T::desconto, "59.70", false, 59.699999999999996, ""}, // 3 × 19.90: the value as shown
        {T::desconto, "59.71", false, 59.699999999999996,
         "O desconto não pode passar do valor do item (R$ 59.70)."},
        {T::desconto, "0.01", false, 0.0, "O desconto não pode passar do valor do item (R$ 0.00)."},
        {T::desconto, "100", true, 27.9, ""},   // a percentage is no amount
        {T::acrescimo, "100", false, 27.9, ""}, // an increase has no ceiling
        {T::frete, "-3", false, {}, ""},        // an expense below 0 lowers the total: used as shown
        {T::frete, "abc", false, {}, "Frete inválido: digite um número, como 12.50."},
        {T::seguro, "x", false, {}, "Seguro inválido: digite um número, como 12.50."},
        {T::outrasDespesas, "2..5", false, {}, "Outras despesas inválidas: digite um número, como 12.50."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            ValorDigitado::motivoRecusa(c.tipo, QString::fromUtf8(c.texto), c.percentual, c.valorDoItem),
            QString::fromUtf8(c.motivo))
            << int(c.tipo) << " '" << c.texto << "' " << c.percentual << " " << c.valorDoItem.value_or(-1);
}

} // namespace
