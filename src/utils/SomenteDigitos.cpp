/*
 * Filters a text down to its ASCII digits: "12.3-4" gives "1234".
 */
#include "utils/SomenteDigitos.h"

QString somenteDigitos(const QString &texto) {
    QString digits;
    digits.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}
