#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;
class DatabaseLogCopier;

// A failure reported by SQLite (or by the wrapper itself, with code SQLITE_ERROR / SQLITE_MISUSE).
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString &message, int extendedCode);

    QString message() const { return QString::fromUtf8(what()); }
    int code() const { return extendedCode_ & 0xff; } // primary result code
    int extendedCode() const { return extendedCode_; }
    bool isConstraintViolation() const;
    // A row that other rows still refer to (a foreign key refused its delete).
    bool isForeignKeyViolation() const;
    // Whether a failure is such a refusal: a row some other row keeps, not a failed write.
    static bool refusedByForeignKey(const std::exception &error);

private:
    int extendedCode_;
};

using DbRow = QVariantMap;

// A bound value for an optional: NULL when empty.
template <typename T> QVariant nullable(const std::optional<T> &value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

using DbRows = QList<QVariantMap>;

// The row a statement stands on, read in place without converting every value to a QVariant
// (lists of tens of thousands of rows). Valid only inside the callback that receives it.
class DbRowView {
public:
    bool isNull(int column) const;
    qint64 toInt64(int column) const;  // NULL reads 0
    double toDouble(int column) const; // NULL reads 0
    // The value as text in UTF-8, numbers written as SQLite writes them; empty for NULL.
    QByteArrayView utf8(int column) const;

private:
    friend class Database;
    explicit DbRowView(sqlite3_stmt *stmt)
        : stmt_(stmt) {}
    sqlite3_stmt *stmt_;
};

// Tells whether anything may have changed in a database since an earlier reading: a write on
// this connection or a commit by another one (another process included). Equal readings mean
// the data is unchanged; a connection opened later never repeats an earlier one's readings.
struct DbDataVersion {
    quint64 connection = 0;
    qint64 changes = 0;
    qint64 committedElsewhere = 0;
    qint64 schema = 0;
    bool operator==(const DbDataVersion &) const = default;
};

// A query's rows as positional values under one list of column names: lists of thousands of
// rows read this way without building a map per row (RowModelAccess::list).
struct DbTable {
    QStringList columns;
    QList<QVariantList> rows;
};

enum class ConflictAlgorithm { None, Ignore, Replace, Abort, Fail, Rollback };
enum class TransactionMode { Deferred, Immediate, Exclusive };

// One SQLite connection. Values travel as QVariant: NULL is an invalid (or null) QVariant,
// integers and booleans as qint64, reals as double, text as QString, blobs as QByteArray.
// Every public call holds the connection's recursive mutex, and a transaction holds it from
// BEGIN to COMMIT, so the UI thread and workers can share one connection safely.
class Database {
public:
    // Every connection runs in SQLite's defensive mode (no writable schema, no writes to the
    // pages or shadow tables by SQL) and trusts no schema (what a file's triggers, views,
    // indexes and defaults call must be free of side effects): a file that came from outside
    // cannot make a statement of ours do more than it says.
    //
    // Opens (creating when missing) the file read-write. Throws DatabaseError. ATTACH on this
    // connection also takes "file:" URIs (a read-only attach with "mode=ro").
    static std::shared_ptr<Database> open(const QString &path);
    // Opens an existing file for reading only; nothing is created or written.
    static std::shared_ptr<Database> openReadOnly(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString path() const { return path_; }
    bool isOpen() const;
    // Closes the connection; later calls fail with DatabaseError. Closing twice does nothing.
    void close();

    // Runs one statement with bound parameters (positional '?' or, with a map, ':name').
    void execute(const QString &sql, const QVariantList &args = {});
    // Runs several statements separated by ';' without parameters (schema scripts).
    void executeScript(const QString &sql);

    DbRows query(const QString &sql, const QVariantList &args = {});
    // Streams the rows to `row`, the values in column order, with neither a map per row nor
    // the whole result held (large reads such as the whole catalogue). The connection stays
    // locked until the last row; `row` must not run this same statement.
    void forEachRowValues(const QString &sql, const QVariantList &args,
                          const std::function<void(const QVariantList &)> &row);
    // The same, each row read in place (see DbRowView).
    void forEachRowView(const QString &sql, const QVariantList &args,
                        const std::function<void(const DbRowView &)> &row);
    DbRows queryNamed(const QString &sql, const QVariantMap &namedArgs);
    DbTable queryTable(const QString &sql, const QVariantList &args = {});
    std::optional<DbRow> queryFirst(const QString &sql, const QVariantList &args = {});
    // Hands each row to fn as it is read, without holding the whole result; fn may run other
    // statements on this connection meanwhile. The statement is not cached.
    void forEachRow(const QString &sql, const QVariantList &args,
                    const std::function<void(const DbRow &)> &fn);
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &args = {});

    // Returns the new row id, or 0 when the row was not inserted (INSERT OR IGNORE).
    qint64 insert(const QString &sql, const QVariantList &args = {});
    // Returns the number of rows changed.
    int update(const QString &sql, const QVariantList &args = {});
    int remove(const QString &sql, const QVariantList &args = {});

    // Table helpers for callers holding a map of column -> value. Table and column names
    // must be plain identifiers (checked); values are always bound.
    qint64 insertRow(const QString &table, const QVariantMap &values,
                     ConflictAlgorithm conflict = ConflictAlgorithm::None);
    int updateRows(const QString &table, const QVariantMap &values, const QString &where,
                   const QVariantList &whereArgs = {});
    int deleteRows(const QString &table, const QString &where, const QVariantList &whereArgs = {});

    // Runs fn inside a transaction; nested calls become savepoints. An exception rolls back
    // (to the savepoint) and is rethrown. Returns whatever fn returns.
    template <typename Fn> auto transaction(Fn &&fn, TransactionMode mode = TransactionMode::Deferred) {
        std::lock_guard lock(mutex_);
        const int depth = beginTransaction(mode);
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                commitTransaction(depth);
            } else {
                auto result = fn();
                commitTransaction(depth);
                return result;
            }
        } catch (...) {
            rollbackTransaction(depth);
            throw;
        }
    }
    // For a routine that reads and then writes at most one statement: a transaction of its own
    // when none is open (its read and write as one), or, inside a transaction this thread holds,
    // no savepoint at all, since a statement that fails undoes itself. A savepoint inside a
    // long transaction costs a copy of every page it touches.
    template <typename Fn> auto transactionForOneWrite(Fn &&fn) {
        std::lock_guard lock(mutex_);
        if (transactionDepth_ > 0)
            return fn();
        return transaction(std::forward<Fn>(fn));
    }
    bool inTransaction() const;

    // While one lives, the transactions this thread begins on any connection commit without
    // waiting for the disk (synchronous = NORMAL, in place of the connection's stricter level):
    // in the write-ahead log a power cut may then drop the last of them, in order, and never
    // leaves the file broken. Only for writes a later run brings again, such as downloaded
    // pages whose watermark is written after them. Commits of other threads, and statements
    // outside a transaction, keep the connection's own level. Nests. When the outermost one
    // ends, this thread copies the log into the file if its commits left it long, else starts
    // the log's writeback (see copyLogPast), so it must not end inside a transaction or under the
    // connection's lock.
    class [[nodiscard]] RelaxedCommits {
    public:
        RelaxedCommits();
        ~RelaxedCommits();
        RelaxedCommits(const RelaxedCommits &) = delete;
        RelaxedCommits &operator=(const RelaxedCommits &) = delete;
        static bool active();
    };
    // While one lives, this thread's transactions commit at the connection's own level again,
    // inside a RelaxedCommits too: for writes no later run brings back, such as the ERP tokens a
    // request renews in the middle of a downloaded page.
    class [[nodiscard]] DurableCommits {
    public:
        DurableCommits();
        ~DurableCommits();
        DurableCommits(const DurableCommits &) = delete;
        DurableCommits &operator=(const DurableCommits &) = delete;

    private:
        int relaxedDepth_;
    };

    // From now on this connection's commits copy nothing of the write-ahead log into the file
    // themselves (no automatic checkpoint): once one leaves `pages` or more in the log, a
    // connection of its own copies it (DatabaseLogCopier), off this connection's lock.
    void copyLogPast(int pages);
    // Keeps those copies out while it lives, a running one first ending.
    std::unique_lock<std::mutex> holdLogCopies();

    void attach(const QString &filePath, const QString &alias);
    void detach(const QString &alias);

    int userVersion();
    void setUserVersion(int version);
    bool tableExists(const QString &table);
    bool columnExists(const QString &table, const QString &column);
    bool indexExists(const QString &index);

    qint64 changes() const;
    DbDataVersion dataVersion();
    qint64 lastInsertRowId() const;

    // The connection's lock, for callers that need several statements without interleaving
    // (a transaction already holds it).
    std::recursive_mutex &mutex() { return mutex_; }
    sqlite3 *handle() { return db_; }

    static bool isIdentifier(const QString &name);
    // "INSERT INTO ", or "INSERT OR <algorithm> INTO ".
    static QString insertPrefix(ConflictAlgorithm conflict);
    // Throws DatabaseError unless name is a plain identifier.
    static void requireIdentifier(const QString &name);

