#pragma once

#include "platform/SecureStore.h"

#include <memory>
#include <mutex>

// The default secret store: asks once per process whether a desktop keyring answers and then
// keeps to that choice, the keyring or the user-only file in the data directory.
class SystemSecureStore : public SecureStore {
public:
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    SecureStore &backend();

    std::once_flag chosen_;
    std::unique_ptr<SecureStore> backend_;
};
