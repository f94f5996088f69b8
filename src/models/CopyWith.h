#pragma once

#include <optional>

namespace rowmodel {

// The step of a model's copyWith: a change given with a value replaces the member; one left as
// none keeps it, so copyWith can never clear a member.
template <typename T, typename U> void replaceIfGiven(T &member, const std::optional<U> &change) {
    if (change)
        member = *change;
}

} // namespace rowmodel
