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

MultiRowInsert::MultiRowInsert(Database &db, QString head, QString row)
    : db_(db)
    , head_(std::move(head))
    , row_(std::move(row))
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
    }
    return text;
}

void MultiRowInsert::flush(const Failed &failed) {
    // What is taken here is gone whatever happens: a later flush never inserts it twice.
    const QVariantList values = std::exchange(values_, {});
    const qsizetype rows = std::exchange(rows_, 0);
    qsizetype first = 0;
    while (first < rows) {
        qsizetype count = kMostRows;
        while (count > rows - first)
            count /= 2;
        try {
            db_.execute(statement(count), values.mid(first * columns_, count * columns_));
        } catch (const std::exception &) {
            // The statement left nothing behind: each of its rows on its own.
            insertEach(values, first, count, failed);
        }
        first += count;
    }
}

void MultiRowInsert::insertEach(const QVariantList &values, qsizetype first, qsizetype count,
                                const Failed &failed) {
    for (qsizetype row = first; row < first + count; ++row) {
        try {
            db_.execute(statement(1), values.mid(row * columns_, columns_));
        } catch (const std::exception &error) {
            failed(row, error);
        }
    }
}
