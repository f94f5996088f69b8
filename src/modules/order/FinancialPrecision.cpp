/*
 * Rounds prices and amounts by scaling, rounding to a whole number and scaling back, with one
 * helper for both precisions.
 */
#include "modules/order/FinancialPrecision.h"

#include "modules/order/OrderNumberText.h"

#include <cmath>

namespace {

double roundAt(double value, double escala) {
    if (!std::isfinite(value))
        return value;
    const double rounded = std::round(value * escala);
    // 2^63 is exactly representable; anything from there on would overflow the cast.
    constexpr double kLimite = 9223372036854775808.0;
    // At scale 10000, a value of 1e15 gives 1e19, beyond the limit, and comes back unrounded.
    if (!(rounded < kLimite && rounded >= -kLimite))
        return value;
    // The integer has no negative zero, so -0.00001 becomes 0.0 and not -0.0.
    return static_cast<double>(static_cast<qint64>(rounded)) / escala;
}

} // namespace

double FinancialPrecision::roundTo(double value) {
    return roundAt(value, kEscala);
}

double FinancialPrecision::roundToCents(double value) {
    return roundAt(value, 100.0);
}

QString FinancialPrecision::formatUnitPrice(double value) {
    return OrderNumberText::fixed(roundTo(value), 4);
}

bool FinancialPrecision::sameUnitPrice(double a, double b) {
    return std::abs(roundTo(a) - roundTo(b)) < 0.0001;
}
