#pragma once

#include "platform/SecureStore.h"

// The desktop's secret service (libsecret / KWallet / Windows credential store) through
// QtKeychain. Its jobs are asynchronous; each call here waits for its job in a local event loop.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(const QString &service);

    // True when a keyring answers at all (a missing entry is an answer).
    bool isAvailable();

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    const QString service_;
};