private:
    Database(sqlite3 *db, QString path);
    static std::shared_ptr<Database> openWithFlags(const QString &path, int flags);

    sqlite3_stmt *prepare(const QString &sql);
    // The UTF-8 text of the strings bound for one run of a statement (defined in Database.cpp).
    class BoundText;
    void bindAll(sqlite3_stmt *stmt, const QVariantList &args, BoundText &text);
    void bindNamed(sqlite3_stmt *stmt, const QVariantMap &args, BoundText &text);
    static void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value, BoundText &text);
    DbRows stepAll(sqlite3_stmt *stmt, const QString &sql);
    DbTable stepTable(sqlite3_stmt *stmt, const QString &sql);
    void stepDone(sqlite3_stmt *stmt, const QString &sql);
    [[noreturn]] void fail(const QString &context, int rc = 0) const;
    void ensureOpen() const;
    void finalizeAll();

    int beginTransaction(TransactionMode mode);
    void commitTransaction(int depth);
    void rollbackTransaction(int depth);
    void relaxSynchronous();
    void restoreSynchronous();

    sqlite3 *db_;
    QString path_;
    mutable std::recursive_mutex mutex_;
    QHash<QString, sqlite3_stmt *> statements_;
    int transactionDepth_ = 0;
    // The synchronous level to put back when the outermost transaction ends; -1 when it runs
    // at the connection's own level.
    int relaxedFrom_ = -1;
    quint64 serial_;
    std::shared_ptr<DatabaseLogCopier> logCopier_;
};
