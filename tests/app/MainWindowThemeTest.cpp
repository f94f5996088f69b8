#include "app/MainWindow.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

class MainWindowThemeTest : public testing::Test {
protected:
    void SetUp() override {
        preferences = std::make_shared<InMemoryPreferenceStore>();
        PreferenceStore::setInstance(preferences);
        // The login screen reads the endpoint settings on a worker at once; kept off the
        // host's keychain, whose D-Bus probe can stall on a loaded machine.
        SecureStore::setInstance(std::make_shared<InMemorySecureStore>());
    }
    void TearDown() override {
        // The login screen's settings read may still run on a worker and reads through the stores.
        QThreadPool::globalInstance()->waitForDone();
        PreferenceStore::setInstance(nullptr);
        SecureStore::setInstance(nullptr);
    }
    static QRgb windowColour() { return qApp->palette().color(QPalette::Window).rgba(); }

    std::shared_ptr<InMemoryPreferenceStore> preferences;
};

TEST_F(MainWindowThemeTest, StartsWithTheStoredChoice) {
    preferences->setString(ThemeProvider::kModeKey, "dark");
    MainWindow window;
    EXPECT_EQ(window.themeProvider().mode(), AppThemeMode::dark);
    EXPECT_EQ(windowColour(), 0xFF0A181Cu);
}

TEST_F(MainWindowThemeTest, ReThemesWhenTheProviderNotifies) {
    MainWindow window;
    EXPECT_EQ(windowColour(), 0xFFFFFFFFu);
    window.themeProvider().setMode(AppThemeMode::system);
    EXPECT_EQ(windowColour(), 0xFFFFF8F0u) << "system means the brand light theme, not the OS setting";
    window.themeProvider().setMode(AppThemeMode::dark);
    EXPECT_EQ(windowColour(), 0xFF0A181Cu);

    const QString green = "QFrame[role=\"appBar\"] { background: rgba(46, 125, 50, 255)";
    window.themeProvider().setPrimaryColor(0xFF2E7D32);
    EXPECT_FALSE(qApp->styleSheet().contains(green)) << "stored colours only count while customised";
    window.themeProvider().setUseCustomColors(true);
    EXPECT_TRUE(qApp->styleSheet().contains(green));
}

} // namespace
