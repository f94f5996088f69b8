#pragma once

// Readable failure output for Qt values in GoogleTest assertions (include before the tests that
// compare them): texts as quoted UTF-8 instead of raw bytes, and the models the auth tests compare.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os) {
    *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *os) {
    *os << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

#include "modules/auth/models/CompanyGroupAccess.h"

inline void PrintTo(const StoreAccess &s, std::ostream *os) {
    *os << "StoreAccess{" << s.id.toStdString() << ", " << s.name.toStdString() << ", "
        << s.code.toStdString() << ", " << s.document.toStdString() << '}';
}

inline void PrintTo(const CompanyGroupAccess &g, std::ostream *os) {
    *os << "Group{" << g.id.toStdString() << ", " << g.name.toStdString() << ", " << g.tenantId.toStdString()
        << ", stores:";
    for (const StoreAccess &s : g.stores)
        PrintTo(s, os);
    *os << '}';
}
