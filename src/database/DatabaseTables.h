#pragma once

class Database;

// The schema of a new database file, at the current version.
class DatabaseTables {
public:
    static void createAllTables(Database &db);
};
