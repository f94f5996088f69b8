#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <initializer_list>
#include <optional>
#include <stdexcept>

// The text is not JSON at all.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString &message);
};

// The text is JSON, but not of the shape the reader needs (a list where an object belongs, a
// number where a text belongs, ...).
class JsonTypeError : public std::runtime_error {
public:
    explicit JsonTypeError(const QString &message);
};

// The one place where server JSON is parsed and read. Strict readers throw the two errors
// above; lenient readers, for servers that write the same field in several ways, belong here
// too, beside them.
class JsonValues {
public:
    // Any JSON value, a bare number, text, boolean or null at the top included.
    static QJsonValue parse(const QString &text);
    // A JSON object; JsonTypeError for any other JSON value.
    static QJsonObject parseObject(const QString &text);
    // The same from valid UTF-8 bytes, without making a text of them first.
    static QJsonObject parseObjectUtf8(const QByteArray &utf8);

    // Strict field readers: a missing key or null gives nothing; a value of another type
    // throws JsonTypeError naming the key.
    static std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
    static std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key);
    static std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key);
    static std::optional<bool> optionalBool(const QJsonObject &object, const QString &key);
    // A whole JSON number (5 or 5.0); a fraction, a text or any other type throws.
    static std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key);
    // The same with a Latin-1 key, which QJsonObject finds several times faster (the readers of
    // long answers, tens of fields per entry).
    static std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key);
    static std::optional<QJsonObject> optionalObject(const QJsonObject &object, QLatin1StringView key);
    static std::optional<QJsonArray> optionalArray(const QJsonObject &object, QLatin1StringView key);
    static std::optional<bool> optionalBool(const QJsonObject &object, QLatin1StringView key);
    static std::optional<qint64> optionalInteger(const QJsonObject &object, QLatin1StringView key);

    // Forgiving field readers: a value of another type reads as nothing.
    static std::optional<QString> stringOrNothing(const QJsonObject &object, const QString &key);
    static std::optional<QJsonObject> objectOrNothing(const QJsonObject &object, const QString &key);
    // A scalar read as text, for fields a service sends as a text or a number: a text as it is,
    // a number without exponent or rounding where it is whole (3550308 and 3550308.0 both give
    // "3550308"), a boolean as "true" / "false"; null, absent, lists and objects give nothing.
    static std::optional<QString> scalarText(const QJsonValue &value);

    // A value written as messages show it: a text as it is, a list in square brackets and an
    // object in braces, items separated by ", ", each key followed by ": " and its value.
    static QString toDisplayText(const QJsonValue &value);
    // "objeto", "lista", "texto", ... for error messages.
    static QString typeName(const QJsonValue &value);

    // ---- Lenient readers, for server fields written in several ways ----
    // A value is present unless it is missing or null. A list or an object where a number, text,
    // boolean or date is read is unreadable: it reads as nothing (one odd row of a download
    // must never end the download).
    using Keys = std::initializer_list<QLatin1StringView>;

    // An integer as it is, another number truncated toward zero, any other value as its text
    // (scalarText), trimmed and parsed as a decimal integer.
    static std::optional<qint64> lenientInt(const QJsonValue &value);
    // A number as it is; any other value as its text with "," read as ".", trimmed.
    static std::optional<double> lenientDecimal(const QJsonValue &value);
    // The value's text, trimmed; none when that is empty.
    static std::optional<QString> lenientText(const QJsonValue &value);
    // A boolean as it is; a number is true unless 0; a text, trimmed and in any case, is true for
    // "S", "A", "TRUE", "1" and false for "N", "I", "FALSE", "0"; anything else gives none.
    static std::optional<bool> lenientBool(const QJsonValue &value);
    // An ISO-8601 text (DateTimeCodec), none when it does not parse.
    static std::optional<QDateTime> lenientDate(const QJsonValue &value);

    // Which of several keys decides. firstPresent: the first whose value is present (the usual
    // camel-case key, then its snake-case twin). firstExisting: the first that exists in the
    // object, even with null. Undefined when none.
    static QJsonValue firstPresent(const QJsonObject &object, Keys keys);
    static QJsonValue firstExisting(const QJsonObject &object, Keys keys);

    // The usual field readers: the first present value decides.
    static std::optional<qint64> readInt(const QJsonObject &object, Keys keys) {
        return lenientInt(firstPresent(object, keys));
    }
    static std::optional<double> readDecimal(const QJsonObject &object, Keys keys) {
        return lenientDecimal(firstPresent(object, keys));
    }
    static std::optional<QString> readText(const QJsonObject &object, Keys keys) {
        return lenientText(firstPresent(object, keys));
    }
    // Booleans and dates: the first key that gives one (an unreadable value passes to the next).
    static std::optional<bool> readBool(const QJsonObject &object, Keys keys);
    static std::optional<QDateTime> readDate(const QJsonObject &object, Keys keys);
    // The first key whose value reads as an integer.
    static std::optional<qint64> readFirstInt(const QJsonObject &object, Keys keys);
};
