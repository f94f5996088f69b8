/*
 * Turns a loosely typed stored value into an integer, a number or one of several text forms. The
 * text forms start from one shared conversion, so a real, a blob and a string are read alike
 * whichever form is asked for. The two numeric readers take numeric types directly and match other
 * text against a strict pattern before parsing it. Nothing here throws on bad input: numeric
 * readers answer with no value, text readers with an empty string. The functions keep no state
 * apart from patterns built once.
 */
#include "services/V1BackupValues.h"

#include <QRegularExpression>

#include <cmath>

namespace V1BackupValues {

namespace {

QString rawText(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return {};
    // Strings and integers need no case of their own, as toString() in the default branch already
    // gives their plain text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // As SQLite turns a real into text: 15 significant digits, ".0" on a whole number.
        const double d = value.toDouble();
        QString text = QString::number(d, 'g', 15);
        // 3.0 prints as "3" and becomes "3.0"; 2.5 has its point already, and infinity or NaN must
        // stay without a suffix.
        if (std::isfinite(d) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace

std::optional<qint64> asInt(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double:
    // Reals are handled before the text path because their text, such as "3.0", would fail the
    // integer pattern.
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Casting a double outside the qint64 range is undefined, so the cut-off sits just under
        // the limit of about 9.22e18.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    default:
        break;
    }
    // "+7" and "-12" match; "12.0", "1 000" and an empty text do not.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = rawText(value).trimmed();
    if (!integer.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Twenty nines pass the pattern but overflow qint64; ok is then false and the result is none.
    const qint64 parsed = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

QString text(const QVariant &value) {
    return rawText(value).trimmed();
}

QString normalizeText(const QVariant &value) {
    return rawText(value).simplified().toUpper();
}

QString digitsOnly(const QVariant &value) {
    const QString raw = rawText(value);
    QString digits;
    digits.reserve(raw.size());
    // Comparing with '0' to '9' drops digits of other scripts, which QChar::isDigit() would let
    // through.
    for (const QChar c : raw)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QString barcode(const QVariant &value) {
    const QString raw = rawText(value);
    QString kept;
    kept.reserve(raw.size());
    for (const QChar c : raw)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            kept += c;
    // Upper-casing after the filter touches ASCII letters alone, so the length cannot change.
    return kept.toUpper();
}

std::optional<double> asNumber(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int ||
        value.typeId() == QMetaType::Double)
        return value.toDouble();
    // Only plain decimal notation with a point: "12.50" reads, "12,5" and "abc" do not.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text(value);
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double parsed = trimmed.toDouble(&ok);
    // "1e999" fits the pattern but not a double, so it reads as none.
    return ok && std::isfinite(parsed) ? std::optional<double>(parsed) : std::nullopt;
}

} // namespace V1BackupValues
