#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one ISO-8601 text form of dates and times in the database and in preferences:
// "2024-03-05T14:07:09.120" for local time, "2024-03-05T17:07:09.120Z" for UTC.
// Milliseconds are always written; microseconds only when not zero.
class DateTimeCodec {
public:
    // A date-time with the microseconds QDateTime cannot hold (0..999 within its millisecond),
    // so that a text read with six fraction digits is written back with all six.
    struct Precise {
        QDateTime value;
        int microsWithinMilli = 0;
    };

    // Local times are written without zone, UTC times with "Z"; other offsets are written
    // as the local time they stand for.
    static QString toIso(const QDateTime &value);
    static QString toIsoWithMicros(const QDateTime &value, int microsWithinMilli);
    static QString toIso(const Precise &value) {
        return toIsoWithMicros(value.value, value.microsWithinMilli);
    }

    // Reads both forms, with or without fraction (any digits), with "Z" or a "+hh:mm" offset
    // (UTC / offset results), a space in place of "T", or a date alone (local midnight).
    // Digits past the millisecond are cut; fromIsoPrecise keeps the next three.
    static std::optional<QDateTime> fromIso(const QString &text);
    static std::optional<Precise> fromIsoPrecise(const QString &text);
};
