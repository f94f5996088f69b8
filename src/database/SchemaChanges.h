#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Database;

struct ColumnDefinition {
    QString name;
    QString definition; // type and constraints, as in CREATE TABLE
};

// Schema edits shared by the upgrade steps and the start-up checks. Table and column names are
// constants of the caller, never outside input.
class SchemaChanges {
public:
    // Adds, in order, each column the table lacks, reading its column list once; returns the
    // names it added. On a missing table the first ALTER fails.
    static QStringList addMissingColumns(Database &db, const QString &table,
                                         const std::vector<ColumnDefinition> &columns);
};
