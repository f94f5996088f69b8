/*
 * Turns a database into text lines that can be compared with one equality check. of() writes the
 * version, then walks sqlite_master by type and name, adding each object's SQL and, for a table,
 * its rows through tagged(). ofFile() does the same over a connection it opens itself, while
 * attachedSchemas() stands apart and only lists schema names.
 */
#include "support/DatabaseDump.h"

#include "database/Database.h"

namespace DatabaseDump {

namespace {

// The prefix keeps equal-looking values apart: the integer 1 gives i:1 and the text 1 gives t:1.
QString tagged(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QStringLiteral("i:") + value.toString();
    case QMetaType::Double:
        // Seventeen significant digits tell any two different finite doubles apart.
        return QStringLiteral("r:") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("b:") + QString::fromLatin1(value.toByteArray().toHex());
    default:
        return QStringLiteral("t:") + value.toString();
    }
}

} // namespace

QStringList of(Database &db) {
    QStringList lines;
    lines << QStringLiteral("user_version=%1").arg(db.userVersion());
    const DbRows objects = db.query(
        QStringLiteral("SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY type, name"));
    for (const DbRow &object : objects) {
        lines << QStringLiteral("schema|%1|%2|%3")
                     .arg(object.value("type").toString(), object.value("name").toString(),
                          object.value("sql").toString());
        if (object.value("type").toString() != QStringLiteral("table"))
            continue;
        const QString table = object.value("name").toString();
        QStringList rows;
        // Doubling the quotes keeps a table name that holds one inside its quoted identifier.
        for (const DbRow &row :
             db.query(QStringLiteral("SELECT * FROM main.\"%1\"").arg(QString(table).replace('"', "\"\"")))) {
            QStringList cells;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                cells << it.key() + QLatin1Char('=') + tagged(it.value());
            rows << table + QLatin1Char('|') + cells.join(QLatin1Char(';'));
        }
        // A SELECT without ORDER BY promises no row order.
        rows.sort();
        lines << rows;
    }
    return lines;
}

QStringList ofFile(const QString &path) {
    auto db = Database::openReadOnly(path);
    return of(*db);
}

QStringList attachedSchemas(Database &db) {
    QStringList names;
    for (const DbRow &row : db.query(QStringLiteral("PRAGMA database_list")))
        names << row.value("name").toString();
    return names;
}

} // namespace DatabaseDump
