#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The secret store could not be read or written. Callers decide what that means for them.
class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString &message);
};

// Texts that must not sit in clear in the preference file (endpoint settings, the key that
// protects saved credentials). Every failure throws SecureStoreError; a missing key is not a
// failure and reads as nothing.
//
// Services receive a SecureStore by reference; instance() is the process-wide default.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    // Removing a key that is not there succeeds.
    virtual void remove(const QString &key) = 0;

    // The desktop keyring when one answers, else a user-only file in the data directory. The
    // reference stays valid for good and always reaches the store installed now.
    static SecureStore &instance();
    // Replaces the default store (tests); nullptr goes back to a new system store.
    static void setInstance(std::shared_ptr<SecureStore> store);
};
