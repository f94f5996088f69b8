#pragma once

// Readable failure output for the auth models in GoogleTest assertions. Include it in every test
// that compares them: printers are templates instantiated per test file, and all files must agree.

#include "modules/auth/models/CompanyGroupAccess.h"

#include <ostream>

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
