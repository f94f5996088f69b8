/*
 * Exercises how the theme mode and the two custom colours are read at start, changed and kept. One
 * table fills the preference store and checks the mode after initialize, including a one-time
 * migration guarded by a stored flag; another checks which variant and colours each mode yields.
 * The remaining tests cover restarts and stores that refuse to write. A choice made before the
 * flag exists can be migrated away, so the order of initialize and setMode matters.
 */
#include "providers/ThemeProvider.h"
#include "platform/InMemoryPreferenceStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Variant = ThemeProvider::Variant;

// The store's content before the start and what is expected after it. The stored text is checked
// apart from the mode because the two may differ: an unknown text reads as light but stays stored.
struct StartCase {
    // Also used as the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there, without spaces.
    const char *name;
    std::function<void(PreferenceStore &)> stored;
    AppThemeMode expectedMode;
    std::optional<QString> expectedStoredMode;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const StartCase &c, std::ostream *os) {
    *os << c.name;
}

class ThemeProviderStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(ThemeProviderStartTest, ReadsTheStoredModeAndMigratesOnce) {
    InMemoryPreferenceStore preferences;
    GetParam().stored(preferences);
    ThemeProvider provider(preferences);
    // Attached before initialize, so that its one signal is counted.
    QSignalSpy changed(&provider, &ThemeProvider::changed);

    provider.initialize();

    EXPECT_EQ(provider.mode(), GetParam().expectedMode);
    EXPECT_EQ(preferences.getString(ThemeProvider::kModeKey), GetParam().expectedStoredMode);
    EXPECT_EQ(preferences.getBool(ThemeProvider::kMigrationKey), true);
    EXPECT_EQ(changed.count(), 1);
    // A second call must neither read again nor signal, so the count stays at 1.
    provider.initialize();
    EXPECT_EQ(changed.count(), 1) << "initialises only once";
}

// Without the flag, a missing mode, a mode that is not text, and "system" are all replaced by
// "light". Other texts stay as stored, and only an exact match is recognised, so "DARK" reads as
// light.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeProviderStartTest,
    testing::Values(StartCase{"FirstStartWritesLightAndTheFlag", [](PreferenceStore &) {},
                              AppThemeMode::light, "light"},
                    StartCase{"SystemFromBeforeTheFlagReadsLight",
                              [](PreferenceStore &p) { p.setString(ThemeProvider::kModeKey, "system"); },
                              AppThemeMode::light, "light"},
                    StartCase{"SystemChosenAfterTheMigrationStays",
                              [](PreferenceStore &p) {
                                  p.setString(ThemeProvider::kModeKey, "system");
                                  // With the flag already set, "system" counts as the user's own
                                  // choice and is left alone.
                                  p.setBool(ThemeProvider::kMigrationKey, true);
                              },
                              AppThemeMode::system, "system"},
                    StartCase{"DarkFromBeforeTheFlagStaysDark",
                              [](PreferenceStore &p) { p.setString(ThemeProvider::kModeKey, "dark"); },
                              AppThemeMode::dark, "dark"},
                    StartCase{"ComparisonIsExact",
                              [](PreferenceStore &p) { p.setString(ThemeProvider::kModeKey, "DARK"); },
                              AppThemeMode::light, "DARK"},
                    StartCase{"UnknownTextReadsLight",
                              [](PreferenceStore &p) {
                                  p.setString(ThemeProvider::kModeKey, "sépia");
                                  p.setBool(ThemeProvider::kMigrationKey, true);
                              },
                              AppThemeMode::light, "sépia"},
                    StartCase{"NonTextModeReadsLightAndIsReplaced",
                              [](PreferenceStore &p) { p.setInt(ThemeProvider::kModeKey, 2); },
                              AppThemeMode::light, "light"}),
    [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

// A mode, the custom colour switch, and the variant and two colours they should give.
struct ActiveCase {
    const char *name;
    AppThemeMode mode;
    bool custom;
    ThemeProvider::ActiveTheme expected;
};

void PrintTo(const ActiveCase &c, std::ostream *os) {
    *os << c.name;
}

class ThemeProviderActiveThemeTest : public testing::TestWithParam<ActiveCase> {};

TEST_P(ThemeProviderActiveThemeTest, PicksVariantAndColours) {
    InMemoryPreferenceStore preferences;
    ThemeProvider provider(preferences);
    // The colours are set in all cases, including those with the switch off, to show that they are
    // then ignored in favour of the defaults.
    provider.setPrimaryColor(0xFF1565C0);
    provider.setSecondaryColor(0xFFC62828);
    provider.setUseCustomColors(GetParam().custom);
    provider.setMode(GetParam().mode);
    EXPECT_EQ(provider.activeTheme(), GetParam().expected);
}

constexpr Argb kP = ThemeProvider::kDefaultPrimary;
constexpr Argb kS = ThemeProvider::kDefaultSecondary;

// The mode alone picks the variant and the switch alone picks the colours. System mode maps to a
// light variant of its own and does not ask the platform.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeProviderActiveThemeTest,
    testing::Values(
        ActiveCase{"LightDefaults", AppThemeMode::light, false, {Variant::light, kP, kS}},
        ActiveCase{
            "SystemIsTheBrandLightVariant", AppThemeMode::system, false, {Variant::lightSystem, kP, kS}},
        ActiveCase{"DarkDefaults", AppThemeMode::dark, false, {Variant::dark, kP, kS}},
        ActiveCase{"LightCustom", AppThemeMode::light, true, {Variant::light, 0xFF1565C0, 0xFFC62828}},
        ActiveCase{
            "SystemCustom", AppThemeMode::system, true, {Variant::lightSystem, 0xFF1565C0, 0xFFC62828}},
        ActiveCase{"DarkCustom", AppThemeMode::dark, true, {Variant::dark, 0xFF1565C0, 0xFFC62828}}),
    [](const testing::TestParamInfo<ActiveCase> &info) { return std::string(info.param.name); });

