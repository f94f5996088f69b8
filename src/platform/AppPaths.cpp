/*
 * Resolves the data directory, from TARNELO_DATA_DIR or Qt's standard per-user location, and the
 * databases folder under it.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

// Must run before dataDirectory(), because AppDataLocation is built from these names.
void AppPaths::setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Corvenne"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnelo"));
}

QString AppPaths::dataDirectory() {
    if (dataDirectoryOverridden())
        return QDir(qEnvironmentVariable("TARNELO_DATA_DIR")).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool AppPaths::dataDirectoryOverridden() {
    // A variable set to an empty text counts as not set.
    return !qEnvironmentVariableIsEmpty("TARNELO_DATA_DIR");
}

QString AppPaths::databasesDirectory() {
    return QDir(dataDirectory()).filePath(databasesFolderName());
}
