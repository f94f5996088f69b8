/*
 * Wraps one SQLite connection for use by several threads and turns failed result codes into
 * DatabaseError. A typical call takes the lock, gets a statement from the cache through prepare,
 * binds the arguments, steps through the result, then resets the statement and clears its
 * bindings. insertRow, updateRows and deleteRows build SQL text and end in that same path. Locked
 * methods call each other, as insert calls execute, so mutex_ has to be recursive. The cached
 * statements belong to the connection and are finalized before it closes.
 */
#include "database/Database.h"
#include "database/DatabaseLogCopier.h"
#include "platform/PrivateFiles.h"

#include <QStringEncoder>
#include <QStringList>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace {

// When the cache holds this many statements, prepare finalizes all of them before compiling the
// next one, which bounds the memory without tracking which statement was used last.
constexpr int kMaxCachedStatements = 256;

// With a connection the message describes its latest failure in detail; without one, only the
// general text of the code is available.
QString sqliteMessage(sqlite3 *db, int rc) {
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// The leading space lets the clause follow INSERT directly: "INSERT%1 INTO" becomes "INSERT OR
// IGNORE INTO", or plain "INSERT INTO" for None.
QString conflictClause(ConflictAlgorithm conflict) {
    switch (conflict) {
    case ConflictAlgorithm::None:
        return {};
    case ConflictAlgorithm::Ignore:
        return QStringLiteral(" OR IGNORE");
    case ConflictAlgorithm::Replace:
        return QStringLiteral(" OR REPLACE");
    case ConflictAlgorithm::Abort:
        return QStringLiteral(" OR ABORT");
    case ConflictAlgorithm::Fail:
        return QStringLiteral(" OR FAIL");
    case ConflictAlgorithm::Rollback:
        return QStringLiteral(" OR ROLLBACK");
    }
    return {};
}

} // namespace

DatabaseError::DatabaseError(const QString &message, int extendedCode)
    : std::runtime_error(message.toStdString())
    , extendedCode_(extendedCode) {}

bool DatabaseError::isConstraintViolation() const {
    return code() == SQLITE_CONSTRAINT;
}

// Needs the extended code: SQLITE_CONSTRAINT_FOREIGNKEY is 787, which is 19 + 3 * 256, where the
// low byte 19 is the plain SQLITE_CONSTRAINT shared with unique, not-null and other violations.
bool DatabaseError::isForeignKeyViolation() const {
    return extendedCode_ == SQLITE_CONSTRAINT_FOREIGNKEY;
}

// Takes the general exception type, so a handler of std::exception can ask directly; an exception
// of another type gives false.
bool DatabaseError::refusedByForeignKey(const std::exception &error) {
    const auto *database = dynamic_cast<const DatabaseError *>(&error);
    return database && database->isForeignKeyViolation();
}

// The exempted forms are not plain file names: an empty path means a temporary database,
// ":memory:" one in memory, and "file:" starts a URI that SQLite has to interpret.
std::shared_ptr<Database> Database::open(const QString &path) {
    // SQLite would create a missing file with the umask's mode, and its log and index take the
    // database's: made here first, the seller's alone.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:")))
        PrivateFiles::createIfMissing(path);
    return openWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
}

// Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database.
std::shared_ptr<Database> Database::openReadOnly(const QString &path) {
    return openWithFlags(path, SQLITE_OPEN_READONLY);
}

std::shared_ptr<Database> Database::openWithFlags(const QString &path, int flags) {
    // SQLite counts every block it allocates or frees under one process-wide lock, for figures
    // nothing here reads (about 2% of a client download's instructions). It can only be turned
    // off before SQLite starts, which the first open does.
    static const bool semContagemDeMemoria = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(semContagemDeMemoria);
    sqlite3 *db = nullptr;
    // Every call on the connection already holds mutex_, so SQLite's own lock around each call
    // (a lock and an unlock for every value read) is left out.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a connection. Its message and code are read
        // first, because the close that must follow releases them.
        const QString message = sqliteMessage(db, rc);
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw DatabaseError(
            QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, message), code);
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 5000 ms for another connection's lock before giving up with SQLITE_BUSY. The log
    // copier, for one, has its own connection to the same file.
    sqlite3_busy_timeout(db, 5000);
    // Statement journals (one per savepoint a download opens per record) and sorts stay in
    // memory: on disk, SQLite writes them to temporary files hundreds of thousands of times a
    // synchronisation. They hold only what one transaction changes, so memory stays small.
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    // The same as PRAGMA trusted_schema = OFF.
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK) {
        const QString message = sqliteMessage(db, SQLITE_ERROR);
        sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("Não foi possível proteger a conexão com o banco de dados %1: %2")
                                .arg(path, message),
                            SQLITE_ERROR);
    }
    return std::shared_ptr<Database>(new Database(db, path));
}

