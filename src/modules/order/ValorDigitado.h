#pragma once

#include <QString>

#include <optional>

// Whether a typed order value may stand as the field shows it. The totals read a text that is no
// number (OrderNumberText::parseDecimal) as nothing, a discount or increase only above 0 and a
// percentage only up to 100, and an item's total takes no more discount than the item is worth;
// a field left showing such a text would show a value the order does not have (and a percentage
// above 100 is one the ERP refuses). The order screens refuse it instead, with this reason in red
// under the field, and do not save while it is there. A blank field or 0 is simply no value; an
// expense below 0 lowers the total, so it counts as shown.
namespace ValorDigitado {

enum class Tipo { desconto, acrescimo, frete, seguro, outrasDespesas };

// The reason `texto` is refused, empty when it is not. `percentual`: the text is a percentage
// (of an item or of the order). `valorDoItem`: what the item an R$ discount comes off is worth;
// a discount above it, to the cent, is refused.
QString motivoRecusa(Tipo tipo, const QString &texto, bool percentual = false,
                     std::optional<double> valorDoItem = std::nullopt);

} // namespace ValorDigitado
