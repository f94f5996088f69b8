#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <utility>

// What QDateTime's local-time conversions give, remembered per thread. Qt asks the C library at
// every conversion, and the C library looks at the time zone again each time (with TZ unset,
// glibc checks /etc/localtime at every call); a download converts a date or two for each of
// hundreds of thousands of rows, most of them of a few days.
//
// What is kept is dropped when TZ changes, and when TZ is unset and /etc/localtime has changed
// (looked at no more than once a second), so both follow the process's zone as Qt does.
class LocalTimeCache {
public:
    // The local date and time of an instant: the date() and time() of
    // QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC).toLocalTime().
    // Qt's offset is taken at the start of each hour of the instant's UTC day and at the day's
    // last millisecond, once; a day on which they all agree keeps that offset, and an instant
    // of a day on which the offset changes is converted by Qt itself.
    static std::pair<QDate, QTime> wallTime(qint64 utcMsecs);

    // QDateTime(date, time, Qt::LocalTime), the values built last kept as Qt built them: rows
    // written in one go share their times.
    static QDateTime localDateTime(QDate date, QTime time);
};
