#pragma once

#include <QString>

// Where the application's local files live. Everything (database, preferences, secure-store
// fallback, documents of our own) sits under one per-user data directory, which the
// environment variable TARNELO_DATA_DIR replaces when set (tests, portable installs).
class AppPaths {
public:
    // Organisation and application names used by QStandardPaths and QSettings.
    static void setApplicationIdentity();

    static QString dataDirectory();
    // True when TARNELO_DATA_DIR names the data directory.
    static bool dataDirectoryOverridden();
    static QString databasesFolderName() { return QStringLiteral("databases"); }
    static QString databasesDirectory();
};
