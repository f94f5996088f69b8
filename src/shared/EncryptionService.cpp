/*
 * Seals short texts with an authenticated cipher and opens them again, along with values of an
 * older, unauthenticated form. The prefix on a value decides which reader gets it. Sealing and
 * opening the current form share one key from the secure store, which sealing may create and
 * opening may not. The older reader never touches that store and derives its key from the legacy
 * material given at construction. Failures of the cipher, the key or the encoding end in an empty
 * string.
 */
#include "shared/EncryptionService.h"

#include "BuildSettings.h"
#include "utils/StrictUtf8.h"

#include <QCryptographicHash>
#include <QDebug>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <mutex>

namespace {

// A colon is not a Base64 character, so a value of the older form can never begin with this
// prefix.
const QString kVersionPrefix = QStringLiteral("v2:");
// Sealed values depend on the key under this name; renaming the entry would cut existing ones off
// from it.
const QString kKeyEntry = QStringLiteral("tarnelo_v2.crypto.credentials_key");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// The AES block size, which is also the length of the counter-mode IV and the largest padding.
constexpr int kBlockBytes = 16;

// Serialises first-use key creation so two callers cannot each store a different key.
std::mutex keyMutex;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The result may hold null when allocation fails, so callers test it first in their chain; the
// deleter frees it on every way out.
CipherContext newContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(const QByteArray &data) {
    return reinterpret_cast<const unsigned char *>(data.constData());
}
// The non-const data() detaches a shared array, so OpenSSL writes into this array's own buffer.
unsigned char *bytes(QByteArray &data) {
    return reinterpret_cast<unsigned char *>(data.data());
}

// Strict decoding: one illegal character rejects the whole text. Characters outside Latin-1 become
// '?', which is rejected too. An empty text would decode without error, so it is refused
// separately.
std::optional<QByteArray> fromBase64(const QString &text) {
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.isEmpty())
        return std::nullopt;
    return *result;
}

} // namespace

EncryptionService::LegacyKey EncryptionService::LegacyKey::fromBuildSettings() {
    return {QByteArray(BuildSettings::kCredentialPassphrase), QByteArray(BuildSettings::kCredentialIvText)};
}

EncryptionService::EncryptionService(SecureStore &store, LegacyKey legacyKey)
    : store_(store)
    , legacyKey_(std::move(legacyKey)) {}

// Gives exactly 32 bytes or an empty array. The lock covers the read and the write together;
// releasing it between them would let two first callers each store a key.
QByteArray EncryptionService::loadKey(bool createWhenMissing) const {
    std::lock_guard lock(keyMutex);
    try {
        const std::optional<QString> stored = store_.read(kKeyEntry);
        if (stored) {
            const std::optional<QByteArray> key = fromBase64(*stored);
            if (key && key->size() == kKeyBytes)
                return *key;
            // Never replace a damaged key: values sealed under it may still be recoverable.
            qWarning().noquote() << "⚠️ [CRYPTO] Chave de credenciais inválida no armazenamento seguro";
            return {};
        }
        // Opening a value passes false: a key made now could not open something sealed earlier.
        if (!createWhenMissing)
            return {};
        QByteArray key(kKeyBytes, '\0');
        if (RAND_bytes(bytes(key), kKeyBytes) != 1)
            return {};
        // Stored before it is returned. If the write throws, the key is dropped and nothing gets
        // sealed under a key that was not kept.
        store_.write(kKeyEntry, QString::fromLatin1(key.toBase64()));
        return key;
    } catch (const SecureStoreError &e) {
        qWarning().noquote() << "⚠️ [CRYPTO] Armazenamento seguro indisponível:" << e.what();
        return {};
    }
}

