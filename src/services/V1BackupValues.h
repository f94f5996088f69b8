#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// How the legacy import reads a value of the previous generation's file, whatever type the
// file stored it with: every id, code, name and document goes through these.
namespace V1BackupValues {

// An integer as is; a real truncated; anything else as its trimmed text parsed as a decimal
// integer. None for NULL or text that is not an integer.
std::optional<qint64> asInt(const QVariant &value);
// The value as SQLite writes it as text (a real keeps its ".0"), trimmed; "" for NULL.
QString text(const QVariant &value);
// text() with runs of blanks made one and every letter upper-cased ("joão  silva" -> "JOÃO SILVA").
QString normalizeText(const QVariant &value);
// Only the digits 0-9 of the value's text; "" for NULL.
QString digitsOnly(const QVariant &value);
// Only A-Z, a-z and 0-9 of the value's text, upper-cased; "" for NULL.
QString barcode(const QVariant &value);
// A number as stored, or text with a decimal point read as one; none otherwise.
std::optional<double> asNumber(const QVariant &value);

} // namespace V1BackupValues
