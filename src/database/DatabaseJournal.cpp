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
// The log's length (about 10 MB) past which it is copied into the file, off the committing
// connection. Each copy waits for the disk twice and writes every page the log holds; a download
// rewrites the same index pages page after page, so a longer log copies each of them once for
// more commits and writes fewer bytes (about 8% fewer at 10,000 pages than at 1,000). But a save
// meanwhile waits behind the disk writing a copy's pages, and after each copy the first commit
// restarts the log with a disk wait of its own: measured during the first synchronisation, the
// seller's saves were slowest at 10,000 pages and about as fast at 1,000 and 2,500.
constexpr int kCopyPages = 2500;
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
    db.copyLogPast(kCopyPages);
}

void DatabaseJournal::checkpointIntoFile(Database &db) {
    std::lock_guard lock(db.mutex());
    // A copy under way would hold SQLite's checkpoint lock, and this checkpoint would give up.
    const std::unique_lock copies = db.holdLogCopies();
    if (db.inTransaction())
        throw DatabaseError(QStringLiteral("há uma gravação em andamento no banco de dados"), SQLITE_BUSY);
    // busy, frames in the log, frames copied into the file; -1, -1 outside the write-ahead log.
    const DbTable result = db.queryTable(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)"));
    const QVariantList row = result.rows.value(0);
    const qint64 busy = row.value(0).toLongLong();
    const qint64 inLog = row.value(1).toLongLong();
    const qint64 copied = row.value(2).toLongLong();
    // -1 copied while busy: another connection (another process) was copying the log.
    if (busy != 0 && (inLog < 0 || inLog != copied))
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
