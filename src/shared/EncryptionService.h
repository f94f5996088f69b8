#pragma once

#include "platform/SecureStore.h"

#include <QByteArray>
#include <QString>

// Seals short texts (the saved ERP login) for the preference file.
//
// A value is "v2:" followed by Base64 of nonce (12 bytes) | ciphertext | tag (16 bytes), AES-256-GCM
// under a random 256-bit key that is made on first use and kept in the secure store, with a fresh
// random nonce for every value. Values of the older form (Base64 of AES-256-CTR with a fixed IV
// and a key derived from a pass phrase of the build) are still read so that saved logins survive
// the upgrade, but never written.
//
// Empty in gives empty out, and any failure gives empty: callers read that as "no saved
// credentials", so a lost key or a tampered value only means logging in again.
class EncryptionService {
public:
    // Key material of the older form; empty fields mean such values cannot be read.
    struct LegacyKey {
        QByteArray passphrase;
        QByteArray ivText;
        static LegacyKey fromBuildSettings();
    };

    explicit EncryptionService(SecureStore &store = SecureStore::instance(),
                               LegacyKey legacyKey = LegacyKey::fromBuildSettings());

    QString encrypt(const QString &text) const;
    QString decrypt(const QString &text) const;
    // Only values this build sealed ("v2:"); anything else, the older form included, reads as
    // empty. For secrets that never existed in the older form (the ERP tokens).
    QString decryptSealed(const QString &text) const;

private:
    // The stored key; creates and stores one only when the store holds none. Empty on failure.
    QByteArray loadKey(bool createWhenMissing) const;
    QString decryptCurrent(const QString &payload) const;
    QString decryptLegacy(const QString &text) const;

    SecureStore &store_;
    LegacyKey legacyKey_;
};
