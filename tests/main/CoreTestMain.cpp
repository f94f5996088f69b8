/*
 * Runs the tests under a QCoreApplication, preparing the environment before it and installing
 * after.
 */
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    TestEnvironment::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    TestEnvironment::install();
    return RUN_ALL_TESTS();
}