namespace {
// Gives each connection its own number, so that dataVersion can tell two connections apart even
// when their change counters happen to agree.
std::atomic<quint64> nextSerial{1};
}

Database::Database(sqlite3 *db, QString path)
    : db_(db)
    , path_(std::move(path))
    , serial_(nextSerial++) {}

Database::~Database() {
    close();
}

bool Database::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

// Invalidates each statement pointer that prepare has handed out, so it must run under mutex_ and
// while no caller is still using one.
void Database::finalizeAll() {
    for (sqlite3_stmt *stmt : std::as_const(statements_))
        sqlite3_finalize(stmt);
    statements_.clear();
}

// A second call returns at once. The order matters: first the commit hook and the copier, then the
// statements, then the connection.
void Database::close() {
    std::lock_guard lock(mutex_);
    if (!db_)
        return;
    if (logCopier_) {
        // The hook holds a raw pointer to the copier, so it is taken off before the copier is
        // closed and released.
        sqlite3_wal_hook(db_, nullptr, nullptr);
        std::exchange(logCopier_, {})->close();
    }
    // sqlite3_close refuses with SQLITE_BUSY while a prepared statement is left.
    finalizeAll();
    const int rc = sqlite3_close(db_);
    // After a refusal db_ keeps its value, so isOpen still answers true and close can be called
    // again.
    if (rc != SQLITE_OK) {
        const QString message = sqliteMessage(db_, rc);
        throw DatabaseError(QStringLiteral("Falha ao fechar o banco de dados: %1").arg(message), rc);
    }
    db_ = nullptr;
    transactionDepth_ = 0;
}

void Database::ensureOpen() const {
    if (!db_)
        throw DatabaseError(QStringLiteral("O banco de dados está fechado"), SQLITE_MISUSE);
}

// Reads the connection's latest error, so no unrelated SQLite call may come between the failure
// and this one. Resetting the failed statement first does no harm, as sqlite3_reset reports the
// same error again. The SQL in the message is reduced to single spaces and 300 characters.
void Database::fail(const QString &context, int rc) const {
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    const QString message =
        db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw DatabaseError(QStringLiteral("%1 (%2)").arg(message, context.simplified().left(300)), code);
}

// The cache is keyed by the exact SQL text, so a difference of one space makes a second entry. The
// statement returned stays owned by the cache; callers reset it but must not finalize it.
sqlite3_stmt *Database::prepare(const QString &sql) {
    ensureOpen();
    if (auto it = statements_.constFind(sql); it != statements_.constEnd()) {
        // The reset comes first, because SQLite refuses new bindings while a statement is in the
        // middle of a run.
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    if (statements_.size() >= kMaxCachedStatements)
        finalizeAll();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(sql, rc);
    // Blank text or a lone comment compiles successfully but yields no statement.
    if (!stmt)
        throw DatabaseError(QStringLiteral("Comando SQL vazio"), SQLITE_MISUSE);
    // SQLite compiles the first command and leaves the rest in tail. "DELETE FROM a; DELETE FROM
    // b" is therefore refused rather than half run, while trailing spaces or one extra ";" pass.
    // tail points into utf8, which must still be alive here.
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        throw DatabaseError(QStringLiteral("Apenas um comando por chamada (%1)").arg(sql.left(200)),
                            SQLITE_MISUSE);
    }
    statements_.insert(sql, stmt);
    return stmt;
}

// The UTF-8 text of the strings bound for one run of a statement. SQLite reads it in place
// (SQLITE_STATIC) instead of copying each value into memory of its own: it lives on the caller's
// stack until the run is over, and a cached statement's bindings are cleared before its next run.
// The buffer is sized once, before the first string is written, so nothing moves while SQLite
// points into it; a run with only short strings allocates nothing.
class Database::BoundText {
public:
    BoundText() = default;
    BoundText(const BoundText &) = delete;
    BoundText &operator=(const BoundText &) = delete;

