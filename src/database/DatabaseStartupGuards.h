#pragma once

// What every start-up check is built from: a guard that logs a check's failure instead of
// passing it on, and the column and table additions that test before they write.

#include "database/Database.h"
#include "database/DatabaseTables.h"
#include "database/SchemaChanges.h"

#include <QDebug>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace startupchecks {

// Runs one check (or one statement) and logs its failure with the given text. The connection's
// lock is held throughout, so another thread's statement can't slip between a test and the
// change it decided.
template <typename Body> void guarded(Database &db, const QString &warning, Body &&body) {
    std::lock_guard lock(db.mutex());
    try {
        body();
    } catch (const std::exception &e) {
        qWarning().noquote() << warning + QString::fromUtf8(e.what());
    }
}

using Column = ColumnDefinition;

enum class Needs { Nothing, Table };

inline void columnCheck(Database &db, const QString &warning, const QString &table, Needs needs,
                        const std::vector<Column> &columns) {
    guarded(db, warning, [&] {
        if (needs == Needs::Table && !db.tableExists(table))
            return;
        SchemaChanges::addMissingColumns(db, table, columns);
    });
}

// A table with the indexes that come with it. They are made only together with the table: a
// table already present keeps whatever indexes it has.
struct Table {
    QString name;
    QStringList objects; // the table and its indexes, as the schema defines them
};

// Answers whether it made the table. `alsoThen` runs in the same transaction, after the table
// and its indexes.
inline bool createTableIfMissing(Database &db, const Table &table,
                                 const std::function<void()> &alsoThen = {}) {
    if (db.tableExists(table.name))
        return false;
    // All or nothing: after a crash between the table and its index, every later start would
    // find the table and never make the index.
    db.transaction([&] {
        for (const QString &object : table.objects)
            db.executeScript(DatabaseTables::createStatement(object));
        if (alsoThen)
            alsoThen();
    });
    return true;
}

inline void tableCheck(Database &db, const QString &warning, const std::vector<Table> &tables) {
    guarded(db, warning, [&] {
        for (const Table &table : tables)
            createTableIfMissing(db, table);
    });
}

} // namespace startupchecks
