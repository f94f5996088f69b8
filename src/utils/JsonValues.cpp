/*
 * Parses JSON text and reads values out of it with three degrees of strictness. The optional
 * readers give nothing for an absent or null key and throw JsonTypeError for a wrong type; the
 * "OrNothing" readers give nothing in both cases; the lenient readers convert between types where
 * they can. On top of these, the functions taking several keys try them in order and stop at the
 * first usable value. No state is kept between calls.
 */
#include "utils/JsonValues.h"

#include "utils/DateTimeCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>
#include <limits>

// toStdString() stores the message as UTF-8, the encoding errorText() expects when it reads
// what().
JsonFormatError::JsonFormatError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

JsonTypeError::JsonTypeError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

// Accepts any JSON value at the top, not just an object or a list. Text that is not JSON throws
// JsonFormatError.
QJsonValue JsonValues::parse(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError)
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());

    // QJsonDocument only takes an object or a list at the top; a bare value is read inside a
    // list of one.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + utf8 + "]");
    // The size test refuses what only the added brackets made valid: "1,2" would become a list of
    // two, and empty text a list of none.
    if (wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().first();
    // The error comes from the first attempt, so the position refers to the caller's text and is
    // not shifted by the added bracket. It counts UTF-8 bytes, not characters.
    throw JsonFormatError(QStringLiteral("JSON inválido: %1 (posição %2)")
                              .arg(error.errorString(), QString::number(error.offset)));
}

// Two failures stay apart: text that is not JSON throws JsonFormatError from parse(), while valid
// JSON of another kind, such as "[1]", throws JsonTypeError here.
QJsonObject JsonValues::parseObject(const QString &text) {
    const QJsonValue value = parse(text);
    if (!value.isObject())
        throw JsonTypeError(
            QStringLiteral("JSON inesperado: esperado objeto, recebido %1").arg(typeName(value)));
    return value.toObject();
}

// Reads the bytes directly, which spares a good payload the conversion to QString and back to
// UTF-8. Only a payload that fails here is parsed again.
QJsonObject JsonValues::parseObjectUtf8(const QByteArray &utf8) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        return document.object();
    // Anything else (a bare value, a bad text) takes the text road, with its errors.
    return parseObject(QString::fromUtf8(utf8));
}

namespace {

// The strict readers' checks, for a value read under `key`.
std::optional<QString> textOf(const QJsonValue &value, QAnyStringView key) {
    // An absent key arrives as Undefined and is treated like an explicit null; the other strict
    // checks below do the same.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The key is turned into a QString only when the error message is built, so the normal path
    // does not pay for it.
    if (!value.isString())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser texto, recebido %2")
                                .arg(key.toString(), JsonValues::typeName(value)));
    return value.toString();
}

std::optional<QJsonObject> objectOf(const QJsonValue &value, QAnyStringView key) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser objeto, recebido %2")
                                .arg(key.toString(), JsonValues::typeName(value)));
    return value.toObject();
}

std::optional<QJsonArray> arrayOf(const QJsonValue &value, QAnyStringView key) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser lista, recebido %2")
                                .arg(key.toString(), JsonValues::typeName(value)));
    return value.toArray();
}

std::optional<bool> boolOf(const QJsonValue &value, QAnyStringView key) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser booleano, recebido %2")
                                .arg(key.toString(), JsonValues::typeName(value)));
    return value.toBool();
}

// Accepts a number with a whole value, so 12.0 gives 12, while 12.5 and the text "12" both throw.
// lenientInt() is the reader that takes those.
std::optional<qint64> integerOf(const QJsonValue &value, QAnyStringView key) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // toInteger() answers the default for numbers that are not whole (or out of range).
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    // The smallest qint64 serves as the mark for "not an integer", so one comparison covers both
    // wrong types and fractions.
    const qint64 whole = value.isDouble() ? value.toInteger(kNone) : kNone;
    // For a number the message shows its value, since saying "número" would not explain why it was
    // refused.
    if (whole == kNone)
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser inteiro, recebido %2")
                                .arg(key.toString(), value.isDouble() ? QString::number(value.toDouble())
                                                                      : JsonValues::typeName(value)));
    return whole;
}

} // namespace