// A text of 5 UTF-8 bytes becomes 12 + 5 + 16 = 33 bytes, so 44 Base64 characters, or 47 with the
// prefix.
QString EncryptionService::encrypt(const QString &text) const {
    if (text.isEmpty())
        return {};
    const QByteArray key = loadKey(true);
    if (key.isEmpty())
        return {};

    const QByteArray plain = text.toUtf8();
    // Drawn anew in each call, because repeating a nonce under the same GCM key breaks both
    // secrecy and authentication.
    QByteArray nonce(kNonceBytes, '\0');
    // GCM adds no padding, so the ciphertext is exactly as long as the plain bytes.
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(kTagBytes, '\0');
    int written = 0;
    int finalWritten = 0;
    const CipherContext ctx = newContext();
    // The order matters: choose the cipher, set the nonce length, then give key and nonce, and ask
    // for the tag only after the final step. The chain stops at the first failure.
    const bool ok =
        ctx && RAND_bytes(bytes(nonce), kNonceBytes) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
        EVP_EncryptUpdate(ctx.get(), bytes(cipher), &written, bytes(plain), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + written, &finalWritten) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    if (!ok) {
        qWarning().noquote() << "⚠️ [CRYPTO] Falha ao cifrar";
        return {};
    }
    // decryptCurrent() cuts the parts by position, so this order and the lengths must stay in step
    // with it.
    return kVersionPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString EncryptionService::decrypt(const QString &text) const {
    if (text.isEmpty())
        return {};
    if (text.startsWith(kVersionPrefix))
        return decryptCurrent(text.mid(kVersionPrefix.size()));
    return decryptLegacy(text);
}

// Unlike decrypt(), never falls back to the older reader, whose form carries no authentication
// tag.
QString EncryptionService::decryptSealed(const QString &text) const {
    if (!text.startsWith(kVersionPrefix))
        return {};
    return decryptCurrent(text.mid(kVersionPrefix.size()));
}

QString EncryptionService::decryptCurrent(const QString &payload) const {
    const std::optional<QByteArray> sealed = fromBase64(payload);
    // 28 bytes would be nonce and tag around nothing, which encrypt() never produces, so at least
    // 29 are needed.
    if (!sealed || sealed->size() <= kNonceBytes + kTagBytes)
        return {};
    const QByteArray key = loadKey(false);
    if (key.isEmpty())
        return {};

    const QByteArray nonce = sealed->left(kNonceBytes);
    const QByteArray cipher = sealed->mid(kNonceBytes, sealed->size() - kNonceBytes - kTagBytes);
    QByteArray tag = sealed->right(kTagBytes);
    QByteArray plain(cipher.size(), '\0');
    int written = 0;
    int finalWritten = 0;
    const CipherContext ctx = newContext();
    // The tag must be set before the final step, which checks it. Until that succeeds the bytes in
    // plain are unverified and must not be used.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &written, bytes(cipher), int(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
        // Fails when the value was altered or sealed under another key.
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + written, &finalWritten) == 1;
    if (!ok)
        return {};
    return decodeStrictUtf8(plain).value_or(QString());
}

QString EncryptionService::decryptLegacy(const QString &text) const {
    if (legacyKey_.passphrase.isEmpty() || legacyKey_.ivText.isEmpty())
        return {};
    const std::optional<QByteArray> cipher = fromBase64(text);
    // The padded plain text fills whole 16-byte blocks and counter mode keeps the length, so any
    // other size is damaged.
    if (!cipher || cipher->isEmpty() || cipher->size() % kBlockBytes != 0)
        return {};

    // SHA-256 gives 32 bytes, just the key length AES-256 takes.
    const QByteArray key = QCryptographicHash::hash(legacyKey_.passphrase, QCryptographicHash::Sha256);
    QByteArray iv = legacyKey_.ivText.left(kBlockBytes);
    // A longer IV text was cut to 16 bytes above; a shorter one is filled with zeros, so 10 bytes
    // get 6 more.
    iv.append(kBlockBytes - iv.size(), '\0');
    QByteArray plain(cipher->size(), '\0');
    int written = 0;
    int finalWritten = 0;
    const CipherContext ctx = newContext();
    // Counter mode with the full 128-bit big-endian counter starting at the IV.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, bytes(key), bytes(iv)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &written, bytes(*cipher), int(cipher->size())) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + written, &finalWritten) == 1;
    if (!ok)
        return {};

    // PKCS#7: 1 to 16 bytes, each holding the count.
    const int padding = static_cast<unsigned char>(plain.back());
    // This form has no tag, so the padding is the one sign of a wrong key or damaged data. A text
    // of 11 bytes ends in five bytes of value 5.
    if (padding < 1 || padding > kBlockBytes || padding > plain.size())
        return {};
    for (qsizetype i = plain.size() - padding; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain.at(i)) != padding)
            return {};
    }
    plain.chop(padding);
    return QString::fromUtf8(plain); // the older form decoded leniently
}
