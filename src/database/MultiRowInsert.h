#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

class Database;

// Rows of one table inserted many to a statement ("INSERT ... VALUES (...), (...), ..."), for
// downloads that insert hundreds of thousands of rows. Per statement, not per row, SQLite then
// opens the table's and its parents' cursors and reads and writes the table's AUTOINCREMENT
// counter (a scan of sqlite_sequence): about half of what a one-row insert costs.
//
// Rows wait in memory until flush(), which must run in the transaction they belong to. A
// statement that fails leaves nothing behind (SQLite undoes the whole statement); its rows
// are then inserted one at a time, so a row the database refuses fails alone. A failure after
// which SQLite has ended the transaction itself (a full disk, an I/O error) fails the flush.
//
// A caller that needs the new ids asks for them with a RETURNING clause naming the id and the
// columns that tell the rows apart: SQLite returns a statement's rows in no promised order.
class MultiRowInsert {
public:
    // head: "INSERT INTO t (a, b, c)"; row: one row's values with its placeholders, such as
    // "(?, ?, 1)". Every row given to add() has one value per placeholder. returning, when
    // given: "RETURNING id, a".
    MultiRowInsert(Database &db, QString head, QString row, QString returning = {});

    void add(const QVariantList &values);
    qsizetype pending() const { return rows_; }

    // Inserts the rows added since the last flush, in the order added. failed is called for
    // each row the database refused, with its position among those rows (from 0) and the
    // error; the others are in, and inserted is given what RETURNING names of each of them.
    // Throws the error of a statement after which SQLite ended the transaction.
    using Failed = std::function<void(qsizetype row, const std::exception &error)>;
    using Inserted = std::function<void(const QVariantList &returned)>;
    void flush(const Failed &failed, const Inserted &inserted = {});

private:
    const QString &statement(qsizetype rows);
    QList<QVariantList> run(qsizetype rows, const QVariantList &values);

    Database &db_;
    const QString head_;
    const QString row_;
    const QString returning_;
    const qsizetype columns_;
    QVariantList values_;
    qsizetype rows_ = 0;
    QList<QString> statements_; // by number of rows, made when first needed
};
