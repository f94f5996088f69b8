/*
 * Gives the text of a single JSON string, boolean or number and nothing for the other kinds,
 * writing whole numbers without a fraction.
 */
#include "utils/JsonText.h"

#include <QLocale>
#include <QVariant>

#include <cmath>

std::optional<QString> jsonScalarText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers in the text are kept as 64-bit integers by the parser; only real literals
        // arrive as doubles.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        const double d = value.toDouble();
        constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53
        // The finite and range tests come before the cast, which is undefined for values qint64
        // cannot hold. 3550308.0 passes and gives "3550308"; 12.5 fails the trunc() test and is
        // written as a real.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= kExactIntegerLimit)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return std::nullopt;
    }
}