    // Adds up the encoder's upper bound for the strings, so the buffer may end up larger than the
    // text. It works on a list and on a map alike, since iterating a QVariantMap yields its
    // values.
    template <typename Values> void reserveFor(const Values &values) {
        qsizetype bytes = 0;
        for (const QVariant &value : values)
            if (value.typeId() == QMetaType::QString)
                bytes += encoder_.requiredSpace(static_cast<const QString *>(value.constData())->size());
        buffer_.resize(bytes);
        used_ = 0;
    }
    // Writes behind the strings already encoded and returns the slice just filled. The space was
    // counted once for each value, so a value may be encoded once per reserveFor.
    QByteArrayView encode(QStringView text) {
        Q_ASSERT(used_ + encoder_.requiredSpace(text.size()) <= buffer_.size());
        char *const start = buffer_.data() + used_;
        char *const end = encoder_.appendToBuffer(start, text);
        used_ = end - buffer_.data();
        return QByteArrayView(start, end - start);
    }

private:
    // Stateless, so that one string's unfinished surrogate pair does not carry over into the next
    // string.
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QVarLengthArray<char, 1024> buffer_;
    qsizetype used_ = 0;
};

// Whole numbers and booleans are bound as 64-bit integers, so true is stored as 1. An invalid or
// null variant becomes NULL.
void Database::bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value, BoundText &text) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QString: {
            // The view's pointer is not null even for an empty string, so that string is bound as
            // empty text and not as NULL.
            const QByteArrayView utf8 = text.encode(*static_cast<const QString *>(value.constData()));
            rc = sqlite3_bind_text64(stmt, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                                     SQLITE_UTF8);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // bytes goes out of scope at the end of this case, before the statement runs, so
            // SQLite has to make its own copy.
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            // Dates and other types must be converted by the caller (one text codec for dates).
            throw DatabaseError(QStringLiteral("Tipo de parâmetro não suportado: %1").arg(value.typeName()),
                                SQLITE_MISUSE);
        }
    }
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
}

// Both too few and too many arguments are refused. SQLite itself would run with a parameter left
// unbound and treat it as NULL.
void Database::bindAll(sqlite3_stmt *stmt, const QVariantList &args, BoundText &text) {
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != args.size())
        throw DatabaseError(QStringLiteral("Esperados %1 parâmetros, recebidos %2 (%3)")
                                .arg(expected)
                                .arg(args.size())
                                .arg(QString::fromUtf8(sqlite3_sql(stmt)).left(200)),
                            SQLITE_MISUSE);
    text.reserveFor(args);
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < args.size(); ++i)
        bindValue(db_, stmt, i + 1, args.at(i), text);
}

// Goes by the statement's parameters, not by the map: a missing argument is an error, an extra one
// is ignored. The prefix character is cut off, so ":id" is looked up as "id", and a bare "?" is
// refused because it has no name.
void Database::bindNamed(sqlite3_stmt *stmt, const QVariantMap &args, BoundText &text) {
    const int count = sqlite3_bind_parameter_count(stmt);
    text.reserveFor(args);
    for (int i = 1; i <= count; ++i) {
        const char *rawName = sqlite3_bind_parameter_name(stmt, i);
        if (!rawName)
            throw DatabaseError(QStringLiteral("Parâmetro sem nome em consulta nomeada"), SQLITE_MISUSE);
        const QString name = QString::fromUtf8(rawName + 1);
        if (!args.contains(name))
            throw DatabaseError(QStringLiteral("Parâmetro ausente: %1").arg(name), SQLITE_MISUSE);
        bindValue(db_, stmt, i, args.value(name), text);
    }
}

// The type follows the stored value, not the column's declaration, so one column can give
// different types from row to row. Text and blobs are copied with their byte count, which keeps
// embedded zero bytes, and NULL gives an invalid QVariant.
static QVariant columnValue(sqlite3_stmt *stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return QVariant();
    }
}

