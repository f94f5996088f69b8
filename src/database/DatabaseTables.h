#pragma once

#include <QString>

class Database;

// The schema of a new database file, at the current version.
class DatabaseTables {
public:
    static void createAllTables(Database &db);

    // --- Shared with the upgrade steps ---
    // The statement that makes one table or index (by name) as a new file has it, made
    // tolerant of an object that already exists. Throws DatabaseError for an unknown name.
    static QString createStatement(const QString &name);
};
