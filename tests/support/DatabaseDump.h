#pragma once

#include <QString>
#include <QStringList>

class Database;

// Everything a database file holds, as sorted text lines: its version, every schema object and
// every row of every table (values tagged with their storage class). Two files with equal dumps
// hold the same data; tests compare dumps to show that something left a database unchanged.
namespace DatabaseDump {

QStringList of(Database &db);
// Reads the file through a read-only connection of its own.
QStringList ofFile(const QString &path);
// The names in PRAGMA database_list ("main", plus any attached alias).
QStringList attachedSchemas(Database &db);

} // namespace DatabaseDump
