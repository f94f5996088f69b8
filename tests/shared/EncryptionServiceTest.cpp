/*
 * Checks that EncryptionService seals text into "v2:" values, still reads the older form without
 * that prefix, and answers with an empty string when it can do neither. The service keeps its key
 * in a secure store, here an in-memory one that counts writes and can be told to fail. The write
 * count shows when a key was made: one on first encryption, none for empty text or for reading the
 * older form.
 */
#include "shared/EncryptionService.h"
#include "platform/InMemorySecureStore.h"

#include <gtest/gtest.h>

namespace {

// Older-form vectors made with the openssl command line, not with this code:
//   key = SHA-256 of the pass phrase, iv = the IV text plus one zero byte
//   printf '<text><PKCS#7 padding>' | openssl enc -aes-256-ctr -K <key> -iv <iv> -nopad | base64
const EncryptionService::LegacyKey kTestLegacyKey{"kat-pass-phrase-for-tests-030!", "kat-iv-text-015"};

class EncryptionServiceTest : public testing::Test {
protected:
    // The service is built from the store, so the store must stay declared first: members are
    // initialised in this order and destroyed in reverse.
    InMemorySecureStore store;
    EncryptionService service{store, kTestLegacyKey};
};

TEST_F(EncryptionServiceTest, RoundTripsAnyText) {
    for (const QString &text : {QString("usuario@empresa"), QString("Senha: ação, São Paulo"),
                                QString("🚚🔑 x"), QString(200, QChar(u'é'))}) {
        const QString sealed = service.encrypt(text);
        EXPECT_TRUE(sealed.startsWith("v2:")) << sealed.toStdString();
        EXPECT_FALSE(sealed.contains(text));
        EXPECT_EQ(service.decrypt(sealed), text);
        EXPECT_EQ(EncryptionService(store).decrypt(sealed), text) << "the key is the stored one";
    }
}

TEST_F(EncryptionServiceTest, SameTextSealsDifferentlyEachTime) {
    EXPECT_NE(service.encrypt("senha"), service.encrypt("senha"));
    // Two calls, one write: the second must reuse the key the first one stored, so the difference
    // between the values cannot come from a new key.
    EXPECT_EQ(store.writeCount(), 1) << "one key, made on first use";
}

TEST_F(EncryptionServiceTest, EmptyGivesEmpty) {
    EXPECT_EQ(service.encrypt(""), "");
    EXPECT_EQ(service.decrypt(""), "");
    EXPECT_EQ(store.writeCount(), 0);
}

TEST_F(EncryptionServiceTest, DamagedOrForeignValuesGiveEmpty) {
    const QString sealed = service.encrypt("senha secreta");
    QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());

    QByteArray flipped = raw;
    flipped[14] = char(flipped[14] ^ 0x01); // inside the ciphertext
    QByteArray badTag = raw;
    badTag[badTag.size() - 1] = char(badTag.back() ^ 0x80);
    const auto encoded = [](const QByteArray &b) { return "v2:" + QString::fromLatin1(b.toBase64()); };

    InMemorySecureStore otherStore;
    EncryptionService otherKey(otherStore, kTestLegacyKey);
    // Without this call otherStore would hold no key, and the wrong-key case would only repeat the
    // noKey one.
    otherKey.encrypt("makes a different key");
    InMemorySecureStore emptyStore;
    const EncryptionService noKey(emptyStore, kTestLegacyKey);

    const struct {
        const char *what;
        QString value;
        const EncryptionService &reader;
    } cases[] = {
        {"flipped ciphertext bit", encoded(flipped), service},
        {"flipped tag bit", encoded(badTag), service},
        {"truncated", encoded(raw.left(raw.size() - 3)), service},
        {"nonce and tag only", encoded(raw.left(28)), service},
        {"not Base64", "v2:@@@não é base64@@@", service},
        {"prefix only", "v2:", service},
        {"wrong key", sealed, otherKey},
        {"no key stored at all", sealed, noKey},
        {"older form, not Base64", "%%%", service},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.reader.decrypt(c.value), "") << c.what;
}

