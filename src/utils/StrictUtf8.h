#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of UTF-8 bytes, or nothing when any sequence is malformed (no U+FFFD substitution).
// A leading byte-order mark is kept as U+FEFF.
std::optional<QString> decodeStrictUtf8(const QByteArray &bytes);