// Returns the rows in column order. A result without rows has no column names either, since they
// are read together with the first row.
DbTable Database::stepTable(sqlite3_stmt *stmt, const QString &sql) {
    DbTable table;
    int columns = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            // The bindings stay in place on this path; prepare clears them before the statement is
            // used again.
            sqlite3_reset(stmt);
            fail(sql, rc);
        }
        // The columns are read after the first step: a cached statement is prepared again
        // inside sqlite3_step when the schema changed, and "SELECT *" may then have other columns.
        if (table.rows.isEmpty()) {
            columns = sqlite3_column_count(stmt);
            table.columns.reserve(columns);
            for (int c = 0; c < columns; ++c)
                table.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
        }
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(columnValue(stmt, c));
        table.rows.append(std::move(row));
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return table;
}

DbRows Database::stepAll(sqlite3_stmt *stmt, const QString &sql) {
    DbTable table = stepTable(stmt, sql);
    // The keys go in in their own order, each at the map's end; stable, so that of two columns
    // with one name the later one still wins.
    QList<int> byName(table.columns.size());
    // Columns "b, a, b" give the order 1, 0, 2: "a" first, then both "b", the later of which
    // replaces the earlier one's value.
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(),
                     [&](int a, int b) { return table.columns.at(a) < table.columns.at(b); });
    DbRows rows;
    rows.reserve(table.rows.size());
    for (QVariantList &values : table.rows) {
        DbRow row;
        for (const int c : byName)
            row.insert(row.cend(), table.columns.at(c), std::move(values[c]));
        rows.append(std::move(row));
    }
    return rows;
}

void Database::stepDone(sqlite3_stmt *stmt, const QString &sql) {
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE)
        fail(sql, rc);
}

void Database::execute(const QString &sql, const QVariantList &args) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt *stmt = prepare(sql);
    // Must live until stepDone has cleared the bindings, because they point into it.
    BoundText text;
    bindAll(stmt, args, text);
    stepDone(stmt, sql);
}

// Runs several commands in a row, past the statement cache and without parameters. It opens no
// transaction of its own: unless one is already open or the script begins one, the commands before
// a failing one stay in effect.
void Database::executeScript(const QString &sql) {
    std::lock_guard lock(mutex_);
    ensureOpen();
    char *error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        // The message was allocated by SQLite and is released here, after it has been copied into
        // a QString.
        sqlite3_free(error);
        throw DatabaseError(QStringLiteral("%1 (%2)").arg(message, sql.simplified().left(300)),
                            sqlite3_extended_errcode(db_));
    }
}

DbRows Database::query(const QString &sql, const QVariantList &args) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt *stmt = prepare(sql);
    BoundText text;
    bindAll(stmt, args, text);
    return stepAll(stmt, sql);
}

// One list is refilled for each row, so a callback that wants to keep the values must copy them.
// The column count is read inside the loop, because the first step may compile the statement again
// after a schema change.
void Database::forEachRowValues(const QString &sql, const QVariantList &args,
                                const std::function<void(const QVariantList &)> &row) {
    QVariantList values;
    forEachRowView(sql, args, [&](const DbRowView &view) {
        const int columns = sqlite3_column_count(view.stmt_);
        values.resize(columns);
        for (int c = 0; c < columns; ++c)
            values[c] = columnValue(view.stmt_, c);
        row(values);
    });
}

bool DbRowView::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// SQLite converts on reading and gives 0 for NULL, so isNull is what separates a NULL from a
// stored 0.
qint64 DbRowView::toInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double DbRowView::toDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

// The text is requested before its length, since that call may convert a number into text first.
// The view points into SQLite's memory and ends with the next step; NULL gives an empty view.
QByteArrayView DbRowView::utf8(int column) const {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(stmt_, column)) : QByteArrayView();
}

// Hands out rows without copying them and holds the lock during the whole loop. The callback must
// not run the same SQL text on this connection, because prepare would return this very statement
// and reset it; forEachRow compiles a statement of its own instead.
void Database::forEachRowView(const QString &sql, const QVariantList &args,
                              const std::function<void(const DbRowView &)> &row) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt *stmt = prepare(sql);
    BoundText text;
    bindAll(stmt, args, text);
    const DbRowView view(stmt);
    try {
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail(sql, rc);
            row(view);
        }
    } catch (...) {
        // Reached when the callback throws as well. A cached statement left in the middle of a run
        // would keep its read transaction open.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        throw;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

DbRows Database::queryNamed(const QString &sql, const QVariantMap &namedArgs) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt *stmt = prepare(sql);
    BoundText text;
    bindNamed(stmt, namedArgs, text);
    return stepAll(stmt, sql);
}

