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

    // What an index of the schema compares: its table, its key (the text between the
    // parentheses) and its row filter (empty when it has none). A clean-up that must group rows
    // exactly as a unique index does takes them from here. Throws DatabaseError for an unknown
    // name or a statement that is not an index.
    struct IndexKey {
        QString table;
        QString key;
        QString where;
    };
    static IndexKey indexKey(const QString &name);
};
