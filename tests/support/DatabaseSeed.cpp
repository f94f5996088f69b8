#include "support/DatabaseSeed.h"

#include "database/Database.h"

namespace DatabaseSeed {

namespace {

// The columns a file of this version keeps as a list of values (ValorAlterado), as its start-up pass
// leaves them.
const QStringList kValores{QStringLiteral("pedidos.alteracoes_erp"),
                           QStringLiteral("pedidos.aviso_escritorio")};

} // namespace

void oneRowPerTable(Database &db) {
    db.execute("PRAGMA foreign_keys = OFF");
    db.transaction([&] {
        for (const DbRow &table : db.query("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
            const QString name = table.value("name").toString();
            QVariantMap values;
            for (const DbRow &column : db.query("SELECT name, type FROM pragma_table_info(?)", {name})) {
                const QString columnName = column.value("name").toString();
                const QString type = column.value("type").toString().toUpper();
                // The first match wins: INTEGER gives 1, and a type that names none of the three
                // gets text.
                if (type.contains("INT"))
                    values.insert(columnName, 1);
                else if (type.contains("REAL"))
                    values.insert(columnName, 1.5);
                else if (type.contains("BLOB"))
                    values.insert(columnName, QByteArray("\x01\x02\x03", 3));
                else if (kValores.contains(name + QLatin1Char('.') + columnName))
                    values.insert(columnName,
                                  QStringLiteral("[{\"de\":null,\"nome\":\"%1 %2 ação\",\"para\":null,"
                                                 "\"quem\":\"erp\",\"valor\":\"\"}]")
                                      .arg(name, columnName));
                else
                    values.insert(columnName, QStringLiteral("%1 %2 ação").arg(name, columnName));
            }
            db.insertRow(name, values);
        }
    });
    db.execute("PRAGMA foreign_keys = ON");
}

} // namespace DatabaseSeed
