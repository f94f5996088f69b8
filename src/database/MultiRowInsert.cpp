#include "database/MultiRowInsert.h"

#include "database/Database.h"

#include <QStringList>

#include <utility>

namespace {
// Rows of one statement at most. The remainder of a flush goes in statements of halving sizes,
// so a table needs at most eight statement texts, prepared once and kept in the connection's
// cache.
constexpr qsizetype kMostRows = 128;
} // namespace

MultiRowInsert::MultiRowInsert(Database &db, QString head, QString row, QString returning)
    : db_(db)
    , head_(std::move(head))
    , row_(std::move(row))
    , returning_(std::move(returning))
    , columns_(row_.count(QLatin1Char('?'))) {}

void MultiRowInsert::add(const QVariantList &values) {
    Q_ASSERT(values.size() == columns_);
    values_.append(values);
    ++rows_;
}

const QString &MultiRowInsert::statement(qsizetype rows) {
    if (statements_.size() <= rows)
        statements_.resize(rows + 1);
    QString &text = statements_[rows];
    if (text.isEmpty()) {
        QStringList each;
        each.fill(row_, rows);
        text = head_ + QStringLiteral(" VALUES ") + each.join(QStringLiteral(", "));
        if (!returning_.isEmpty())
            text += QLatin1Char(' ') + returning_;
    }
    return text;
}

QList<QVariantList> MultiRowInsert::run(qsizetype rows, const QVariantList &values) {
    QList<QVariantList> returned;
    if (returning_.isEmpty())
        db_.execute(statement(rows), values);
    else
        db_.forEachRowValues(statement(rows), values, [&](const QVariantList &row) { returned.append(row); });
    return returned;
}

void MultiRowInsert::flush(const Failed &failed, const Inserted &inserted) {
    // What is taken here is gone whatever happens: a later flush never inserts it twice.
    const QVariantList values = std::exchange(values_, {});
    const qsizetype rows = std::exchange(rows_, 0);
    // SQLite may end the whole transaction by itself when a statement fails (a full disk, an
    // I/O error): the rows written before are gone with it, and a row written now would be
    // committed alone, outside it. The flush then fails with that statement's error.
    const bool inTransaction = db_.inTransaction();
    const auto transactionEnded = [&] { return inTransaction && !db_.inTransaction(); };
    qsizetype first = 0;
    while (first < rows) {
        qsizetype count = kMostRows;
        while (count > rows - first)
            count /= 2;
        // What RETURNING gave is handed over only for statements that are done: a statement that
        // fails part way returned rows that are no longer there.
        QList<QVariantList> returned;
        try {
            returned = run(count, values.mid(first * columns_, count * columns_));
        } catch (const std::exception &) {
            if (transactionEnded())
                throw;
            // The statement left nothing behind: each of its rows on its own.
            for (qsizetype row = first; row < first + count; ++row) {
                try {
                    returned += run(1, values.mid(row * columns_, columns_));
                } catch (const std::exception &error) {
                    if (transactionEnded())
                        throw;
                    failed(row, error);
                }
            }
        }
        if (inserted)
            for (const QVariantList &row : std::as_const(returned))
                inserted(row);
        first += count;
    }
}