// value() answers Undefined for a missing key, which the helper turns into nothing.
std::optional<QString> JsonValues::optionalString(const QJsonObject &object, const QString &key) {
    return textOf(object.value(key), key);
}

std::optional<QJsonObject> JsonValues::optionalObject(const QJsonObject &object, const QString &key) {
    return objectOf(object.value(key), key);
}

std::optional<QJsonArray> JsonValues::optionalArray(const QJsonObject &object, const QString &key) {
    return arrayOf(object.value(key), key);
}

std::optional<bool> JsonValues::optionalBool(const QJsonObject &object, const QString &key) {
    return boolOf(object.value(key), key);
}

std::optional<qint64> JsonValues::optionalInteger(const QJsonObject &object, const QString &key) {
    return integerOf(object.value(key), key);
}

// The Latin-1 overloads look up literal keys without building a QString. They share the helpers
// with the QString ones, so both forms must keep the same rules.
std::optional<QString> JsonValues::optionalString(const QJsonObject &object, QLatin1StringView key) {
    return textOf(object.value(key), key);
}

std::optional<QJsonObject> JsonValues::optionalObject(const QJsonObject &object, QLatin1StringView key) {
    return objectOf(object.value(key), key);
}

std::optional<QJsonArray> JsonValues::optionalArray(const QJsonObject &object, QLatin1StringView key) {
    return arrayOf(object.value(key), key);
}

std::optional<bool> JsonValues::optionalBool(const QJsonObject &object, QLatin1StringView key) {
    return boolOf(object.value(key), key);
}

std::optional<qint64> JsonValues::optionalInteger(const QJsonObject &object, QLatin1StringView key) {
    return integerOf(object.value(key), key);
}

// Unlike optionalString(), a value of another type gives nothing instead of throwing, so the
// caller cannot tell it from a missing key.
std::optional<QString> JsonValues::stringOrNothing(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The same tolerance for objects: a list or text under the key reads as nothing.
std::optional<QJsonObject> JsonValues::objectOrNothing(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
}

// Text of a single value, the base of the lenient readers. Null, lists and objects give nothing,
// where toDisplayText() would still write something for them.
std::optional<QString> JsonValues::scalarText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
    case QJsonValue::Bool:
        return toDisplayText(value);
    case QJsonValue::Double: {
        // The parser keeps integer literals as 64-bit integers; a whole real literal is written
        // the same way while a double holds it exactly.
        const double d = value.toDouble();
        constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53
        // Whole reals are written through qint64 because the 'g' format used by toDisplayText()
        // can switch to an exponent for large values. The range test also keeps the cast defined.
        if (value.toVariant().typeId() != QMetaType::LongLong && std::isfinite(d) && std::trunc(d) == d &&
            std::fabs(d) <= kExactIntegerLimit)
            return QString::number(static_cast<qint64>(d));
        return toDisplayText(value);
    }
    default:
        return std::nullopt;
    }
}

// Writes any value for people to read, calling itself for nested items. Strings carry no quotes,
// so {"a":["x",null]} becomes {a: [x, null]} and the result cannot be parsed back as JSON.
QString JsonValues::toDisplayText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue &item : value.toArray())
            items.append(toDisplayText(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList items;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            items.append(it.key() + QStringLiteral(": ") + toDisplayText(it.value()));
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and Undefined share this text, so a missing value is shown like an explicit null.
    return QStringLiteral("null");
}

// Supplies the Portuguese type words for the JsonTypeError messages. Undefined is named "nulo"
// just like Null.
QString JsonValues::typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Object:
        return QStringLiteral("objeto");
    case QJsonValue::Array:
        return QStringLiteral("lista");
    case QJsonValue::String:
        return QStringLiteral("texto");
    case QJsonValue::Double:
        return QStringLiteral("número");
    case QJsonValue::Bool:
        return QStringLiteral("booleano");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nulo");
}

