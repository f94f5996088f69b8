/*
 * Checks how version and build number join as "version+build", with absent or blank parts replaced
 * by "0.0.0" and "0".
 */
#include "utils/AppVersion.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(AppVersionTest, FullVersionWithDefaults) {
    struct Case {
        std::optional<QString> version, build;
        const char *expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "0.0.0+0"},
        {QString("2.3.1"), QString("17"), "2.3.1+17"},
        {QString(""), QString("  "), "0.0.0+0"},
        {QString("2.3.1"), std::nullopt, "2.3.1+0"},
    };
    for (const Case &c : cases) {
        AppVersion::set(c.version, c.build);
        EXPECT_EQ(AppVersion::getFullVersion(), QString(c.expected));
    }
    // The values are static and still hold the last case's, so initialize() must replace them with
    // the build's own.
    AppVersion::initialize();
    EXPECT_EQ(AppVersion::version(), QString(BuildSettings::kVersion));
    EXPECT_EQ(AppVersion::buildNumber(), QString(BuildSettings::kBuildNumber));
}

} // namespace
