#pragma once

#include <QString>

class Database;

// The schema of a new database file, at the current version.
class DatabaseTables {
public:
    static void createAllTables(Database &db);

    // The statement that makes one table or index (by name) as a new file has it, whether the
    // create step or the start-up pass makes it there, made tolerant of an object that already
    // exists. Used by the upgrade steps and the start-up checks. Throws DatabaseError for an
    // unknown name.
    static QString createStatement(const QString &name);
};
