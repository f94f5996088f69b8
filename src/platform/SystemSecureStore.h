#pragma once

#include "platform/SecureStore.h"

#include <functional>
#include <memory>
#include <mutex>

// The default secret store: chooses once per process between the desktop keyring and the
// user-only file in the data directory, and then keeps to that choice. A data directory named
// with TARNELO_DATA_DIR keeps its secrets in its own file: the keyring is one per user, and
// would mix that directory's secrets (endpoint settings, the credential key) with those of the
// user's own installation. Otherwise the keyring is used when one answers.
class SystemSecureStore : public SecureStore {
public:
    // The desktop keyring, or none when no keyring answers.
    using KeyringFactory = std::function<std::unique_ptr<SecureStore>()>;

    SystemSecureStore();
    explicit SystemSecureStore(KeyringFactory keyring);

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    SecureStore &backend();

    KeyringFactory keyring_;
    std::once_flag chosen_;
    std::unique_ptr<SecureStore> backend_;
};
