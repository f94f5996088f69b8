#pragma once

#include "modules/auth/models/PivraSession.h"
#include "modules/auth/models/TwoFactorChallenge.h"

#include <optional>

// The outcome of one login step: exactly one of a challenge to verify or a session.
struct PivraLoginResult {
    std::optional<TwoFactorChallenge> challenge{};
    std::optional<PivraSession> session{};
};
