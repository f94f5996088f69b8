/*
 * Builds the message once, as UTF-8, and keeps table and column readable apart from it.
 */
#include "models/RowConversionError.h"

RowConversionError::RowConversionError(const QString &table, const QString &column, const QString &problem)
    : std::runtime_error(
          QStringLiteral("Linha inválida em %1.%2: %3").arg(table, column, problem).toStdString())
    , table_(table)
    , column_(column) {}
