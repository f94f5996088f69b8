/*
 * Routes the process-wide secret store through a stateless forwarder that looks up the installed
 * store on each call, so setInstance takes effect for references handed out earlier.
 */
#include "platform/SecureStore.h"

#include "platform/ReplaceableDefault.h"
#include "platform/SystemSecureStore.h"

SecureStoreError::SecureStoreError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

namespace {
ReplaceableDefault<SecureStore> &installed() {
    static ReplaceableDefault<SecureStore> store([] { return std::make_shared<SystemSecureStore>(); });
    return store;
}

class DefaultSecureStore final : public SecureStore {
public:
    // The shared pointer from get() lives until the call returns, which keeps a store replaced
    // meanwhile alive.
    std::optional<QString> read(const QString &key) override { return installed().get()->read(key); }
    void write(const QString &key, const QString &value) override { installed().get()->write(key, value); }
    void remove(const QString &key) override { installed().get()->remove(key); }
};
} // namespace

SecureStore &SecureStore::instance() {
    static DefaultSecureStore forwarder;
    return forwarder;
}

void SecureStore::setInstance(std::shared_ptr<SecureStore> store) {
    installed().set(std::move(store));
}
