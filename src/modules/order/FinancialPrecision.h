#pragma once

#include <QString>

// The unit-price precision of the system: unit prices carry 4 decimal places. Money amounts
// (item totals, subtotals, discounts, order totals) are kept to the cent (roundToCents, through
// PedidoCalculosHelper), as the screens write them (OrderNumberText::reais) and the upload sends
// them. The order synchronisation compares prices with the same rules, so every order price
// goes through these functions.
class FinancialPrecision {
public:
    static constexpr double kEscala = 10000.0;

    // The value rounded to 4 decimal places: value × 10000 in double precision, the nearest whole
    // number with halves away from zero, through a 64-bit integer, ÷ 10000. The multiplication
    // comes first, so the double product decides a half (1.00005 gives 1.0001 because its
    // product is 10000.500000000002). A value that is not finite, or whose product leaves the
    // 64-bit range, is returned unchanged.
    static double roundTo(double value);

    // A money amount as the seller reads it: to the cent, halves away from zero, by the same
    // steps as roundTo (83.69999999999999 is 83.7).
    static double roundToCents(double value);

    // roundTo(value) with exactly 4 decimals, a point and no thousands separator ("12.5000");
    // a value that rounds to zero is "0.0000", never "-0.0000".
    static QString formatUnitPrice(double value);

    // True when the rounded prices differ by less than 0.0001 (strictly) in double precision.
    // Prices one step apart fall either side by the double difference: 1.0001 and 1.0 compare
    // equal, 2.0001 and 2.0 do not.
    static bool sameUnitPrice(double a, double b);
};
