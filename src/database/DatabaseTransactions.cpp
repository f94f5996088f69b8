#include "database/Database.h"
#include "database/DatabaseLogCopier.h"

#include <sqlite3.h>

#include <array>

namespace {
// The statements that open and close transactions and savepoints, one text per depth, so that
// each is prepared once and found in the statement cache afterwards: a download opens a
// savepoint for every record it writes.
enum class Savepoint { open, release };

QString savepointText(Savepoint what, int depth) {
    constexpr int kPrepared = 16;
    static const auto texts = [] {
        std::array<std::array<QString, kPrepared>, 2> t;
        for (int d = 0; d < kPrepared; ++d) {
            t[0][d] = QStringLiteral("SAVEPOINT sp_%1").arg(d);
            t[1][d] = QStringLiteral("RELEASE sp_%1").arg(d);
        }
        return t;
    }();
    if (depth < kPrepared)
        return texts[what == Savepoint::open ? 0 : 1][depth];
    return QStringLiteral("%1 sp_%2")
        .arg(what == Savepoint::open ? QLatin1StringView("SAVEPOINT") : QLatin1StringView("RELEASE"))
        .arg(depth);
}

thread_local int relaxedCommitsDepth = 0;
constexpr int kSynchronousNormal = 1;
} // namespace

Database::RelaxedCommits::RelaxedCommits() {
    ++relaxedCommitsDepth;
}

Database::RelaxedCommits::~RelaxedCommits() {
    if (--relaxedCommitsDepth == 0)
        DatabaseLogCopier::settleThisThreadsCommits();
}

bool Database::RelaxedCommits::active() {
    return relaxedCommitsDepth > 0;
}

Database::DurableCommits::DurableCommits()
    : relaxedDepth_(relaxedCommitsDepth) {
    relaxedCommitsDepth = 0;
}

Database::DurableCommits::~DurableCommits() {
    relaxedCommitsDepth = relaxedDepth_;
}

// SQLite refuses to change the level inside a transaction, so it is lowered before BEGIN and
// put back after the end; the connection's lock, held from BEGIN to the end, keeps every other
// thread's commit out meanwhile.
void Database::relaxSynchronous() {
    const int level = int(scalar(QStringLiteral("PRAGMA synchronous")).toLongLong());
    if (level <= kSynchronousNormal)
        return;
    executeScript(QStringLiteral("PRAGMA synchronous = NORMAL"));
    relaxedFrom_ = level;
}

void Database::restoreSynchronous() {
    if (relaxedFrom_ < 0 || !db_)
        return;
    const QByteArray pragma = QStringLiteral("PRAGMA synchronous = %1").arg(relaxedFrom_).toUtf8();
    // Only a transaction left open by a failed ROLLBACK refuses it; the next end tries again.
    if (sqlite3_exec(db_, pragma.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        relaxedFrom_ = -1;
}

int Database::beginTransaction(TransactionMode mode) {
    ensureOpen();
    const int depth = transactionDepth_;
    if (depth > 0) {
        execute(savepointText(Savepoint::open, depth));
    } else {
        static const QString deferred = QStringLiteral("BEGIN");
        static const QString immediate = QStringLiteral("BEGIN IMMEDIATE");
        static const QString exclusive = QStringLiteral("BEGIN EXCLUSIVE");
        if (RelaxedCommits::active())
            relaxSynchronous();
        try {
            execute(mode == TransactionMode::Immediate   ? immediate
                    : mode == TransactionMode::Exclusive ? exclusive
                                                         : deferred);
        } catch (...) {
            restoreSynchronous();
            throw;
        }
    }
    transactionDepth_ = depth + 1;
    return depth;
}

void Database::commitTransaction(int depth) {
    static const QString commit = QStringLiteral("COMMIT");
    if (depth == 0) {
        execute(commit);
        restoreSynchronous();
    } else {
        execute(savepointText(Savepoint::release, depth));
    }
    transactionDepth_ = depth;
}

void Database::rollbackTransaction(int depth) {
    transactionDepth_ = depth;
    if (!db_)
        return;
    // SQLite may already have rolled back by itself (e.g. on a full disk); that is not an error here.
    if (depth == 0) {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        restoreSynchronous();
    } else {
        const QByteArray name = QStringLiteral("sp_%1").arg(depth).toUtf8();
        sqlite3_exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr,
                     nullptr);
    }
}

bool Database::inTransaction() const {
    std::lock_guard lock(mutex_);
    return db_ && !sqlite3_get_autocommit(db_);
}
