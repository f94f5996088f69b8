#include "database/DatabaseLogCopier.h"

#include "database/Database.h"
#include "platform/DurableFiles.h"
#include "utils/LogText.h"

#include <QDebug>
#include <QThreadPool>

#include <cstring>
#include <utility>

namespace {

// The copier this thread's relaxed commits left a long log to, and the last one they wrote to.
thread_local std::weak_ptr<DatabaseLogCopier> owedCopy;
thread_local std::weak_ptr<DatabaseLogCopier> owedWriteback;

std::mutex hooksMutex;
std::function<void()> whileCopying;
std::function<void(const QString &)> writeback;

// One thread for every background copy: they take turns on each copier anyway.
QThreadPool &backgroundCopies() {
    static QThreadPool pool;
    static const bool oneThread = (pool.setMaxThreadCount(1), true);
    Q_UNUSED(oneThread);
    return pool;
}

} // namespace

DatabaseLogCopier::DatabaseLogCopier(std::function<std::shared_ptr<Database>()> open, int pages,
                                     QString logPath)
    : open_(std::move(open))
    , pages_(pages)
    , logPath_(std::move(logPath)) {}

int DatabaseLogCopier::afterCommit(void *copier, sqlite3 *, const char *database, int pagesInLog) {
    // Only the main file's log: an attached file's commits are its own.
    if (std::strcmp(database, "main") == 0)
        static_cast<DatabaseLogCopier *>(copier)->committed(pagesInLog);
    return 0;
}

// Runs inside the commit, under the committing connection's lock: it notes what is due, and only
// when one thread's relaxed commits move to another file starts that file's writeback here.
void DatabaseLogCopier::committed(int pagesInLog) {
    const bool relaxed = Database::RelaxedCommits::active();
    // A thread's relaxed commits settle one file at the guard's end; another file's log they
    // wrote before has its writeback now, and its copy goes to the background.
    if (relaxed)
        if (const auto other = std::exchange(owedWriteback, weak_from_this()).lock();
            other && other.get() != this)
            other->startWriteback();
    if (pagesInLog < pages_)
        return;
    if (!relaxed) {
        copyInBackground();
        return;
    }
    if (const auto other = std::exchange(owedCopy, weak_from_this()).lock(); other && other.get() != this)
        other->copyInBackground();
}

void DatabaseLogCopier::copyInBackground() {
    if (scheduled_.exchange(true))
        return;
    backgroundCopies().start([copier = shared_from_this()] {
        copier->copy();
        copier->scheduled_ = false;
    });
}

void DatabaseLogCopier::settleThisThreadsCommits() {
    const std::shared_ptr<DatabaseLogCopier> written = std::exchange(owedWriteback, {}).lock();
    const std::shared_ptr<DatabaseLogCopier> copier = std::exchange(owedCopy, {}).lock();
    // The copy's checkpoint writes the log out and waits for it anyway.
    if (copier)
        copier->copy();
    if (written && written != copier)
        written->startWriteback();
}

void DatabaseLogCopier::startWriteback() const {
    std::function<void(const QString &)> replaced;
    {
        std::lock_guard lock(hooksMutex);
        replaced = writeback;
    }
    if (replaced)
        replaced(logPath_);
    else
        DurableFiles::startWriteback(logPath_);
}

void DatabaseLogCopier::copy() noexcept {
    std::lock_guard lock(mutex_);
    if (closed_)
        return;
    try {
        if (!connection_) {
            connection_ = open_();
            // The copy's two disk waits: the log before its pages are written over the file's,
            // the file before the log may start over.
            connection_->executeScript(QStringLiteral("PRAGMA main.synchronous = FULL"));
            // A connection opens the log at its first read; until then it has nothing to copy.
            connection_->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        }
        std::function<void()> hook;
        {
            std::lock_guard hookLock(hooksMutex);
            hook = whileCopying;
        }
        if (hook)
            hook();
        // Passive: what a reader on an older state still needs stays in the log for a later copy.
        // The answer: busy, frames in the log, frames in the file.
        const QVariantList answer =
            connection_->queryTable(QStringLiteral("PRAGMA main.wal_checkpoint(PASSIVE)")).rows.value(0);
        noteWhatWasLeft(answer.value(1).toLongLong(), answer.value(2).toLongLong());
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [DATABASE] Falha ao copiar o registro de escrita antecipada:"
                             << LogText::failure(error);
    }
}

void DatabaseLogCopier::noteWhatWasLeft(qint64 inLog, qint64 copied) {
    // -1: another connection was copying the log; it tells nothing of what a reader holds.
    if (inLog < 0 || copied < 0)
        return;
    if (copied < inLog) {
        if (!std::exchange(behind_, true))
            qWarning().noquote()
                << QStringLiteral(
                       "⚠️ [DATABASE] Cópia do registro de escrita antecipada parcial: %1 de %2 "
                       "páginas copiadas (limite: %3). Uma leitura aberta em outra conexão "
                       "retém o restante; o registro cresce até ela terminar")
                       .arg(copied)
                       .arg(inLog)
                       .arg(pages_);
        return;
    }
    // The log cannot start over while frames are left, so it is now as long as it grew.
    if (std::exchange(behind_, false))
        qInfo().noquote() << QStringLiteral("[DATABASE] Cópia do registro de escrita antecipada em dia outra "
                                            "vez: o registro chegou a %1 páginas")
                                 .arg(inLog);
}

std::unique_lock<std::mutex> DatabaseLogCopier::holdCopies() {
    return std::unique_lock(mutex_);
}

void DatabaseLogCopier::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (!connection_)
        return;
    try {
        connection_->close();
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [DATABASE] Falha ao fechar a conexão de cópia do registro:"
                             << LogText::failure(error);
    }
    connection_.reset();
}

void DatabaseLogCopier::setWhileCopying(std::function<void()> hook) {
    std::lock_guard lock(hooksMutex);
    whileCopying = std::move(hook);
}

void DatabaseLogCopier::setWriteback(std::function<void(const QString &)> hook) {
    std::lock_guard lock(hooksMutex);
    writeback = std::move(hook);
}

void DatabaseLogCopier::waitForBackgroundCopies() {
    backgroundCopies().waitForDone();
}
