#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    TestEnvironment::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    TestEnvironment::install();
    return RUN_ALL_TESTS();
}
