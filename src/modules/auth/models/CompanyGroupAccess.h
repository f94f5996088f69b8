#pragma once

#include "modules/auth/models/StoreAccess.h"

#include <QList>
#include <QString>

// A company group (business group) the user may enter, mapped to a platform tenant with its own
// ERP API server and stores.
struct CompanyGroupAccess {
    QString id{};       // business-group id as the platform gives it; an integer text resolves to a tenant
    QString name{};     // may be empty
    QString tenantId{}; // may be empty
    QList<StoreAccess> stores{};

    bool operator==(const CompanyGroupAccess &) const = default;
};
