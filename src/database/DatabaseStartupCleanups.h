#pragma once

// The duplicate clean-ups of the start-up checks: the rows of a key that a unique index would
// refuse are reduced to one survivor each, and then the index is made on the same key and rows.

#include "database/Database.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace startupchecks {

// A column whose values are ids of the cleaned table.
struct Ref {
    QString table;
    QString column;
};

// One clean-up of a table: the rows matching `considered` (every row when empty) are grouped
// by `key`, NULL parts of a key grouping together; in each group the first row by
// `preferences`, then by lowest id, survives. The others are deleted, except those whose id
// still appears in one of the `spared` columns. `uniqueIndex`, when named, is then made on the
// same key and rows, so the clean-up and the index that guards it can't drift apart.
struct Duplicates {
    QString key;
    QString considered = {};
    QStringList preferences = {};
    std::vector<Ref> spared = {};
    QString uniqueIndex = {};
    // The index is one of the schema's: it is made with the schema's own statement.
    bool schemaIndex = false;
    // An earlier build made this index on other rows: one whose definition differs is dropped and
    // made again, so that an upgraded file keeps the rule a new file has.
    bool redefined = false;
};

QString nonBlank(const QString &column);
// The number of the digits 0 to 9 in the column's text (NULL as none), in plain SQL so that an
// index may hold it.
QString digitCount(const QString &column);
QString isNotNull(const QString &column);
QString preferTrue(const QString &condition);
QString preferReferenced(const Ref &ref);

void deleteDuplicates(Database &db, const QString &table, const Duplicates &d);
// Points the `ref` column of rows that use a non-surviving duplicate at its group's survivor.
void repointDuplicates(Database &db, const QString &table, const Duplicates &d, const Ref &ref);
QString uniqueIndexSql(const QString &table, const Duplicates &d);
// Drops the index when a file holds it under another definition (an earlier build's); the
// creation that follows makes it as defined now.
void dropIfRedefined(Database &db, const QString &table, const Duplicates &d);

// A table's clean-ups, then its unique indexes: first those of the clean-ups, in their order,
// then `otherIndexes`.
struct Cleanup {
    QString table;
    std::vector<Duplicates> duplicates;
    QStringList otherIndexes = {};
    // When set, rows pointing at a non-surviving duplicate are first moved to the survivor.
    std::optional<Ref> repointed = std::nullopt;

    QStringList indexes() const {
        QStringList statements;
        for (const Duplicates &d : duplicates)
            if (!d.uniqueIndex.isEmpty())
                statements << uniqueIndexSql(table, d);
        return statements + otherIndexes;
    }
};

// Contact checks: the first failure ends the check.
void contactCheck(Database &db, const QString &warning, const Cleanup &cleanup);

} // namespace startupchecks
