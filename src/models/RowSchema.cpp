/*
 * Converts single database values to the field types of the row models, each type in its own
 * ValueTraits. A read checks the kind the QVariant really holds and gives none on a mismatch,
 * where QVariant's own conversions would turn it into a zero or an empty text. The flags widen
 * only what the number reads accept.
 */
#include "models/RowSchema.h"

#include "utils/DateTimeCodec.h"

#include <cmath>
#include <limits>

namespace rowmodel {

namespace {

// Bool is not among these kinds, so a QVariant holding a bool is no integer to the reads below.
bool isInteger(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant &value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

std::optional<qint64> ValueTraits<qint64>::read(const QVariant &value, ReadFlags flags) {
    if (isInteger(value))
        return value.toLongLong();
    if ((flags.lenient || flags.truncateReal) && isReal(value)) {
        // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        const double truncated = std::trunc(value.toDouble());
        // Keeps out NaN, the infinities and values near or past the qint64 limit (about 9.22e18),
        // whose cast would be undefined.
        if (std::isfinite(truncated) && std::abs(truncated) < 9.2e18)
            return qint64(truncated);
    }
    return std::nullopt;
}

std::optional<int> ValueTraits<int>::read(const QVariant &value, ReadFlags flags) {
    const std::optional<qint64> wide = ValueTraits<qint64>::read(value, flags);
    // A value outside int gives none instead of wrapping: 3000000000 is refused.
    if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*wide);
}

std::optional<double> ValueTraits<double>::read(const QVariant &value, ReadFlags flags) {
    if (isReal(value) || (flags.integerAsReal && isInteger(value)))
        return value.toDouble();
    return std::nullopt;
}

std::optional<QString> ValueTraits<QString>::read(const QVariant &value, ReadFlags) {
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<bool> ValueTraits<bool>::read(const QVariant &value, ReadFlags) {
    // Only 1 reads true; 0, 2 and -1 all read false.
    if (isInteger(value))
        return value.toLongLong() == 1;
    return std::nullopt;
}

std::optional<QDateTime> ValueTraits<QDateTime>::read(const QVariant &value, ReadFlags) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return DateTimeCodec::fromIso(value.toString());
}

QVariant ValueTraits<QDateTime>::write(const QDateTime &value) {
    // An invalid date is written as a null value, not as an empty text.
    return value.isValid() ? QVariant(DateTimeCodec::toIso(value)) : QVariant();
}

std::optional<QByteArray> ValueTraits<QByteArray>::read(const QVariant &value, ReadFlags) {
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return std::nullopt;
}

QString describeValue(const QVariant &value) {
    // Cuts the value to 60 characters, so a long text does not swamp the message.
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(value.typeName()), value.toString().left(60));
}

} // namespace rowmodel
