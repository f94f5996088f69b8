/*
 * Compares a table's current columns with a wanted list and issues one ALTER TABLE for each name
 * not yet there; names already present are skipped.
 */
#include "database/SchemaChanges.h"

#include "database/Database.h"

QStringList SchemaChanges::addMissingColumns(Database &db, const QString &table,
                                             const std::vector<ColumnDefinition> &columns) {
    QStringList present;
    // Positional rows: writes that make sure of a column call this every time.
    for (const QVariantList &row :
         db.queryTable(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}).rows)
        present << row[0].toString();
    QStringList added;
    for (const ColumnDefinition &column : columns) {
        if (present.contains(column.name))
            continue;
        db.executeScript(
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column.name, column.definition));
        // A name listed twice is added once: the second entry finds it here, where a repeated
        // ALTER would fail as a duplicate column.
        present << column.name;
        added << column.name;
    }
    return added;
}
