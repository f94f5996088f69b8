#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

void AppPaths::setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Corvenne"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnelo"));
}

QString AppPaths::dataDirectory() {
    const QString overridden = qEnvironmentVariable("TARNELO_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir(overridden).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppPaths::databasesDirectory() {
    return QDir(dataDirectory()).filePath(QStringLiteral("databases"));
}
