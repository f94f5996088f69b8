/*
 * Forwards reads, writes and removals to a single backend, picked at the first access and not at
 * construction. The default constructor supplies a factory that returns the keychain only when it
 * reports itself available. A null result from the factory leads to the file store.
 */
#include "platform/SystemSecureStore.h"

#include "platform/AppPaths.h"
#include "platform/FileSecureStore.h"
#include "platform/KeychainSecureStore.h"

#include <QDebug>

SystemSecureStore::SystemSecureStore()
    : SystemSecureStore([]() -> std::unique_ptr<SecureStore> {
        auto keychain = std::make_unique<KeychainSecureStore>(QStringLiteral("Tarnelo"));
        if (!keychain->isAvailable())
            return nullptr;
        return keychain;
    }) {}

SystemSecureStore::SystemSecureStore(KeyringFactory keyring)
    : keyring_(std::move(keyring)) {}

SecureStore &SystemSecureStore::backend() {
    // Threads arriving together wait until one has chosen, so backend_ is set before it is
    // dereferenced. If choosing throws, the flag stays open and the next access tries again.
    std::call_once(chosen_, [this] {
        if (AppPaths::dataDirectoryOverridden()) {
            qInfo().noquote()
                << "[SECURE STORE] Pasta de dados própria (TARNELO_DATA_DIR); usando arquivo restrito"
                << FileSecureStore::defaultPath();
        } else if (std::unique_ptr<SecureStore> keyring = keyring_()) {
            backend_ = std::move(keyring);
            // Leaves only the lambda, before the file store would replace the keyring.
            return;
        } else {
            qWarning().noquote()
                << "⚠️ [SECURE STORE] Nenhum chaveiro do sistema respondeu; usando arquivo restrito"
                << FileSecureStore::defaultPath();
        }
        backend_ = std::make_unique<FileSecureStore>(FileSecureStore::defaultPath());
    });
    return *backend_;
}

std::optional<QString> SystemSecureStore::read(const QString &key) {
    return backend().read(key);
}

void SystemSecureStore::write(const QString &key, const QString &value) {
    backend().write(key, value);
}

void SystemSecureStore::remove(const QString &key) {
    backend().remove(key);
}
