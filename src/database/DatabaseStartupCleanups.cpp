/*
 * Builds and runs the SQL that thins duplicate rows so that a unique index can be made over them.
 * Small helpers return SQL fragments for a Duplicates description; a cheap grouping test then
 * decides whether the ranking statement runs at all. Ranking, deletion, repointing and the index
 * built here share one key and one row filter. Repointing has to come before deletion, since the
 * ranking can name a survivor only while its duplicates still exist.
 */
#include "database/DatabaseStartupCleanups.h"

#include "database/DatabaseStartupGuards.h"
#include "database/DatabaseTables.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace startupchecks {

QString nonBlank(const QString &column) {
    return u"trim(coalesce(%1, '')) <> ''"_s.arg(column);
}

// Strips the ten digits one replace at a time and subtracts lengths: "(11) 9999-0000" has 14
// characters, "() -" is left with 4, so the count is 10.
QString digitCount(const QString &column) {
    QString removed = u"coalesce(%1, '')"_s.arg(column);
    for (char digit = '0'; digit <= '9'; ++digit)
        removed = u"replace(%1, '%2', '')"_s.arg(removed).arg(QLatin1Char(digit));
    return u"(length(coalesce(%1, '')) - length(%2))"_s.arg(column, removed);
}

QString isNotNull(const QString &column) {
    return column + u" IS NOT NULL"_s;
}

// Ranks sort ascending, so 0 puts a matching row first; a condition that yields NULL falls to ELSE
// and ranks with the false ones.
QString preferTrue(const QString &condition) {
    return u"CASE WHEN %1 THEN 0 ELSE 1 END"_s.arg(condition);
}

QString preferReferenced(const Ref &ref) {
    return preferTrue(u"id IN (SELECT %1 FROM %2)"_s.arg(ref.column, ref.table));
}

namespace {

QString whereClause(const Duplicates &d) {
    return d.considered.isEmpty() ? QString() : u" WHERE "_s + d.considered;
}

// Cheap test before the heavy statement: on a healthy file the guarding unique index answers
// it without a sort.
bool hasDuplicates(Database &db, const QString &table, const Duplicates &d) {
    return db
        .scalar(
            u"SELECT 1 FROM %1%2 GROUP BY %3 HAVING count(*) > 1 LIMIT 1"_s.arg(table, whereClause(d), d.key))
        .isValid();
}

// Every considered row with its rank in its group (1 = survivor) and the survivor's id.
QString rankedSql(const QString &table, const Duplicates &d) {
    // The id comes last as the tie-breaker: ids are unique, so the survivor is the same at each
    // run.
    const QString order = QStringList(d.preferences + QStringList{u"id"_s}).join(u", "_s);
    return u"SELECT id, row_number() OVER w AS rn, first_value(id) OVER w AS survivor FROM %1%2 "
           u"WINDOW w AS (PARTITION BY %3 ORDER BY %4)"_s.arg(table, whereClause(d), d.key, order);
}

} // namespace

void deleteDuplicates(Database &db, const QString &table, const Duplicates &d) {
    if (!hasDuplicates(db, table, d))
        return;
    QString sql =
        u"DELETE FROM %1 WHERE id IN (SELECT id FROM (%2) WHERE rn > 1)"_s.arg(table, rankedSql(table, d));
    // NOT IN over a list holding a NULL is never true, so the NULLs are left out of the list.
    for (const Ref &ref : d.spared)
        sql += u" AND id NOT IN (SELECT %1 FROM %2 WHERE %1 IS NOT NULL)"_s.arg(ref.column, ref.table);
    if (const int removed = db.remove(sql); removed > 0)
        qDebug().noquote() << u"🧹 [DB] %1 linha(s) duplicada(s) removida(s) de %2"_s.arg(removed).arg(
            table);
}

void repointDuplicates(Database &db, const QString &table, const Duplicates &d, const Ref &ref) {
    if (!hasDuplicates(db, table, d))
        return;
    // The ranking is read twice, by the SET and by the WHERE; MATERIALIZED has it computed once.
    // Survivors have rn = 1, so references to them are left alone.
    const QString sql = u"WITH ranked AS MATERIALIZED (%1) UPDATE %2 SET %3 = (SELECT survivor FROM ranked "
                        u"WHERE ranked.id = %2.%3) WHERE %3 IN (SELECT id FROM ranked WHERE rn > 1)"_s.arg(
                            rankedSql(table, d), ref.table, ref.column);
    if (const int moved = db.update(sql); moved > 0)
        qDebug().noquote()
            << u"🧹 [DB] %1 linha(s) de %2 apontada(s) para a linha de %3 que fica"_s.arg(moved).arg(
                   ref.table, table);
}

QString uniqueIndexSql(const QString &table, const Duplicates &d) {
    if (d.schemaIndex)
        return DatabaseTables::createStatement(d.uniqueIndex);
    return u"CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2(%3)%4"_s.arg(d.uniqueIndex, table, d.key,
                                                                     whereClause(d));
}

void dropIfRedefined(Database &db, const QString &table, const Duplicates &d) {
    // The comparison is on the exact text, so a change of spacing alone also counts as another
    // definition. A missing index gives an invalid value and nothing is dropped.
    const QVariant stored =
        db.scalar(u"SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"_s, {d.uniqueIndex});
    // SQLite keeps the statement without its IF NOT EXISTS.
    if (stored.isValid() && stored.toString() != uniqueIndexSql(table, d).remove(u"IF NOT EXISTS "_s)) {
        db.executeScript(u"DROP INDEX "_s + d.uniqueIndex);
        qDebug().noquote() << u"Índice %1 refeito com a regra atual"_s.arg(d.uniqueIndex);
    }
}

void contactCheck(Database &db, const QString &warning, const Cleanup &cleanup) {
    guarded(db, warning, [&] {
        if (!db.tableExists(cleanup.table))
            return;
        // All the clean-ups run before the first index, because SQLite refuses a unique index over
        // rows that still repeat its key.
        for (const Duplicates &d : cleanup.duplicates)
            deleteDuplicates(db, cleanup.table, d);
        for (const QString &index : cleanup.indexes())
            db.executeScript(index);
    });
}

} // namespace startupchecks
