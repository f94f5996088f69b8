#include "app/DesktopRules.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    TestEnvironment::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The screens are tested under the rules the application runs them with.
    DesktopRules::install(app);
    TestEnvironment::install();
    return RUN_ALL_TESTS();
}
