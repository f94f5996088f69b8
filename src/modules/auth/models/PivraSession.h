#pragma once

#include "modules/auth/models/CompanyGroupAccess.h"

#include <QList>
#include <QString>

#include <optional>

// What the identity platform says about a signed-in user: tokens, who it is, the company groups
// and stores it may enter, the company CNPJ, the address of the company's ERP API server and the
// user's ids in the ERP. Texts and lists are never absent (they may be empty); only the two ERP
// ids may be.
struct PivraSession {
    QString accessToken{}; // also becomes the ERP API token
    QString refreshToken{};
    QString userId{};
    QString userName{};
    QString email{};
    QString tenantId{};
    QString tenantName{};
    QList<CompanyGroupAccess> companyGroups{};
    QStringList permissions{}; // carried along; nothing decides on them
    QString cnpj{};            // digits or formatted
    bool operationalAccessAllowed = false;
    bool requiresTenantSelection = false; // always true for staff
    bool isStaff = false;                 // the maker's staff: no seller of its own
    QString message{};
    QString drevantBaseUrl{}; // a URL or a bare host
    std::optional<qint64> hadrelUserId{};
    std::optional<qint64> hadrelPersonId{};

    // Staff always choose (unless exactly one group and no choice demanded); other users only
    // when the platform refuses operational access, demands a choice and offers two or more.
    bool needsCompanyGroupSelection() const;

    bool operator==(const PivraSession &) const = default;
};
