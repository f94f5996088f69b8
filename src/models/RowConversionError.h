#pragma once

#include <QString>

#include <stdexcept>

// A database row that does not fit its row model: a required column is NULL, a value is of
// another kind, or a date text does not parse. Names the table and the column.
class RowConversionError : public std::runtime_error {
public:
    RowConversionError(const QString &table, const QString &column, const QString &problem);

    QString table() const { return table_; }
    QString column() const { return column_; }

private:
    QString table_;
    QString column_;
};
