#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// A JSON value whose object keys keep the order they were added in (QJsonObject sorts them),
// for files and payloads whose key order is fixed. Writes compact or indented by two spaces.
class OrderedJson {
public:
    OrderedJson(); // null
    OrderedJson(bool value);
    OrderedJson(int value);
    OrderedJson(qint64 value);
    OrderedJson(const QString &value);
    OrderedJson(const char *value);
    template <typename T> OrderedJson(const std::optional<T> &value) {
        if (value)
            *this = OrderedJson(*value);
    }

    static OrderedJson array();
    static OrderedJson object();

    // Adds to an object (keeps order) or to an array.
    OrderedJson &insert(const QString &key, OrderedJson value);
    OrderedJson &append(OrderedJson value);

    QByteArray toJson(bool indented) const;

private:
    enum class Kind { null, boolean, integer, string, array, object };
    void write(QByteArray &out, bool indented, int level) const;

    Kind kind_ = Kind::null;
    bool bool_ = false;
    qint64 int_ = 0;
    QString string_;
    QList<OrderedJson> items_;
    QList<QString> keys_;
};