TEST(ThemeProviderTest, ChoicesSurviveARestart) {
    InMemoryPreferenceStore preferences;
    preferences.setString(ThemeProvider::kModeKey, "system"); // an installation from before the flag
    {
        ThemeProvider first(preferences);
        first.initialize();
        // The old "system" has been migrated to light, and the flag is now stored. Only a choice
        // made after this point survives the next start.
        ASSERT_EQ(first.mode(), AppThemeMode::light);
        first.setMode(AppThemeMode::system);
        first.setUseCustomColors(true);
        first.setPrimaryColor(0xFFC62828);
        first.setSecondaryColor(0xFF2E7D32);
    }
    // 0xFFC62828 is 4291176488; squeezed into a signed 32-bit integer it would come back as
    // -3790808.
    EXPECT_EQ(preferences.getInt(ThemeProvider::kPrimaryColorKey), 0xFFC62828LL)
        << "ARGB above 2^31 is kept as a positive 64-bit integer";

    ThemeProvider second(preferences);
    second.initialize();
    EXPECT_EQ(second.mode(), AppThemeMode::system);
    EXPECT_EQ(second.activeTheme(),
              (ThemeProvider::ActiveTheme{Variant::lightSystem, 0xFFC62828, 0xFF2E7D32}));
}

TEST(ThemeProviderTest, CustomColoursOffKeepsTheStoredOnesForLater) {
    InMemoryPreferenceStore preferences;
    preferences.setBool(ThemeProvider::kUseCustomColorsKey, true);
    preferences.setInt(ThemeProvider::kPrimaryColorKey, 0xFF1565C0);
    // Adding 2^32 to -13730510 gives 4281236786, which is 0xFF2E7D32. The provider must therefore
    // read the low 32 bits, whatever the sign.
    preferences.setInt(ThemeProvider::kSecondaryColorKey, -13730510); // 0xFF2E7D32 from a signed store
    ThemeProvider provider(preferences);
    provider.initialize();
    EXPECT_EQ(provider.activeTheme().secondary, 0xFF2E7D32u);

    // The switch changes only which colours are shown. The stored colours stay, so switching back
    // on needs no new choice.
    provider.setUseCustomColors(false);
    EXPECT_EQ(provider.activeTheme().primary, ThemeProvider::kDefaultPrimary);
    EXPECT_EQ(preferences.getInt(ThemeProvider::kPrimaryColorKey), 0xFF1565C0LL);

    provider.setUseCustomColors(true);
    EXPECT_EQ(provider.activeTheme().primary, 0xFF1565C0u);
}

TEST(ThemeProviderTest, ChangeShowsAtOnceEvenWhenTheWriteFails) {
    InMemoryPreferenceStore preferences;
    ThemeProvider provider(preferences);
    provider.initialize();
    // Set after initialize, so the migration is written normally and only the change below meets
    // the failure.
    preferences.setFailWrites(true);
    QSignalSpy changed(&provider, &ThemeProvider::changed);

    // The new mode is in place and signalled before the write is tried; the exception only tells
    // the caller that it was not kept.
    EXPECT_THROW(provider.setMode(AppThemeMode::dark), PreferenceError);
    EXPECT_EQ(provider.mode(), AppThemeMode::dark);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ThemeProviderTest, StartGoesOnWhenTheMigrationCannotBeWritten) {
    InMemoryPreferenceStore preferences;
    // Here the store fails from the beginning. Unlike setMode, initialize swallows the error,
    // since the program must be able to start.
    preferences.setFailWrites(true);
    ThemeProvider provider(preferences);
    provider.initialize();
    EXPECT_TRUE(provider.isInitialized());
    EXPECT_EQ(provider.mode(), AppThemeMode::light);
}

} // namespace
