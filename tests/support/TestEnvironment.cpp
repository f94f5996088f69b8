#include "support/TestEnvironment.h"

#include "platform/AppPaths.h"

#include <QCoreApplication>

#include <ctime>

void TestEnvironment::prepareProcess() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
}

TestEnvironment::TestEnvironment() {
    AppPaths::setApplicationIdentity();
    qputenv("TARNELO_DATA_DIR", dir_.path().toUtf8());
}

TestEnvironment::~TestEnvironment() {
    qunsetenv("TARNELO_DATA_DIR");
}
