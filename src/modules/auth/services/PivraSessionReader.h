#pragma once

#include "modules/auth/models/PivraLoginResult.h"

#include <QJsonObject>

#include <optional>

// Turns the identity platform's answers into sessions, challenges and groups. Missing parts fall
// back to other parts of the answer; what cannot be read at all is an ApiException with the
// user's text.
class PivraSessionReader {
public:
    // A login or verification answer: a challenge (honoured for staff only) or a session.
    static PivraLoginResult loginResult(const QJsonObject &answer);
    static PivraSession sessionFromPayload(const QJsonObject &payload);
    // The challenge an answer demands, if any.
    static std::optional<TwoFactorChallenge> twoFactorChallenge(const QJsonObject &payload);
    static bool isStaffPayload(const QJsonObject &payload);

    // An item of the staff or tenant listings.
    static CompanyGroupAccess groupFromTenantMap(const QJsonObject &item);
    // One group per key (tenant id, else id), at the place its key first occurs; a later group
    // with the same key replaces the earlier one there.
    static QList<CompanyGroupAccess> uniqueGroups(const QList<CompanyGroupAccess> &groups);
    // The session of a chosen group from its operational-context answer.
    static PivraSession sessionFromRuntimeContext(const PivraSession &old, const CompanyGroupAccess &group,
                                                  const QJsonObject &answer);
};
