#pragma once

#include <QList>
#include <QString>

#include <memory>

class Database;

// The statements one connection runs while a trace lives, each with the transaction it ran in
// and the synchronous level its commit would wait at, for tests of what commits together and
// how durably. Levels follow the PRAGMA statements the connection runs ("PRAGMA synchronous =
// NORMAL" and the like), starting from the level it had when the trace began; transactions are
// numbered from 1 in the order their BEGIN ran, 0 outside one.
class StatementTrace {
public:
    struct Statement {
        QString sql;
        int transaction = 0;
        int synchronous = 0; // 0 OFF, 1 NORMAL, 2 FULL, 3 EXTRA
    };

    explicit StatementTrace(Database &db);
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    // Every statement so far whose text holds `fragment` (any case).
    QList<Statement> matching(const QString &fragment) const;

    struct State;

private:
    Database &db_;
    std::unique_ptr<State> state_;
};
