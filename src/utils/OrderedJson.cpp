/*
 * Builds a JSON tree by value and writes it out by recursion. A container starts from array() or
 * object(), is filled through insert() or append(), which return the same value for chaining, and
 * toJson() then walks it into one shared buffer. Adding items never changes the kind, so items
 * added to a value of a scalar or null kind are not written.
 */
#include "utils/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

OrderedJson::OrderedJson() = default;
OrderedJson::OrderedJson(bool value)
    : kind_(Kind::boolean)
    , bool_(value) {}
OrderedJson::OrderedJson(int value)
    : kind_(Kind::integer)
    , int_(value) {}
OrderedJson::OrderedJson(qint64 value)
    : kind_(Kind::integer)
    , int_(value) {}
OrderedJson::OrderedJson(const QString &value)
    : kind_(Kind::string)
    , string_(value) {}
OrderedJson::OrderedJson(const char *value)
    : OrderedJson(QString::fromUtf8(value)) {}

OrderedJson OrderedJson::array() {
    OrderedJson json;
    json.kind_ = Kind::array;
    return json;
}

OrderedJson OrderedJson::object() {
    OrderedJson json;
    json.kind_ = Kind::object;
    return json;
}

// keys_ and items_ run in parallel, the key at i naming the item at i, so an object must be filled
// through insert() alone. A key is not looked up first: inserting it twice writes it twice.
OrderedJson &OrderedJson::insert(const QString &key, OrderedJson value) {
    keys_.append(key);
    items_.append(std::move(value));
    return *this;
}

OrderedJson &OrderedJson::append(OrderedJson value) {
    items_.append(std::move(value));
    return *this;
}

QByteArray OrderedJson::toJson(bool indented) const {
    QByteArray out;
    write(out, indented, 0);
    return out;
}

namespace {

// The JSON text of a string, escaped as Qt's writer escapes it. Printable ASCII without a quote
// or a backslash, what most keys and values are, is written as it is without asking Qt.
QByteArray texto(const QString &value) {
    const bool simples = std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() <= 0x7e && c != QLatin1Char('"') && c != QLatin1Char('\\');
    });
    if (simples) {
        QByteArray saida;
        saida.reserve(value.size() + 2);
        saida += '"';
        saida += value.toLatin1();
        saida += '"';
        return saida;
    }
    // QJsonDocument takes only an array or object at the top, so the text goes in a one-item array
    // and the brackets are cut off: a"b becomes ["a\"b"], then "a\"b".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

void OrderedJson::write(QByteArray &out, bool indented, int level) const {
    // Items sit one step deeper than the closing bracket: at level 1, inner is four spaces and
    // outer two.
    const QByteArray inner = indented ? QByteArray(2 * (level + 1), ' ') : QByteArray();
    const QByteArray outer = indented ? QByteArray(2 * level, ' ') : QByteArray();
    switch (kind_) {
    case Kind::null:
        out += "null";
        return;
    case Kind::boolean:
        out += bool_ ? "true" : "false";
        return;
    case Kind::integer:
        out += QByteArray::number(int_);
        return;
    case Kind::string:
        out += texto(string_);
        return;
    case Kind::array:
    case Kind::object:
        break;
    }
    const bool objeto = kind_ == Kind::object;
    // An empty container stays on one line even when indented.
    if (items_.isEmpty()) {
        out += objeto ? "{}" : "[]";
        return;
    }
    out += objeto ? '{' : '[';
    for (int i = 0; i < items_.size(); ++i) {
        if (i > 0)
            out += ',';
        if (indented)
            out += '\n' + inner;
        if (objeto) {
            out += texto(keys_.at(i));
            out += indented ? ": " : ":";
        }
        items_.at(i).write(out, indented, level + 1);
    }
    if (indented)
        out += '\n' + outer;
    out += objeto ? '}' : ']';
}
