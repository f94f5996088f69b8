#include "platform/SecureStore.h"

#include "platform/SystemSecureStore.h"

#include <mutex>

SecureStoreError::SecureStoreError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

namespace {
std::mutex instanceMutex;
std::shared_ptr<SecureStore> defaultInstance;
} // namespace

SecureStore &SecureStore::instance() {
    std::lock_guard lock(instanceMutex);
    if (!defaultInstance)
        defaultInstance = std::make_shared<SystemSecureStore>();
    return *defaultInstance;
}

void SecureStore::setInstance(std::shared_ptr<SecureStore> store) {
    std::lock_guard lock(instanceMutex);
    defaultInstance = std::move(store);
}
