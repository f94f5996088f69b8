#include "database/DatabaseJournal.h"

#include "database/Database.h"

#include <QDebug>

#include <mutex>

#include <sqlite3.h>

namespace {
constexpr qsizetype kWriteVersionOffset = 18;
constexpr qsizetype kReadVersionOffset = 19;
constexpr char kRollbackJournal = 1;
constexpr char kWriteAheadLog = 2;
// A commit that leaves this many pages (about 4 MB) or more in the log copies it into the file
// (SQLite's own default), at any level: during a download its page commits make these copies on
// the synchronisation's worker as the log grows, so a save made meanwhile meets at most about
// 4 MB to copy, whether it waits for the worker's copy or makes one itself. The copy is a passive
// checkpoint: it never waits for a reader, and what a reader on an older state still needs stays
// in the log for a later copy.
constexpr int kCheckpointPages = 1000;
} // namespace

const QStringList &DatabaseJournal::companionSuffixes() {
    static const QStringList suffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                         QStringLiteral("-journal")};
    return suffixes;
}

void DatabaseJournal::useWriteAheadLog(Database &db) {
    const QString mode = db.scalar(QStringLiteral("PRAGMA main.journal_mode = WAL")).toString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qWarning().noquote()
            << "⚠️ [DATABASE] Registro de escrita antecipada indisponível; o banco segue no modo"
            << mode;
    db.executeScript(QStringLiteral("PRAGMA main.synchronous = FULL"));
    db.executeScript(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(kCheckpointPages));
}

void DatabaseJournal::checkpointIntoFile(Database &db) {
    std::lock_guard lock(db.mutex());
    if (db.inTransaction())
        throw DatabaseError(QStringLiteral("há uma gravação em andamento no banco de dados"), SQLITE_BUSY);
    // busy, frames in the log, frames copied into the file; -1, -1 outside the write-ahead log.
    const DbTable result = db.queryTable(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)"));
    const QVariantList row = result.rows.value(0);
    const qint64 busy = row.value(0).toLongLong();
    const qint64 inLog = row.value(1).toLongLong();
    const qint64 copied = row.value(2).toLongLong();
    if (busy != 0 && inLog != copied)
        throw DatabaseError(QStringLiteral("o banco de dados está em uso; tente de novo em instantes"),
                            SQLITE_BUSY);
}

void DatabaseJournal::markRollbackJournal(QByteArray &header) {
    if (header.size() <= kReadVersionOffset || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return;
    if (header.at(kWriteVersionOffset) == kWriteAheadLog)
        header[kWriteVersionOffset] = kRollbackJournal;
    if (header.at(kReadVersionOffset) == kWriteAheadLog)
        header[kReadVersionOffset] = kRollbackJournal;
}
