#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// A JSON value read as text where a service may send either a text or a number for the same
// key. Numbers never take exponent or rounded forms: 3550308 and 3550308.0 both give "3550308",
// 12.5 gives "12.5". Booleans give "true" / "false". Null, absent, lists and objects give none.
std::optional<QString> jsonScalarText(const QJsonValue &value);
