/*
 * Records the statements SQLite reports for one connection. The constructor registers onStatement,
 * which hands the SQL text to the State; add works out the transaction and the synchronous level
 * from the text alone, and matching reads the list under the State's mutex, since statements may
 * run on another thread.
 */
#include "support/StatementTrace.h"

#include "database/Database.h"

#include <QRegularExpression>

#include <mutex>

#include <sqlite3.h>

struct StatementTrace::State {
    std::mutex mutex;
    QList<Statement> statements;
    int synchronous = 0;
    int transactions = 0;
    int current = 0;

    void add(const QString &sql) {
        static const QRegularExpression pragma(QStringLiteral("^PRAGMA\\s+synchronous\\s*=\\s*(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        std::lock_guard lock(mutex);
        const QString upper = sql.trimmed().toUpper();
        if (const QRegularExpressionMatch m = pragma.match(sql.trimmed()); m.hasMatch()) {
            const QString level = m.captured(1).toUpper();
            bool number = false;
            const int value = level.toInt(&number);
            synchronous = number                             ? value
                          : level == QLatin1String("OFF")    ? 0
                          : level == QLatin1String("NORMAL") ? 1
                          : level == QLatin1String("FULL")   ? 2
                                                             : 3;
        }
        if (upper.startsWith(QLatin1String("BEGIN")))
            current = ++transactions;
        // Recorded after BEGIN takes its number and before COMMIT clears it, so both belong to
        // their transaction: BEGIN, INSERT, COMMIT, SELECT get 1, 1, 1, 0. ROLLBACK TO only goes
        // back to a savepoint and leaves the transaction open.
        statements.append(Statement{sql, current, synchronous});
        if (upper.startsWith(QLatin1String("COMMIT")) || upper.startsWith(QLatin1String("END")) ||
            (upper.startsWith(QLatin1String("ROLLBACK")) && !upper.contains(QLatin1String(" TO "))))
            current = 0;
    }
};

namespace {

int onStatement(unsigned, void *context, void *, void *sql) {
    static_cast<StatementTrace::State *>(context)->add(QString::fromUtf8(static_cast<const char *>(sql)));
    return 0;
}

} // namespace

StatementTrace::StatementTrace(Database &db)
    : db_(db)
    , state_(std::make_unique<State>()) {
    // Held over both steps, so that no thread that takes this mutex can run a statement between
    // reading the level and tracing.
    std::lock_guard lock(db_.mutex());
    state_->synchronous = int(db_.scalar(QStringLiteral("PRAGMA synchronous")).toLongLong());
    sqlite3_trace_v2(db_.handle(), SQLITE_TRACE_STMT, &onStatement, state_.get());
}

StatementTrace::~StatementTrace() {
    std::lock_guard lock(db_.mutex());
    // SQLite holds a bare pointer to the State, so the callback is removed before state_ is freed.
    sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr);
}

QList<StatementTrace::Statement> StatementTrace::matching(const QString &fragment) const {
    std::lock_guard lock(state_->mutex);
    QList<Statement> found;
    for (const Statement &s : std::as_const(state_->statements))
        if (s.sql.contains(fragment, Qt::CaseInsensitive))
            found.append(s);
    return found;
}