// Keeps the order of the columns and repeated names, both of which are lost in the maps that query
// returns.
DbTable Database::queryTable(const QString &sql, const QVariantList &args) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt *stmt = prepare(sql);
    BoundText text;
    bindAll(stmt, args, text);
    return stepTable(stmt, sql);
}

// The whole result is read before the first row is taken, so LIMIT 1 in the SQL saves work on a
// large table.
std::optional<DbRow> Database::queryFirst(const QString &sql, const QVariantList &args) {
    DbRows rows = query(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Compiles a statement outside the cache, so fn may run other queries, even this same text,
// without disturbing the loop. The lock is held until the last row, which keeps other threads
// waiting meanwhile.
void Database::forEachRow(const QString &sql, const QVariantList &args,
                          const std::function<void(const DbRow &)> &fn) {
    std::lock_guard lock(mutex_);
    ensureOpen();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(sql, rc);
    if (!stmt)
        throw DatabaseError(QStringLiteral("Comando SQL vazio"), SQLITE_MISUSE);
    // Declared before owner and so destroyed after it: the statement is finalized while the text
    // it points to still exists.
    BoundText text;
    // Finalized on every way out, also when fn throws.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(stmt, &sqlite3_finalize);
    bindAll(stmt, args, text);
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    for (;;) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE)
            return;
        if (step != SQLITE_ROW)
            fail(sql, step);
        DbRow row;
        for (int c = 0; c < columns; ++c)
            row.insert(names.at(c), columnValue(stmt, c));
        fn(row);
    }
}

// Steps once and ignores further rows. No row and a NULL in the first column both give an invalid
// QVariant, so the two cannot be told apart from the result.
QVariant Database::scalar(const QString &sql, const QVariantList &args) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt *stmt = prepare(sql);
    BoundText text;
    bindAll(stmt, args, text);
    QVariant value;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_count(stmt) > 0)
        value = columnValue(stmt, 0);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(sql, rc);
    return value;
}

qint64 Database::insert(const QString &sql, const QVariantList &args) {
    // Held across execute and the two reads below, so another thread's insert cannot change the
    // count or the id in between.
    std::lock_guard lock(mutex_);
    execute(sql, args);
    // An ignored row leaves the previous insert's id behind; the change count tells them apart.
    return sqlite3_changes64(db_) > 0 ? sqlite3_last_insert_rowid(db_) : 0;
}

int Database::update(const QString &sql, const QVariantList &args) {
    std::lock_guard lock(mutex_);
    execute(sql, args);
    // Counts the rows changed directly by the statement, not those changed by triggers or by
    // foreign key actions such as a cascade.
    return int(sqlite3_changes64(db_));
}

int Database::remove(const QString &sql, const QVariantList &args) {
    return update(sql, args);
}

