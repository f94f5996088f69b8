#pragma once

#include "modules/auth/models/PivraLoginResult.h"
#include "services/PivraManagedAppUpdateDecision.h"

#include <functional>
#include <optional>

// What the login asks of the person in front of the screen. The login screen answers with its
// dialogs; tests answer from a script. The login calls these from its worker: an implementation
// that shows widgets must do so on the user-interface thread and wait for the answer.
class LoginInteraction {
public:
    using Verify = std::function<PivraLoginResult(const QString &code)>;

    virtual ~LoginInteraction() = default;

    // The code of a two-factor challenge, checked with `verify` (as often as the user tries);
    // the session it gave, or none when the user cancelled or got another challenge.
    virtual std::optional<PivraSession> twoFactorSession(const TwoFactorChallenge &challenge,
                                                         const Verify &verify) = 0;
    virtual std::optional<CompanyGroupAccess> chooseCompanyGroup(const QList<CompanyGroupAccess> &groups) = 0;
    // The update notice: true to go on with the login.
    virtual bool confirmUpdate(const PivraManagedAppUpdateDecision &decision) = 0;
    // The line under the status pill; empty clears it.
    virtual void setStatus(const QString &status) = 0;
    // Whether the login screen is still there to show anything.
    virtual bool isShown() const = 0;
};
