/*
 * Supplies the row-copying operations that the import steps share. loadTargetColumns reads the
 * local schema into columns_, which localHas, bothHave and filtered consult, so it must run before
 * them; until then every table looks absent and every filtered copy is empty. A step walks the
 * file with forEachSourceRow, translates ids with mapped, builds a copy with filtered and writes
 * it with insert or mergeInto. copyChildTable joins that path into one call for dependent tables.
 */
#include "services/V1BackupImportContext.h"

#include "services/V1BackupImportResult.h"
#include "services/V1BackupSource.h"
#include "services/V1BackupValues.h"

// The connection, file, options and result are held by reference and must outlive the context.
V1BackupImportContext::V1BackupImportContext(Database &db, V1BackupSource &source,
                                             const V1BackupImportOptions &options, QString sourceCompanyCnpj,
                                             V1BackupImportResult &result)
    : db(db)
    , source(source)
    , options(options)
    , sourceCompanyCnpj(std::move(sourceCompanyCnpj))
    , result(result) {}

void V1BackupImportContext::loadTargetColumns() {
    columns_.clear();
    // In LIKE a bare underscore matches any character; escaped, it excludes just names that start
    // with "sqlite_" literally. The main prefix keeps the attached file's own schema table out.
    for (const DbRow &table :
         db.query(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        const QString name = table.value(QStringLiteral("name")).toString();
        QSet<QString> names;
        for (const DbRow &column :
             db.query(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), {name}))
            names.insert(column.value(QStringLiteral("name")).toString());
        columns_.insert(name, names);
    }
}

bool V1BackupImportContext::localHasColumn(const QString &table, const QString &column) const {
    const auto it = columns_.constFind(table);
    return it != columns_.constEnd() && it->contains(column);
}

bool V1BackupImportContext::bothHave(const QString &table) const {
    return localHas(table) && source.hasTable(table);
}

void V1BackupImportContext::forEachSourceRow(const QString &table,
                                             const std::function<void(const DbRow &)> &fn, bool byId) {
    QString sql = QStringLiteral("SELECT * FROM %1").arg(source.table(table));
    if (byId)
        sql += QStringLiteral(" ORDER BY %1").arg(source.column(table, QStringLiteral("id")));
    db.forEachRow(sql, {}, fn);
}

QVariantMap V1BackupImportContext::filtered(const DbRow &row, const QString &table) const {
    QVariantMap copy;
    const auto local = columns_.constFind(table);
    if (local == columns_.constEnd())
        return copy;
    // Names are compared with case, so a column is copied only when both sides spell it alike.
    // Leaving out "id" lets the local database assign its own key instead of colliding with an
    // existing one.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key() != QLatin1String("id") && local->contains(it.key()))
            copy.insert(it.key(), it.value());
    return copy;
}

qint64 V1BackupImportContext::insert(const QString &table, const QVariantMap &values,
                                     ConflictAlgorithm conflict) {
    // Names come from the local schema and are quoted; every value is bound.
    QStringList names;
    QStringList marks;
    QVariantList args;
    // One pass fills the three lists, so name, mark and value stay in the same position: two
    // columns give two names, "?,?" and two arguments.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        names << V1BackupSource::quoted(it.key());
        marks << QStringLiteral("?");
        args << it.value();
    }
    const QString verb =
        conflict == ConflictAlgorithm::Ignore ? QStringLiteral("INSERT OR IGNORE") : QStringLiteral("INSERT");
    // SQL has no INSERT with an empty column list, so a copy without columns becomes a row of
    // defaults.
    const QString sql =
        names.isEmpty() ? QStringLiteral("%1 INTO %2 DEFAULT VALUES").arg(verb, V1BackupSource::quoted(table))
                        : QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                              .arg(verb, V1BackupSource::quoted(table), names.join(QLatin1Char(',')),
                                   marks.join(QLatin1Char(',')));
    return db.insert(sql, args);
}

void V1BackupImportContext::updateById(const QString &table, qint64 id, const QVariantMap &values) {
    // An UPDATE needs at least one assignment. This happens when a merge has removed every column.
    if (values.isEmpty())
        return;
    QStringList sets;
    QVariantList args;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        sets << V1BackupSource::quoted(it.key()) + QStringLiteral(" = ?");
        args << it.value();
    }
    // The id goes last because the WHERE mark follows all the SET marks.
    args << id;
    db.update(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                  .arg(V1BackupSource::quoted(table), sets.join(QStringLiteral(", "))),
              args);
}

std::optional<qint64> V1BackupImportContext::mapped(const QHash<qint64, qint64> &map, const QVariant &value) {
    const std::optional<qint64> id = V1BackupValues::asInt(value);
    if (!id)
        return std::nullopt;
    const auto it = map.constFind(*id);
    return it == map.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

// Takes the copy by value, so the caller's map keeps the columns removed here.
QVariantMap V1BackupImportContext::mergeInto(const QString &table, qint64 id, QVariantMap copy,
                                             const QStringList &kept) {
    for (const QString &column : kept)
        copy.remove(column);
    // erase returns the following iterator, which keeps the loop valid. With a = NULL and b = 5,
    // only b is written and returned, and the local a survives.
    for (auto it = copy.begin(); it != copy.end();)
        it = it->isNull() ? copy.erase(it) : std::next(it);
    updateById(table, id, copy);
    return copy;
}

void V1BackupImportContext::copyChildTable(const QString &table, const QString &parentColumn,
                                           const QHash<qint64, qint64> &parents,
                                           const QString &unmappedSuffix) {
    if (!bothHave(table))
        return;
    forEachSourceRow(table, [&](const DbRow &row) {
        const std::optional<qint64> parent = mapped(parents, row.value(parentColumn));
        if (!parent) {
            result.countSkipped(table + unmappedSuffix);
            return;
        }
        QVariantMap copy = filtered(row, table);
        // Replaces the file's parent id, which filtered copied as it was, with the local one.
        copy.insert(parentColumn, *parent);
        // OR IGNORE passes quietly over unique, NOT NULL and CHECK conflicts, and such a row still
        // reaches the imported count below. What throws is something else, such as an enforced
        // foreign key.
        try {
            // A savepoint of its own: a refused row is undone alone.
            db.transaction([&] { insert(table, copy, ConflictAlgorithm::Ignore); });
        } catch (const DatabaseError &) {
            // Runs before the transaction test, so that a hook ending the transaction is noticed
            // by it.
            if (afterChildRowError)
                afterChildRowError(db);
            // SQLite ends the whole transaction on a full disk, an I/O error or lack of memory;
            // going on would write outside it, so the import fails instead.
            if (!db.inTransaction())
                throw;
            result.countSkipped(table + QStringLiteral("_duplicado"));
            return;
        }
        result.countImported(table);
    });
}
