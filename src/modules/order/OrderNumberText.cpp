/*
 * Turns typed text into finite numbers and numbers into text, with a point as the decimal mark
 * except in the Brazilian forms built on br.
 */
#include "modules/order/OrderNumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<double> OrderNumberText::parseDecimal(const QString &text) {
    // Accepts "12.", ".5" and "-3"; refuses "1,5" and "1e3".
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !kDecimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString OrderNumberText::fixed(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // Drops the sign of a value that rounds to zero: -0.004 with two decimals gives "-0.00",
    // returned as "0.00".
    if (text.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (qsizetype i = 1; i < text.size() && zero; ++i)
            zero = text[i] == QLatin1Char('0') || text[i] == QLatin1Char('.');
        if (zero)
            text.remove(0, 1);
    }
    return text;
}

QString OrderNumberText::reais(double value) {
    return QStringLiteral("R$ ") + fixed(value, 2);
}

QString OrderNumberText::moeda(double value) {
    return QStringLiteral("R$") + QChar(0x00A0) + br(value);
}

QString OrderNumberText::br(double value) {
    static const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);
    // Values under half a cent become plain zero first, so -0.004 gives "0,00" without a sign.
    return kPtBr.toString(std::abs(value) < 0.005 ? 0.0 : value, 'f', 2);
}

QString OrderNumberText::quantidade(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    // The shortest text that reads back as the same double, in fixed notation.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number keeps one decimal: 3 becomes "3.0", while 2.5 stays "2.5".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
