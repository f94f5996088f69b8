/*
 * Decides from the session's flags and group count whether a group must be chosen.
 */
#include "modules/auth/models/PivraSession.h"

bool PivraSession::needsCompanyGroupSelection() const {
    // Zero groups also count as not one, so staff without groups are asked too.
    if (isStaff)
        return requiresTenantSelection || companyGroups.size() != 1;
    return !operationalAccessAllowed && requiresTenantSelection && companyGroups.size() >= 2;
}
