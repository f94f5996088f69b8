/*
 * Checks the navigator's stack rules on a bare stacked widget, with pages that are labels named
 * after their routes. A push can carry a callback that receives the value given to the matching
 * pop, while the observer reports pops and replacements through signals. Removed pages are
 * destroyed later, so the tests deliver pending deletions before looking at what is left. The last
 * test uses the real main window and its own routes.
 */
#include "app/Navigator.h"
#include "app/MainWindow.h"
#include "app/RouteObserver.h"
#include "screens/HomePage.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

class NavigatorTest : public testing::Test {
protected:
    NavigatorTest()
        : navigator(&stack, &observer) {
        // The factories run later, on each push, and capture only the pointer; that works because
        // string literals live as long as the program.
        for (const char *name : {"/a", "/b", "/c"})
            navigator.registerRoute(name, [name] {
                auto *page = new QLabel(name);
                page->setObjectName(name);
                return page;
            });
    }
    // Deferred deletions normally wait for the event loop, which is not running inside a test
    // body, so they are delivered by hand.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The stack and the observer stay declared before the navigator, which is built with their
    // addresses: members are constructed in this order and destroyed in reverse.
    QStackedWidget stack;
    RouteObserver observer;
    Navigator navigator;
};

TEST_F(NavigatorTest, PushThenPopHandsTheResultBackAndDeletesThePage) {
    navigator.pushNamed("/a");
    QVariant received;
    QPointer<QWidget> b = navigator.pushNamed("/b", [&](const QVariant &r) { received = r; });
    EXPECT_EQ(stack.currentWidget(), b.data());
    EXPECT_EQ(navigator.currentRouteName(), QString("/b"));

    QSignalSpy popped(&observer, &RouteObserver::didPop);
    EXPECT_TRUE(navigator.pop(42));
    EXPECT_EQ(received.toInt(), 42);
    EXPECT_EQ(navigator.currentRouteName(), QString("/a"));
    EXPECT_EQ(stack.currentWidget()->objectName(), QString("/a"));
    ASSERT_EQ(popped.size(), 1);
    EXPECT_EQ(popped[0][1].value<QWidget *>(), stack.currentWidget()) << "the revealed page is reported";
    flushDeletes();
    EXPECT_TRUE(b.isNull());
}

TEST_F(NavigatorTest, ReplaceSwapsTheTopPageAndTheFirstPageIsNeverPopped) {
    QPointer<QWidget> a = navigator.pushNamed("/a");
    QSignalSpy replaced(&observer, &RouteObserver::didReplace);
    navigator.replaceNamed("/c");
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentRouteName(), QString("/c"));
    EXPECT_EQ(replaced.size(), 1);
    // The replacement left the depth at 1, so /c is now the first page and the pop is refused.
    EXPECT_FALSE(navigator.pop());
    flushDeletes();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(NavigatorTest, UnknownRouteChangesNothing) {
    navigator.pushNamed("/a");
    EXPECT_EQ(navigator.pushNamed("/nowhere"), nullptr);
    EXPECT_EQ(navigator.replaceNamed("/nowhere"), nullptr);
    EXPECT_EQ(navigator.currentRouteName(), QString("/a"));
    EXPECT_EQ(navigator.depth(), 1);
}

TEST(MainWindowTest, OpensTitledOnTheLoginRouteWithTheNamedRoutes) {
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QString("Corvenne Tarnelo V2"));
    EXPECT_EQ(window.navigator().currentRouteName(), QString("/login"));
    for (const char *route : {"/login", "/home", "/config"})
        EXPECT_TRUE(window.navigator().hasRoute(route)) << route;
    window.navigator().replaceNamed("/home");
    EXPECT_NE(qobject_cast<HomePage *>(window.navigator().currentPage()), nullptr);
}

} // namespace
