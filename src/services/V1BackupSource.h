#pragma once

#include "database/Database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// A previous-generation database file attached read-only to the local connection under an
// alias, for the time this object lives: the attach happens in the constructor and the
// detach (whose failure is ignored) in the destructor, so no path leaves the file attached.
// The caller holds the connection's lock throughout.
//
// SQL on the file names tables and columns through table() and column(): a column the file
// lacks reads as NULL instead of failing the query, as early files lack columns added later.
class V1BackupSource {
public:
    // Throws PlainError for a missing file or the live database itself, and
    // DatabaseError when the file cannot be attached.
    V1BackupSource(Database &db, const QString &path, const QString &alias, const QString &liveDatabasePath);
    ~V1BackupSource();
    V1BackupSource(const V1BackupSource &) = delete;
    V1BackupSource &operator=(const V1BackupSource &) = delete;

    // The "file:" URI that opens `path` read-only, every byte outside [A-Za-z0-9/._~-]
    // percent-encoded. With `fileAlone` only the file's own bytes are read ("immutable"), as a
    // byte copy of it reads: a log beside it is left unread, and nothing is made beside it.
    static QString readOnlyUri(const QString &path, bool fileAlone = false);
    static QString quoted(const QString &identifier);

    Database &db() { return db_; }
    const QString &alias() const { return alias_; }
    bool hasTable(const QString &table) const { return tables_.contains(table); }
    bool hasColumn(const QString &table, const QString &column) const;
    // "alias"."table"
    QString table(const QString &table) const;
    // The quoted column name, or NULL when the file's table lacks it.
    QString column(const QString &table, const QString &column) const;

    // Throws PlainError naming the required tables the file lacks.
    void validarTabelasObrigatorias() const;
    // The company CNPJ the file was set up for (the newest config_postgres row with one), as
    // stored; none when there is none.
    std::optional<QString> sourceConfigCnpj();

private:
    Database &db_;
    QString alias_;
    QSet<QString> tables_;
    mutable QHash<QString, QSet<QString>> columns_;
};
