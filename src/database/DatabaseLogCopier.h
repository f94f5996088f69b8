#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class Database;
struct sqlite3;

// Copies a database's write-ahead log into its file (a passive checkpoint) from a connection of
// its own, so that neither the copy nor its two disk waits ever hold the lock of the connection
// that commits: in the log a checkpoint never blocks a writer, and a seller's save made
// meanwhile pays only its own commit.
//
// The committing connection copies nothing itself (no automatic checkpoint); after each of its
// commits SQLite tells this copier how many pages the log holds. Once that reaches the threshold:
// - a commit of a thread inside Database::RelaxedCommits (a download's page) leaves the copy to
//   that thread, made when its outermost guard ends, its transactions over and the shared
//   connection released. The download then waits for each copy before its next page, so the log
//   stays near the threshold and starts over from its beginning after each copy;
// - any other commit (a seller's save) has the copy made on a background thread, once at a time.
// A page whose commit leaves the log short of the threshold still has its pages in the log sent
// to the disk as the page ends, without waiting: a save's commit, which waits for the disk, then
// has only its own pages to wait for, not every page the download wrote since the last copy.
//
// A reader on an older state (a database browser, a backup tool on the file) keeps what it still
// needs in the log, which then grows past the threshold, copy after copy, until the reader ends.
// The log says so once as it begins and once as a copy catches up again, not at every copy.
class DatabaseLogCopier : public std::enable_shared_from_this<DatabaseLogCopier> {
public:
    // `open` opens the copier's connection on the same file, at its first copy; `logPath` is
    // that file's log.
    DatabaseLogCopier(std::function<std::shared_ptr<Database>()> open, int pages, QString logPath);
    DatabaseLogCopier(const DatabaseLogCopier &) = delete;
    DatabaseLogCopier &operator=(const DatabaseLogCopier &) = delete;

    // Set as the committing connection's sqlite3_wal_hook; `copier` is a DatabaseLogCopier.
    static int afterCommit(void *copier, sqlite3 *db, const char *database, int pagesInLog);
    // What this thread's relaxed commits left (the outermost guard's end): the copy they asked
    // for, else the log's writeback.
    static void settleThisThreadsCommits();

    // Copies what the log holds now, after a copy already under way. Failures are logged.
    void copy() noexcept;
    // Keeps copies out while it lives (a running one first ends): a checkpoint of the committing
    // connection that must empty the log would otherwise find the copier's lock taken.
    std::unique_lock<std::mutex> holdCopies();
    // Ends the copies (a running one first) and closes the copier's connection, before the
    // committing connection closes: the last connection to close empties the log.
    void close();

    // Called on the copying thread while a copy runs, before SQLite copies the log (tests).
    static void setWhileCopying(std::function<void()> hook);
    // Waits until no background copy is waiting or running (tests).
    static void waitForBackgroundCopies();
    // Replaces the start of a log's writeback, DurableFiles::startWriteback (tests; empty puts
    // it back).
    static void setWriteback(std::function<void(const QString &logPath)> writeback);

private:
    void committed(int pagesInLog);
    void copyInBackground();
    void startWriteback() const;
    // What a copy left in the log: `inLog` frames, `copied` of them in the file.
    void noteWhatWasLeft(qint64 inLog, qint64 copied);

    const std::function<std::shared_ptr<Database>()> open_;
    const int pages_;
    const QString logPath_;
    std::mutex mutex_; // one copy at a time; held through it
    std::shared_ptr<Database> connection_;
    bool closed_ = false;
    bool behind_ = false; // the last copy left frames in the log
    std::atomic<bool> scheduled_{false};
};
