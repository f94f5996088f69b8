/*
 * Tests how the platform's answer about updates is read from JSON and when it leads to a notice.
 * fromJson has to cope with fields that are missing or of another type, and isConfigured and
 * shouldNotify are then judged on the object it returns.
 */
#include "services/PivraManagedAppUpdateDecision.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

PivraManagedAppUpdateDecision decide(const char *json) {
    return PivraManagedAppUpdateDecision::fromJson(QJsonDocument::fromJson(json).object());
}

TEST(PivraManagedAppUpdateDecisionTest, NotifiesOnlyForConfiguredUpdates) {
    // Only a JSON boolean sets a flag, so the text "true" and the number 1 both read as false.
    // Either flag alone is enough to notify, but the status not_configured holds the notice back
    // even when both are set. A missing status counts as configured.
    const struct {
        const char *json;
        bool updateAvailable;
        bool forceUpdate;
        bool configured;
        bool notify;
    } cases[] = {
        {"{}", false, false, true, false},
        {R"({"updateAvailable":true})", true, false, true, true},
        {R"({"updateAvailable":"true","forceUpdate":1})", false, false, true, false},
        {R"({"status":"ok","forceUpdate":true})", false, true, true, true},
        {R"({"status":"not_configured","forceUpdate":true,"updateAvailable":true})", true, true, false,
         false},
    };
    for (const auto &c : cases) {
        const PivraManagedAppUpdateDecision d = decide(c.json);
        EXPECT_EQ(d.updateAvailable, c.updateAvailable) << c.json;
        EXPECT_EQ(d.forceUpdate, c.forceUpdate) << c.json;
        EXPECT_EQ(d.isConfigured(), c.configured) << c.json;
        EXPECT_EQ(d.shouldNotify(), c.notify) << c.json;
    }
}

TEST(PivraManagedAppUpdateDecisionTest, ReadsThePackageLeniently) {
    // The status comes as the number 7 and is read as text, and the build number 12.7 is cut to
    // 12.
    const PivraManagedAppUpdateDecision d = decide(
        R"({"status":7,"message":"Nova versão","latest":{"version":"2.1.0","downloadUrl":"https://x/app.msi",
            "buildNumber":12.7,"releaseNotes":"Correções","platform":"windows"}})");
    EXPECT_EQ(d.status, "7");
    EXPECT_EQ(d.message, QString("Nova versão"));
    ASSERT_TRUE(d.latest);
    EXPECT_EQ(d.latest->version, "2.1.0");
    EXPECT_EQ(d.latest->downloadUrl, "https://x/app.msi");
    EXPECT_EQ(d.latest->buildNumber, 12);
    EXPECT_EQ(d.latest->releaseNotes, QString("Correções"));

    const struct {
        const char *buildNumber;
        std::optional<qint64> expected;
    } builds[] = {{"\"12\"", 12},
                  {"\"abc\"", std::nullopt},
                  {"null", std::nullopt},
                  {"-3", -3},
                  {"true", std::nullopt}};
    for (const auto &b : builds) {
        // The value is pasted into the JSON as it stands, so its own quotes decide its type: "12"
        // arrives as text and is still read as 12, while true is not taken for 1.
        const QByteArray json = QByteArray(R"({"latest":{"buildNumber":)") + b.buildNumber + "}}";
        EXPECT_EQ(decide(json.constData()).latest->buildNumber, b.expected) << b.buildNumber;
    }

    // The two missing texts differ: an absent version becomes an empty string, while null release
    // notes stay without a value.
    const PivraManagedAppUpdateDecision bare = decide(R"({"latest":{"releaseNotes":null}})");
    EXPECT_EQ(bare.latest->version, "");
    EXPECT_FALSE(bare.latest->releaseNotes);
    EXPECT_FALSE(decide(R"({"latest":"2.0"})").latest) << "only an object is a package";
}

} // namespace
