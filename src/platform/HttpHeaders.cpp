/*
 * Keeps fields in one list, where a lookup takes the first match and a removal takes out all
 * matches.
 */
#include "platform/HttpHeaders.h"

namespace {
bool sameName(const QByteArray &a, const QByteArray &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) {
    for (const Field &field : fields)
        set(field.first, field.second);
}

void HttpHeaders::set(const QByteArray &name, const QByteArray &value) {
    // Removing first also moves the field to the end: setting A, B and then A again leaves B, A.
    remove(name);
    fields_.append({name, value});
}

void HttpHeaders::remove(const QByteArray &name) {
    fields_.removeIf([&](const Field &field) { return sameName(field.first, name); });
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray &name) const {
    for (const Field &field : fields_) {
        if (sameName(field.first, name))
            return field.second;
    }
    return std::nullopt;
}
