#include "platform/SystemSecureStore.h"

#include "platform/FileSecureStore.h"
#include "platform/KeychainSecureStore.h"

#include <QDebug>

SecureStore &SystemSecureStore::backend() {
    std::call_once(chosen_, [this] {
        auto keychain = std::make_unique<KeychainSecureStore>(QStringLiteral("Tarnelo"));
        if (keychain->isAvailable()) {
            backend_ = std::move(keychain);
            return;
        }
        qWarning().noquote()
            << "⚠️ [SECURE STORE] Nenhum chaveiro do sistema respondeu; usando arquivo restrito"
            << FileSecureStore::defaultPath();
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
