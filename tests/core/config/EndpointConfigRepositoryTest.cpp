/*
 * Pins how the service addresses are cleaned up and how they travel to and from the secure store.
 * The first tests call the AppConfig text functions directly; the rest save and load through
 * short-lived repositories over an in-memory store, so state passes between steps through the
 * store alone. Expected platform defaults are computed from AppConfig and not written out, so
 * these tests hold when the default address changes.
 */
#include "core/config/EndpointConfigRepository.h"
#include "core/config/AppConfig.h"
#include "platform/InMemorySecureStore.h"

#include <gtest/gtest.h>

namespace {

using Repo = EndpointConfigRepository;

// Remembers the order of writes and removals, to check the order the settings are saved in.
class RecordingSecureStore : public InMemorySecureStore {
public:
    // Logs before delegating, as "write key=value", so a test sees the exact text that reaches the
    // store and its place among the removals.
    void write(const QString &key, const QString &value) override {
        log << "write " + key + "=" + value;
        InMemorySecureStore::write(key, value);
    }
    void remove(const QString &key) override {
        log << "remove " + key;
        InMemorySecureStore::remove(key);
    }
    QStringList log;
};

// One trailing slash goes, not the whole run: a base ending in two slashes keeps one. Blank input
// stays blank here; load() is what replaces a blank platform address by the default.
TEST(AppConfigTest, NormalisesBaseUrls) {
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"  http://api.local:8080/ ", "http://api.local:8080"},
        {"http://api.local//", "http://api.local/"},
        {"https://api.local/v1", "https://api.local/v1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppConfig::normalizeBaseUrl(c.in), c.out) << c.in;
}

// The host is compared as a whole: letter case, scheme, port and path do not matter, and the
// result is the direct address without the typed port or path. A subdomain is a different host and
// keeps its own address.
TEST(AppConfigTest, PublicPlatformHostBecomesTheDirectAddress) {
    const QString host = AppConfig::pivraPublicHost();
    const QString direct = AppConfig::normalizeBaseUrl(AppConfig::defaultPivraApiBaseUrl());
    ASSERT_FALSE(host.isEmpty());
    EXPECT_TRUE(direct.startsWith("http")) << direct.toStdString();
    EXPECT_EQ(AppConfig::normalizePivraApiBaseUrl("https://" + host.toUpper() + "/api/x/ "), direct);
    EXPECT_EQ(AppConfig::normalizePivraApiBaseUrl(" http://" + host + ":8443/"), direct);
    EXPECT_EQ(AppConfig::normalizePivraApiBaseUrl("https://outro." + host + "/"), "https://outro." + host);
    EXPECT_EQ(AppConfig::normalizePivraApiBaseUrl("http://127.0.0.1:9000/"), "http://127.0.0.1:9000");
    EXPECT_EQ(AppConfig::normalizePivraApiBaseUrl("nao e url/"), "nao e url") << "kept as typed";
    EXPECT_EQ(AppConfig::normalizePivraApiBaseUrl(host), host) << "a bare host has no host part to compare";
}

TEST(EndpointConfigRepositoryTest, NothingStoredGivesTheDefaults) {
    InMemorySecureStore store;
    const EndpointConfig config = Repo(store).load();
    EXPECT_EQ(config.pivraApiBaseUrl, AppConfig::normalizeBaseUrl(AppConfig::defaultPivraApiBaseUrl()));
    EXPECT_TRUE(config.hasPivraApi());
    EXPECT_EQ(config.drevantApiBaseUrl, "");
    EXPECT_FALSE(config.drevantTestMode);
    EXPECT_EQ(config.drevantTestBaseUrl, "");
    EXPECT_EQ(config, Repo::defaults());
}

TEST(EndpointConfigRepositoryTest, ReadsStoredTextsTrimmedAndNormalised) {
    InMemorySecureStore store;
    store.write(Repo::keyPivraApiBaseUrl(), "  http://127.0.0.1:9000/  ");
    store.write(Repo::keyDrevantApiBaseUrl(), " https://erp.local:8443/ ");
    store.write(Repo::keyDrevantTestBaseUrl(), "http://127.0.0.1:3000//");
    store.write(Repo::keyDrevantTestMode(), "TRUE ");
    EXPECT_EQ(Repo(store).load(), (EndpointConfig{"http://127.0.0.1:9000", "https://erp.local:8443", true,
                                                  "http://127.0.0.1:3000/"}));

    store.write(Repo::keyPivraApiBaseUrl(), "   ");
    EXPECT_EQ(Repo(store).load().pivraApiBaseUrl, Repo::defaults().pivraApiBaseUrl)
        << "blank gives the default";
    // The public host is replaced on reading too, so an address stored in that form still loads as
    // the direct one.
    store.write(Repo::keyPivraApiBaseUrl(), "https://" + AppConfig::pivraPublicHost() + "/login");
    EXPECT_EQ(Repo(store).load().pivraApiBaseUrl, Repo::defaults().pivraApiBaseUrl);
}

// Blanks around the word and its case are ignored; the other texts, "1" and "yes" included, read
// as off without an error.
TEST(EndpointConfigRepositoryTest, TestModeIsOnOnlyForTheWordTrue) {
    const struct {
        const char *stored;
        bool on;
    } cases[] = {{"true", true}, {" TRUE ", true}, {"True", true}, {"1", false},
                 {"yes", false}, {"sim", false},   {"", false},    {"truex", false}};
    for (const auto &c : cases) {
        InMemorySecureStore store;
        store.write(Repo::keyDrevantTestMode(), c.stored);
        EXPECT_EQ(Repo(store).load().drevantTestMode, c.on) << c.stored;
    }
}

TEST(EndpointConfigRepositoryTest, SaveWritesInOrderAndRemovesBlankAddresses) {
    RecordingSecureStore store;
    // The qualified call skips the recording override, so this old value is in the store but not
    // in the log compared below.
    store.InMemorySecureStore::write(Repo::keyDrevantTestBaseUrl(), "http://old");
    Repo(store).save(EndpointConfig{" http://127.0.0.1:9000/ ", "", false, "  "});
    // Blank addresses are removed and not written as empty text, while the flag is written even
    // when it is false.
    EXPECT_EQ(store.log, (QStringList{"write " + Repo::keyPivraApiBaseUrl() + "=http://127.0.0.1:9000",
                                      "remove " + Repo::keyDrevantApiBaseUrl(),
                                      "write " + Repo::keyDrevantTestMode() + "=false",
                                      "remove " + Repo::keyDrevantTestBaseUrl()}));
    EXPECT_FALSE(store.read(Repo::keyDrevantTestBaseUrl()).has_value());

    Repo(store).save(EndpointConfig{"", "http://erp/", true, "http://127.0.0.1:3000/"});
    EXPECT_FALSE(store.read(Repo::keyPivraApiBaseUrl()).has_value());
    EXPECT_EQ(Repo(store).load(),
              (EndpointConfig{Repo::defaults().pivraApiBaseUrl, "http://erp", true, "http://127.0.0.1:3000"}))
        << "a saved blank platform address reads back as the default";
}

TEST(EndpointConfigRepositoryTest, LeavingTestModeKeepsTheAddresses) {
    InMemorySecureStore store;
    Repo(store).save(EndpointConfig{"http://127.0.0.1:9000", "http://erp", true, "http://127.0.0.1:3000"});
    // Called without arguments, it stores test mode off and no test address; the other two
    // settings stay.
    Repo(store).saveDrevantTestConfig();
    EXPECT_EQ(Repo(store).load(), (EndpointConfig{"http://127.0.0.1:9000", "http://erp", false, ""}));
    EXPECT_EQ(store.read(Repo::keyDrevantTestMode()), QString("false"));
}

TEST(EndpointConfigRepositoryTest, StoreFailuresReachTheCaller) {
    InMemorySecureStore store;
    // A failed read must not look like an empty store, which would load as the defaults.
    store.setFailing(true);
    EXPECT_THROW(Repo(store).load(), SecureStoreError);
    EXPECT_THROW(Repo(store).save(Repo::defaults()), SecureStoreError);
    EXPECT_THROW(Repo(store).saveDrevantTestConfig(), SecureStoreError);
}

} // namespace
