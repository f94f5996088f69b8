#pragma once

#include <QString>

// A code must be verified before the login completes.
struct TwoFactorChallenge {
    QString challengeId{};    // never empty; goes into the verification path
    QString deliveryTarget{}; // where the code went (a masked e-mail, say); may be empty

    bool operator==(const TwoFactorChallenge &) const = default;
};
