#pragma once

#include <QString>
#include <QStringList>

// The access modes of what lies in a folder, for the tests of what the application keeps for the
// seller alone (folders 0700, files 0600). Entries are looked at themselves, a link never followed.
namespace FileModes {

// The permission bits of the entry `path` (a link's own); -1 when there is none.
int of(const QString &path);
// Writes `bytes` to a new file `path` and gives it `mode`, as an earlier version left it.
void write(const QString &path, int mode, const QByteArray &bytes = "x");
// Every entry under `root`, below it and at any depth, that is not a 0700 folder or a 0600 file,
// as "databases 755" or "databases/tarnelo.db 644" (a link as "name -> link"); empty when all are.
QStringList notPrivate(const QString &root);

} // namespace FileModes
