/*
 * Holds key-value pairs in a hash; the failure check comes first in each operation, so a simulated
 * failure changes neither the pairs nor the count.
 */
#include "platform/InMemorySecureStore.h"

std::optional<QString> InMemorySecureStore::read(const QString &key) {
    failIfAsked();
    const auto it = values_.constFind(key);
    if (it == values_.cend())
        return std::nullopt;
    return *it;
}

void InMemorySecureStore::write(const QString &key, const QString &value) {
    failIfAsked();
    values_.insert(key, value);
    // Counts completed writes, including ones that overwrite a key.
    ++writeCount_;
}

void InMemorySecureStore::remove(const QString &key) {
    failIfAsked();
    values_.remove(key);
}

void InMemorySecureStore::failIfAsked() const {
    if (failing_)
        throw SecureStoreError(QStringLiteral("simulated secure store failure"));
}
