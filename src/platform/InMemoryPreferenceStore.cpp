/*
 * Applies each change to a hash and then calls written(), which either throws or counts it.
 */
#include "platform/InMemoryPreferenceStore.h"

std::optional<PreferenceStore::Value> InMemoryPreferenceStore::value(const QString &key) const {
    const auto it = values_.constFind(key);
    if (it == values_.cend())
        return std::nullopt;
    return *it;
}

void InMemoryPreferenceStore::setValue(const QString &key, const Value &value) {
    values_.insert(key, value);
    written();
}

void InMemoryPreferenceStore::remove(const QString &key) {
    // Removing an absent key still counts as a write.
    values_.remove(key);
    written();
}

void InMemoryPreferenceStore::written() {
    // Throwing comes before counting, so a failed change leaves writeCount_ as it was.
    if (failWrites_)
        throw PreferenceError(QStringLiteral("simulated preference write failure"));
    ++writeCount_;
}