// [A-Za-z_][A-Za-z0-9_]*, checked by hand: every insertRow and updateRows checks its table and
// each column, and a regular expression cost more than the insert's own statement work.
bool Database::isIdentifier(const QString &name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letra = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        // A digit is accepted after the first position: "a1" passes and "1a" fails. Letters
        // outside ASCII fail too.
        if (!letra && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Table and column names cannot be bound as parameters, so they go into the SQL as text and are
// checked before that.
void Database::requireIdentifier(const QString &name) {
    if (!isIdentifier(name))
        throw DatabaseError(QStringLiteral("Nome inválido: %1").arg(name), SQLITE_MISUSE);
}

QString Database::insertPrefix(ConflictAlgorithm conflict) {
    return QStringLiteral("INSERT%1 INTO ").arg(conflictClause(conflict));
}

// The map is sorted by key, so the same columns give the same SQL and reuse one cached statement.
// For table t, {b: 2, a: 1} becomes "INSERT INTO t (a,b) VALUES (?,?)" with the arguments 1, 2.
qint64 Database::insertRow(const QString &table, const QVariantMap &values, ConflictAlgorithm conflict) {
    requireIdentifier(table);
    QStringList columns;
    QStringList marks;
    QVariantList args;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        requireIdentifier(it.key());
        columns << it.key();
        marks << QStringLiteral("?");
        args << it.value();
    }
    const QString sql =
        columns.isEmpty()
            ? QStringLiteral("INSERT%1 INTO %2 DEFAULT VALUES").arg(conflictClause(conflict), table)
            : QStringLiteral("INSERT%1 INTO %2 (%3) VALUES (%4)")
                  .arg(conflictClause(conflict), table, columns.join(QLatin1Char(',')),
                       marks.join(QLatin1Char(',')));
    return insert(sql, args);
}

int Database::updateRows(const QString &table, const QVariantMap &values, const QString &where,
                         const QVariantList &whereArgs) {
    requireIdentifier(table);
    // An UPDATE without assignments is not valid SQL, so nothing is run and 0 rows are reported.
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList args;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        requireIdentifier(it.key());
        sets << it.key() + QStringLiteral(" = ?");
        args << it.value();
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
    // An empty condition leaves out WHERE, and the update then applies to the whole table.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // The marks of SET come before those of WHERE in the text, so their arguments go first.
    return update(sql, args + whereArgs);
}

// As in updateRows, an empty condition means the whole table.
int Database::deleteRows(const QString &table, const QString &where, const QVariantList &whereArgs) {
    requireIdentifier(table);
    QString sql = QStringLiteral("DELETE FROM %1").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return remove(sql, whereArgs);
}

// May be called again: the earlier copier is closed before a new one takes its place. The copier
// opens its own connection through the callback, which captures a copy of the path rather than
// this object.
void Database::copyLogPast(int pages) {
    std::lock_guard lock(mutex_);
    ensureOpen();
    if (logCopier_)
        logCopier_->close();
    logCopier_ = std::make_shared<DatabaseLogCopier>(
        [path = path_] { return openWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI); }, pages,
        path_ + QStringLiteral("-wal"));
    // Replaces SQLite's automatic checkpoint, which is itself such a hook.
    sqlite3_wal_hook(db_, &DatabaseLogCopier::afterCommit, logCopier_.get());
}

// Without a copier the lock returned owns nothing. mutex_ is released on return, so the connection
// stays usable while the caller holds the copier's lock.
std::unique_lock<std::mutex> Database::holdLogCopies() {
    std::lock_guard lock(mutex_);
    return logCopier_ ? logCopier_->holdCopies() : std::unique_lock<std::mutex>();
}

void Database::attach(const QString &filePath, const QString &alias) {
    // The file path can be bound as a parameter, but the alias is written into the text.
    requireIdentifier(alias);
    execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), {filePath});
}

void Database::detach(const QString &alias) {
    requireIdentifier(alias);
    execute(QStringLiteral("DETACH DATABASE %1").arg(alias));
}

int Database::userVersion() {
    return int(scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
}

void Database::setUserVersion(int version) {
    // PRAGMA does not take bound parameters; the value is an integer we format ourselves.
    executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// The query selects the constant 1, so a valid result means that a row was found. Names are
// compared with exact letter case here, although SQL itself ignores the case of table names.
bool Database::tableExists(const QString &table) {
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
        .isValid();
}

// An unknown table yields no rows and so gives false, not an error.
bool Database::columnExists(const QString &table, const QString &column) {
    return scalar(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, column})
        .isValid();
}

bool Database::indexExists(const QString &index) {
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
        .isValid();
}

// A closed database gives 0 instead of throwing, and so does lastInsertRowId.
qint64 Database::changes() const {
    std::lock_guard lock(mutex_);
    return db_ ? sqlite3_changes64(db_) : 0;
}

// Combines counters that cover different changes: the total counts rows changed through this
// connection, while data_version moves when another connection commits. The lock keeps this
// connection's other users out between the reads.
DbDataVersion Database::dataVersion() {
    std::lock_guard lock(mutex_);
    ensureOpen();
    // Dropping or replacing a table counts as no changed row; the schema's version tells it.
    return {serial_, sqlite3_total_changes64(db_), scalar(QStringLiteral("PRAGMA data_version")).toLongLong(),
            scalar(QStringLiteral("PRAGMA schema_version")).toLongLong()};
}

qint64 Database::lastInsertRowId() const {
    std::lock_guard lock(mutex_);
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}
