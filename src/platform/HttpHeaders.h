#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <initializer_list>
#include <optional>

// Header fields in the order they were set. Names compare without regard to letter case, as
// HTTP wants; set() replaces every field of that name.
class HttpHeaders {
public:
    using Field = QPair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    void set(const QByteArray &name, const QByteArray &value);
    void add(const QByteArray &name, const QByteArray &value) { fields_.append({name, value}); }
    void remove(const QByteArray &name);
    // The first field of that name.
    std::optional<QByteArray> value(const QByteArray &name) const;
    bool contains(const QByteArray &name) const { return value(name).has_value(); }

    const QList<Field> &fields() const { return fields_; }
    bool isEmpty() const { return fields_.isEmpty(); }

private:
    QList<Field> fields_;
};