// Numbers lose their fraction toward zero, so 12.9 gives 12 and -12.9 gives -12. Text must be a
// whole number: " 12 " gives 12, but "12.9" gives nothing. Booleans give nothing, because their
// text "true" or "false" does not parse.
std::optional<qint64> JsonValues::lenientInt(const QJsonValue &value) {
    if (value.isDouble()) {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
        const double real = value.toDouble();
        // The bound lies just under the qint64 limit of about 9.22e18; converting a larger double
        // would be undefined.
        if (!std::isfinite(real) || std::abs(real) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(real));
    }
    const std::optional<QString> text = scalarText(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 parsed = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(parsed) : std::nullopt;
}

// Text may use a decimal comma: "12,5" gives 12.5. With a thousands point as well, "1.234,5"
// becomes "1.234.5", which does not parse and gives nothing.
std::optional<double> JsonValues::lenientDecimal(const QJsonValue &value) {
    if (value.isDouble())
        return value.toDouble();
    const std::optional<QString> text = scalarText(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double parsed = QString(*text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

// Numbers and booleans come back as their text, 12 as "12". Blank text counts as nothing, so a
// returned value has at least one visible character.
std::optional<QString> JsonValues::lenientText(const QJsonValue &value) {
    std::optional<QString> text = scalarText(value);
    if (!text)
        return std::nullopt;
    *text = text->trimmed();
    if (text->isEmpty())
        return std::nullopt;
    return text;
}

// Any number other than zero is true, but text must match one of the listed forms, ignoring case
// and outer blanks. The number 2 is therefore true while the text "2" gives nothing.
std::optional<bool> JsonValues::lenientBool(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed().toUpper();
    if (text == QLatin1String("S") || text == QLatin1String("A") || text == QLatin1String("TRUE") ||
        text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("N") || text == QLatin1String("I") || text == QLatin1String("FALSE") ||
        text == QLatin1String("0"))
        return false;
    // Unknown text is not taken as false, which lets readBool() go on to its next key.
    return std::nullopt;
}

// Only text is read as a date; a number gives nothing. Trimming also lets a date in the codec's
// own form match the 23 or 24 character length that its quick reader requires.
std::optional<QDateTime> JsonValues::lenientDate(const QJsonValue &value) {
    if (!value.isString())
        return std::nullopt;
    return DateTimeCodec::fromIso(value.toString().trimmed());
}

// Skips keys holding null: for {"a":null,"b":1} and the keys a, b it returns 1, where
// firstExisting() returns the null. Undefined means that no key had a value.
QJsonValue JsonValues::firstPresent(const QJsonObject &object, Keys keys) {
    for (const QLatin1StringView key : keys) {
        const QJsonValue value = object.value(key);
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Stops at the first key that is in the object even when it holds null, so a caller can tell an
// explicit null from a missing key, which gives Undefined.
QJsonValue JsonValues::firstExisting(const QJsonObject &object, Keys keys) {
    for (const QLatin1StringView key : keys) {
        const auto it = object.constFind(key);
        if (it != object.constEnd())
            return it.value();
    }
    return QJsonValue(QJsonValue::Undefined);
}

// A key whose value cannot be read is passed over like a missing one: "?" under the first key and
// "S" under the second give true. The test is on the optional, not on the boolean, so a readable
// false ends the search.
std::optional<bool> JsonValues::readBool(const QJsonObject &object, Keys keys) {
    for (const QLatin1StringView key : keys)
        if (const std::optional<bool> value = lenientBool(object.value(key)))
            return value;
    return std::nullopt;
}

// The order of the keys sets their priority; a malformed date under an earlier key does not hide a
// good one under a later key.
std::optional<QDateTime> JsonValues::readDate(const QJsonObject &object, Keys keys) {
    for (const QLatin1StringView key : keys)
        if (std::optional<QDateTime> value = lenientDate(object.value(key)))
            return value;
    return std::nullopt;
}

// Zero is a found value and ends the search. With "abc" under the first key and 7 under the
// second, the result is 7.
std::optional<qint64> JsonValues::readFirstInt(const QJsonObject &object, Keys keys) {
    for (const QLatin1StringView key : keys)
        if (const std::optional<qint64> value = lenientInt(object.value(key)))
            return value;
    return std::nullopt;
}
