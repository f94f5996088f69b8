#include "support/TestEnvironment.h"

#include "platform/AppPaths.h"

#include <QCoreApplication>

TestEnvironment::TestEnvironment() {
    AppPaths::setApplicationIdentity();
    qputenv("TARNELO_DATA_DIR", dir_.path().toUtf8());
}

TestEnvironment::~TestEnvironment() { qunsetenv("TARNELO_DATA_DIR"); }
