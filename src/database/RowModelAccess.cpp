/*
 * Builds the SQL text behind the header's row templates. One function turns a table name and its
 * column list into the fragments that inserts and updates reuse; the other runs a lookup by a list
 * of ids.
 */
#include "database/RowModelAccess.h"

RowModelAccess::WholeRow RowModelAccess::makeWholeRow(const QString &table, const QStringList &columns) {
    // Names cannot be bound as parameters and go into the text as they are, so each is checked
    // first.
    Database::requireIdentifier(table);
    WholeRow row;
    // Stays -1 without an id column; callers test for that before removing the id's value.
    row.idAt = columns.indexOf(QStringLiteral("id"));
    QStringList withoutId;
    QStringList sets;
    for (const QString &column : columns) {
        Database::requireIdentifier(column);
        if (column == QLatin1String("id"))
            continue;
        withoutId << column;
        // Same order as withoutId, so one value list without the id fits both insert and update.
        sets << column + QStringLiteral(" = ?");
    }
    const auto marks = [](qsizetype n) {
        QStringList list;
        list.fill(QStringLiteral("?"), n);
        return list.join(QLatin1Char(','));
    };
    row.columns = columns.join(QLatin1Char(','));
    row.insertWithId = QStringLiteral("%1 (%2) VALUES (%3)").arg(table, row.columns, marks(columns.size()));
    row.headWithoutId = QStringLiteral("%1 (%2)").arg(table, withoutId.join(QLatin1Char(',')));
    row.valuesWithoutId = QStringLiteral("(%1)").arg(marks(withoutId.size()));
    // SQLite's grammar has no empty column list, so a table with only an id needs this form.
    row.insertWithoutId = withoutId.isEmpty()
                              ? table + QStringLiteral(" DEFAULT VALUES")
                              : row.headWithoutId + QStringLiteral(" VALUES ") + row.valuesWithoutId;
    // The id is the row's key, not written: setting it, even to itself, makes SQLite check every
    // table whose foreign key points at it.
    row.updateById =
        QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(QStringLiteral(", ")));
    return row;
}

DbTable RowModelAccess::selectByIds(Database &db, const QString &table, const QList<qint64> &ids,
                                    const QString &columns) {
    QString marks = QStringLiteral("?");
    // Three ids give "?,?,?". An id listed twice still returns its row once.
    marks += QStringLiteral(",?").repeated(ids.size() - 1);
    QVariantList params;
    params.reserve(ids.size());
    for (const qint64 id : ids)
        params << id;
    return db.queryTable(QStringLiteral("SELECT %1 FROM %2 WHERE id IN (%3)").arg(columns, table, marks),
                         params);
}
