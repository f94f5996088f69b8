#pragma once

#include <QString>

// Whether the totals take a typed order value as the field shows it. They read a text that is
// no number (OrderNumberText::parseDecimal) as nothing, a discount or increase only above 0,
// and an item's percentage only up to 100; a field left showing such a text would show a value
// the order does not have. The order screens refuse it instead, with this reason in red under
// the field, and do not save while it is there. A blank field or 0 is simply no value; an
// expense below 0 lowers the total, so it counts as shown.
namespace ValorDigitado {

enum class Tipo { desconto, acrescimo, frete, seguro, outrasDespesas };

// The reason `texto` is refused, empty when it is not. `percentualDoItem`: a percentage of an
// item, which counts only up to 100 (the order's own percentage has no such limit).
QString motivoRecusa(Tipo tipo, const QString &texto, bool percentualDoItem = false);

} // namespace ValorDigitado