TEST_F(EncryptionServiceTest, SecureStoreFailureGivesEmptyAndNeverReplacesTheKey) {
    const QString sealed = service.encrypt("senha");
    // The key exists by now, so a failed read must not be taken for a missing key.
    store.setFailing(true);
    EXPECT_EQ(service.encrypt("outra"), "");
    EXPECT_EQ(service.decrypt(sealed), "");
    store.setFailing(false);
    EXPECT_EQ(service.decrypt(sealed), "senha") << "a failed read must not have made a new key";
    EXPECT_EQ(store.writeCount(), 1);
}

TEST_F(EncryptionServiceTest, DamagedStoredKeyGivesEmptyAndIsNeverReplaced) {
    // Replacing it would orphan every value sealed so far; the entry name is part of the format.
    const QString keyEntry = "tarnelo_v2.crypto.credentials_key";
    const QString sealed = service.encrypt("senha");
    // The second value is well-formed Base64 of 16 bytes, so a check of the encoding alone would
    // let it through.
    for (const QString &damaged :
         {QString("não é base64!"), QString::fromLatin1(QByteArray(16, 'k').toBase64()), QString("")}) {
        SCOPED_TRACE(damaged.toStdString());
        store.write(keyEntry, damaged);
        const int writes = store.writeCount();
        EXPECT_EQ(service.encrypt("outra"), "");
        EXPECT_EQ(service.decrypt(sealed), "");
        EXPECT_EQ(store.read(keyEntry), damaged);
        EXPECT_EQ(store.writeCount(), writes);
    }
}

TEST_F(EncryptionServiceTest, KeyIsNotStoredWhenTheStoreRefusesIt) {
    InMemorySecureStore failing;
    failing.setFailing(true);
    EXPECT_EQ(EncryptionService(failing, kTestLegacyKey).encrypt("senha"), "");
}

TEST_F(EncryptionServiceTest, ReadsTheOlderFormFromKnownAnswers) {
    EXPECT_EQ(service.decrypt("5egW9PjGpN8QhU0Wew5fUg=="), "usuario@empresa");
    EXPECT_EQ(service.decrypt("0VjEVinA68y2S1JEThxLP0Xy41hb/w3jHFu6h38LDZU="), "Ação São Paulo 🚚");
    // Sixteen bytes fill a block, so PKCS#7 adds a whole block of padding and 32 bytes are
    // encoded.
    EXPECT_EQ(service.decrypt("oKpRpr6a/ahN0VwGfRlbNTrCA9fRdRf5BkGgnWURF48="), "0123456789abcdef");
    EXPECT_EQ(store.writeCount(), 0) << "reading the older form needs no new key";
}

TEST_F(EncryptionServiceTest, OlderFormWithBadPaddingOrKeyGivesEmpty) {
    // Counter mode carries a flipped ciphertext bit to the same plaintext bit: the single padding
    // byte of the 15-byte text turns from 1 to 0.
    EXPECT_EQ(service.decrypt("5egW9PjGpN8QhU0Wew5fUw=="), "") << "padding byte 0";
    // Twenty Base64 characters make 15 bytes, one short of a block of 16.
    EXPECT_EQ(service.decrypt("5egW9PjGpN8QhU0Wew5f"), "") << "not a whole block";
    // "senha123" with eight padding bytes of 8, then the same with 5 in the first of them.
    EXPECT_EQ(service.decrypt("4/4N/eue+ax94DVsFnU2Ww=="), "senha123");
    // The last byte still says 8, so this is refused only if the other padding bytes are compared
    // too.
    EXPECT_EQ(service.decrypt("4/4N/eue+axw4DVsFnU2Ww=="), "") << "first padding byte wrong";
    EncryptionService unconfigured(store, {});
    EXPECT_EQ(unconfigured.decrypt("5egW9PjGpN8QhU0Wew5fUg=="), "") << "no pass phrase in this build";
}

} // namespace
