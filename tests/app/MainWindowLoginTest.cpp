/*
 * Drives a real main window over in-memory stores and follows the navigator's stack: two pages
 * deep with the settings open, back to the very same login page, then one page deep at home.
 */
#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "modules/auth/screens/LoginPage.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"
#include "screens/ConfigPostgresPage.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The login route is the login screen; its gear opens the endpoint settings directly, and it
// leaves for the home route by replacing itself.
TEST(MainWindowLoginTest, TheLoginScreenOpensTheEndpointSettingsAndLeavesForHome) {
    SecureStore::setInstance(std::make_shared<InMemorySecureStore>());
    PreferenceStore::setInstance(std::make_shared<InMemoryPreferenceStore>());
    {
        MainWindow window;
        window.show();
        auto *login = qobject_cast<LoginPage *>(window.navigator().currentPage());
        ASSERT_NE(login, nullptr);
        // The gear is clicked only once the page is no longer busy; a page still busy after a
        // minute ends the test here.
        ASSERT_TRUE(QTest::qWaitFor([login] { return !login->isBusy(); }, 60000));

        login->findChild<QToolButton *>("settingsButton")->click();
        auto *settings = qobject_cast<ConfigPostgresPage *>(window.navigator().currentPage());
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(window.navigator().depth(), 2);
        emit settings->backRequested();
        EXPECT_EQ(window.navigator().currentPage(), login);

        emit login->homeRequested();
        EXPECT_EQ(window.navigator().currentRouteName(), QString("/home"));
        EXPECT_EQ(window.navigator().depth(), 1);
    }
    // The inner scope has closed, so the window is already destroyed when the shared stores are
    // cleared.
    SecureStore::setInstance(nullptr);
    PreferenceStore::setInstance(nullptr);
}

} // namespace
