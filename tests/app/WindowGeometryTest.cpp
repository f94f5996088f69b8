#include "app/WindowGeometry.h"

#include "app/MainWindow.h"
#include "platform/InMemoryPreferenceStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The window with its title bar and borders (as the defaults allow for them).
QRect withFrame(const QRect &content) {
    return content.adjusted(-8, -40, 8, 8);
}

TEST(WindowGeometryTest, TheDefaultSizeFitsTheAvailableArea) {
    const struct {
        QRect available;
        QSize size;
        QSize minimum;
    } cases[] = {
        {QRect(0, 0, 1366, 728), QSize(1280, 680), QSize(960, 640)},    // 1366x768 with a task bar
        {QRect(0, 0, 1920, 1040), QSize(1280, 800), QSize(960, 640)},   // a large screen
        {QRect(1920, 0, 1024, 560), QSize(1008, 512), QSize(960, 512)}, // a small second screen
    };
    for (const auto &c : cases) {
        const QRect geometry = WindowGeometry::defaultGeometry(c.available);
        EXPECT_EQ(geometry.size(), c.size) << c.available.width();
        EXPECT_TRUE(c.available.contains(withFrame(geometry))) << c.available.width();
        EXPECT_EQ(WindowGeometry::minimumSize(c.available), c.minimum) << c.available.width();
    }
    // Centred on a large screen.
    EXPECT_EQ(WindowGeometry::defaultGeometry(QRect(0, 0, 1920, 1040)).center().x(), 959);
}

// The user's size is stored shortly after the change, without waiting for the window to
// close (a restore restarts the process), and a new window opens at it.
TEST(WindowGeometryTest, TheChosenSizeComesBackInTheNextWindow) {
    InMemoryPreferenceStore preferences;
    {
        QWidget window;
        WindowGeometry geometry(window, preferences);
        window.show();
        // The offscreen screen is 800x800: the default is 784x752, the smallest 784x640.
        window.resize(784, 700);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return preferences.contains(WindowGeometry::kPreferenceKey); }, 60000));
    }
    QWidget next;
    WindowGeometry geometry(next, preferences);
    EXPECT_EQ(next.size(), QSize(784, 700));

    // Unreadable or unwritable preferences: the default, and no failure.
    preferences.setString(WindowGeometry::kPreferenceKey, "not a geometry");
    QWidget other;
    WindowGeometry fresh(other, preferences);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(other.geometry(), WindowGeometry::defaultGeometry(available));
    preferences.setFailWrites(true);
    fresh.save();
}

TEST(WindowGeometryTest, TheMainWindowOpensWithinTheScreen) {
    PreferenceStore::setInstance(std::make_shared<InMemoryPreferenceStore>());
    {
        MainWindow window;
        window.show();
        const QRect available = window.screen()->availableGeometry();
        EXPECT_TRUE(available.contains(withFrame(window.geometry())))
            << window.geometry().width() << "x" << window.geometry().height();
        EXPECT_TRUE(available.contains(withFrame(QRect(window.geometry().topLeft(), window.minimumSize()))));
    }
    PreferenceStore::setInstance(nullptr);
}

} // namespace
