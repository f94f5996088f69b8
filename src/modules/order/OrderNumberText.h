#pragma once

#include <QString>

#include <optional>

// How the order screens read and write numbers. Every decimal field of the order form, the item
// editor, the picker and the last-products page reads its text with parseDecimal; amounts are
// shown with reais ("R$ 1234.50"), and the last-products page and documents that follow the
// Brazilian currency format use moeda ("R$ 1.234,50").
class OrderNumberText {
public:
    // A plain decimal: surrounding blanks ignored, an optional sign, digits with at most one
    // point ("12", "-3.5", ".5", "7."). A comma, an exponent, "nan", "inf", an empty text or
    // anything else reads as none, so a value typed with a comma never counts silently.
    static std::optional<double> parseDecimal(const QString &text);

    // The value with `decimals` decimals, a point, no thousands separator; a value that shows
    // as zero has no minus sign.
    static QString fixed(double value, int decimals);

    // "R$ " + the value with 2 decimals and a point ("R$ 1234.50", "R$ -3.00").
    static QString reais(double value);

    // The pt-BR currency form: "R$", a no-break space, thousands with a point and 2 decimals
    // with a comma ("R$ 1.234,50").
    static QString moeda(double value);

    // The document form "#,##0.00" with Brazilian symbols and no currency sign: thousands with a
    // point, 2 decimals with a comma ("1.234,50", "0,00", "-3,46").
    static QString br(double value);

    // The shortest decimal form of a quantity, a whole number with a trailing ".0" ("12.0",
    // "2.5"), in fixed notation even for large values.
    static QString quantidade(double value);
};
