#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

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

    // Strict field readers: a missing key or null gives nothing; a value of another type
    // throws JsonTypeError naming the key.
    static std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
    static std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key);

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
};
