/*
 * Checks the codec that writes and reads dates and times as ISO text, where a local time has no
 * zone mark and a UTC time ends in Z. The first tests use tables of texts and expected values,
 * some of which hold only in a process zone three hours behind UTC. The last test sets several
 * zones in turn and takes Qt's own conversion as the reference, with instants and texts gathered
 * around changes of offset.
 */
#include "utils/DateTimeCodec.h"

#include "support/ZoneScope.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <random>

namespace {

TEST(DateTimeCodecTest, WritesLocalWithoutZoneAndUtcWithZ) {
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9, 120), Qt::LocalTime);
    EXPECT_EQ(DateTimeCodec::toIso(local), QString("2024-03-05T14:07:09.120"));
    EXPECT_EQ(DateTimeCodec::toIso(local.toUTC()),
              QString("2024-03-05T17:07:09.120Z")); // TZ=America/Sao_Paulo
    EXPECT_EQ(DateTimeCodec::toIso(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)),
              QString("2024-01-01T00:00:00.000Z"));
    // The microseconds follow the milliseconds, padded to three digits: 120 and 45 give .120045.
    // Zero adds no digits.
    EXPECT_EQ(DateTimeCodec::toIsoWithMicros(local, 45), QString("2024-03-05T14:07:09.120045"));
    EXPECT_EQ(DateTimeCodec::toIsoWithMicros(local, 0), QString("2024-03-05T14:07:09.120"));
    // Another offset is written as the same instant in local time.
    EXPECT_EQ(DateTimeCodec::toIso(*DateTimeCodec::fromIso("2024-03-05T15:07:09.123-02:00")),
              QString("2024-03-05T14:07:09.123"));
}

TEST(DateTimeCodecTest, RoundTripsKeepTheInstantAndTheForm) {
    const QDateTime values[] = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::LocalTime),
        QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 1), Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC),
    };
    for (const QDateTime &value : values) {
        const QString text = DateTimeCodec::toIso(value);
        SCOPED_TRACE(text.toStdString());
        const auto back = DateTimeCodec::fromIso(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->toMSecsSinceEpoch(), value.toMSecsSinceEpoch());
        // Equal instants are not enough: a local time read back as UTC would pass the check above
        // and then be written with a Z.
        EXPECT_EQ(back->timeSpec(), value.timeSpec());
        EXPECT_EQ(DateTimeCodec::toIso(*back), text);
    }
}

// QDateTime stops at milliseconds, so the precise reader keeps the rest beside it, and toIso takes
// that pair to write the text again.
TEST(DateTimeCodecTest, MicrosecondsSurviveARoundTripOfTheText) {
    struct Case {
        const char *text;
        const char *written;
    };
    // Digits past the sixth are cut, not rounded: .1234567 gives .123456. Four digits are 123 ms
    // and 400 microseconds, written .123400, while .123000 has no microseconds left and shrinks to
    // .123.
    const Case cases[] = {
        {"2025-03-05T14:30:00.123456", "2025-03-05T14:30:00.123456"},
        {"2025-03-05T14:30:00.123456Z", "2025-03-05T14:30:00.123456Z"},
        {"2025-03-05T14:30:00.000001", "2025-03-05T14:30:00.000001"},
        {"2025-03-05T14:30:00.123", "2025-03-05T14:30:00.123"},
        {"2025-03-05T14:30:00", "2025-03-05T14:30:00.000"},
        {"2025-03-05T14:30:00.123000", "2025-03-05T14:30:00.123"},
        {"2025-03-05T14:30:00.1234567", "2025-03-05T14:30:00.123456"},
        {"2025-03-05T14:30:00.1234", "2025-03-05T14:30:00.123400"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = DateTimeCodec::fromIsoPrecise(QString::fromLatin1(c.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(DateTimeCodec::toIso(*value), QString::fromLatin1(c.written));
        // The millisecond part must be what the plain reader gives for the same text, so the two
        // readers cannot drift apart.
        EXPECT_EQ(value->value, DateTimeCodec::fromIso(QString::fromLatin1(c.text)));
    }
}

TEST(DateTimeCodecTest, ReadsTheFormsOthersWrite) {
    struct Case {
        const char *text;
        qint64 utcMsecs; // 0 = local 2024-03-05 14:07:09.123
    };
    const qint64 local =
        QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::LocalTime).toMSecsSinceEpoch();
    // Fractions are read by place, so .12 is 120 ms, 3 less than .123, and the fourth digit of
    // .1239 is dropped. Without seconds the text falls 9123 ms short of the reference. A comma as
    // decimal sign, outer blanks, a blank before Z, a leading plus and an offset of hours alone
    // are all accepted.
    const Case cases[] = {
        {"2024-03-05T14:07:09.123", local},
        {"2024-03-05T14:07:09.123456", local},
        {"2024-03-05 14:07:09.123", local},
        {"2024-03-05T17:07:09.123Z", local},
        {"2024-03-05T17:07:09.123z", local},
        {"2024-03-05T17:07:09.12Z", local - 3},
        {"2024-03-05T14:07:09.123-03:00", local},
        {"2024-03-05T15:07:09.123-0200", local},
        {"2024-03-05T14:07:09.12", local - 3},
        {"2024-03-05T14:07:09", local - 123},
        {"2024-03-05T14:07", local - 9123},
        {" 2024-03-05T17:07:09,123 Z\t", local},
        {"2024-03-05T17:07:09.123+00", local},
        {"+2024-03-05T14:07:09.1239", local},
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = DateTimeCodec::fromIso(QString::fromLatin1(c.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->toMSecsSinceEpoch(), c.utcMsecs);
    }
}

TEST(DateTimeCodecTest, RejectsBadText) {
    // Days must exist in the calendar, and hour 24 and second 60 are refused. A fraction needs
    // seconds before it and at least one digit, a zone needs a time, and an offset of one or three
    // digits is refused although two or four are read.
    for (const char *text : {"",
                             "   ",
                             "hoje",
                             "2024-13-01T00:00:00",
                             "2024-02-30",
                             "2024-03-05T25:00:00",
                             "05/03/2024",
                             "2024-03-05T14:07:09.123+25:00",
                             "2024-3-5",
                             "2024-02-30T10:00:00.000",
                             "2024-03-05T24:00:00.000",
                             "2024-03-05T14:07:09.123Y",
                             "2024-03-05X14:07:09.123",
                             "2024-03-05T14:07:60.000Z",
                             "2024-03-05T",
                             "2024-03-05T14",
                             "2024-03-05T14:7",
                             "2024-03-05T14:07:09.",
                             "2024-03-05T14:07.123",
                             "2024-03-05Z",
                             "2024-03-05T14:07:09+03:",
                             "2024-03-05T14:07:09+030",
                             "2024-03-05T14:07:09-1",
                             "202-03-05",
                             "2024-03-05 x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTimeCodec::fromIso(QString::fromLatin1(text)).has_value());
    }
}

// Built in UTC, so the instants stay the same whatever zone the process is in.
qint64 utcMsecs(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC).toMSecsSinceEpoch();
}

// The codec's local time against Qt's own conversion, both ways: an instant written as local
// text, and a local text read as an instant. The zones in turn in one thread, so that what one
// zone left behind would show under the next. Each instant around a change of offset follows
// another of the same UTC day and hour, and the edges come again in the reverse order.
TEST(DateTimeCodecTest, LocalTimeAgreesWithQtAcrossZonesAndOffsetChanges) {
    const qint64 edges[] = {
        // Sao Paulo: 2018-11-04 00:00 local became 01:00 (03:00 UTC); 2019-02-17 00:00 local
        // went back to 23:00 (02:00 UTC); no change from 2019 on.
        utcMsecs(2018, 11, 4, 0, 0), utcMsecs(2018, 11, 4, 2, 59, 59, 999), utcMsecs(2018, 11, 4, 3, 0),
        utcMsecs(2018, 11, 4, 3, 30), utcMsecs(2018, 11, 4, 23, 59, 59, 999), utcMsecs(2019, 2, 17, 0, 0),
        utcMsecs(2019, 2, 17, 1, 59, 59, 999), utcMsecs(2019, 2, 17, 2, 0), utcMsecs(2019, 2, 17, 2, 30),
        utcMsecs(2019, 11, 3, 3, 30),
        // Lisbon: 2024-03-31 01:00 UTC forward, 2024-10-27 01:00 UTC back.
        utcMsecs(2024, 3, 31, 0, 59, 59, 999), utcMsecs(2024, 3, 31, 1, 0), utcMsecs(2024, 10, 27, 0, 30),
        utcMsecs(2024, 10, 27, 1, 0), utcMsecs(2024, 10, 27, 1, 30),
        // St. John's (-03:30) changes in the middle of a UTC hour: 2024-03-10 05:30 UTC.
        utcMsecs(2024, 3, 10, 5, 0), utcMsecs(2024, 3, 10, 5, 29, 59, 999), utcMsecs(2024, 3, 10, 5, 30),
        utcMsecs(2024, 3, 10, 5, 45),
        // Before 1970, and the last hour of the range.
        utcMsecs(1969, 12, 31, 23, 59, 59, 999), utcMsecs(1965, 6, 1, 12, 0), utcMsecs(2035, 12, 31, 23, 0)};
    // Local texts of the skipped and repeated hours above and their neighbours.
    const char *localTexts[] = {"2018-11-03T23:59:59.999", "2018-11-04T00:30:00.000",
                                "2018-11-04T01:00:00.000", "2019-02-16T22:59:59.999",
                                "2019-02-16T23:30:00.000", "2019-02-17T00:00:00.000",
                                "2024-03-31T01:30:00.000", "2024-10-27T01:30:00.000",
                                "2024-03-10T02:30:00.000", "2024-03-05T14:07:09.123"};

    // A fixed seed gives the generator the same sequence on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(20181104);
    std::uniform_int_distribution<qint64> anyInstant(utcMsecs(2000, 1, 1, 0, 0),
                                                     utcMsecs(2035, 12, 31, 23, 59));
    QList<qint64> instants(std::begin(edges), std::end(edges));
    instants.append(QList<qint64>(std::rbegin(edges), std::rend(edges)));
    for (int i = 0; i < 2000; ++i)
        instants.append(anyInstant(random));
    QStringList texts;
    for (const char *text : localTexts)
        texts.append(QString::fromLatin1(text));
    // Cutting the final Z leaves a text without a zone, which the codec must then read as local
    // time.
    for (const qint64 instant : instants) // each instant's UTC wall time, read as a local time
        texts.append(DateTimeCodec::toIso(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC)).chopped(1));

    // The null entry stands for no TZ at all. Sao Paulo comes again at the end, so that its
    // results are also checked after other zones have been in use.
    for (const char *zone : {"America/Sao_Paulo", "Europe/Lisbon", "America/Manaus", "America/St_Johns",
                             "UTC", static_cast<const char *>(nullptr), "America/Sao_Paulo"}) {
        SCOPED_TRACE(zone ? zone : "TZ unset");
        // The scope needs a name: an unnamed temporary would be destroyed at once, before the
        // loops below run.
        const ZoneScope scope(zone);
        for (const qint64 instant : instants) {
            // Another offset is written as the local time it stands for.
            const QDateTime shown = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toLocalTime();
            // The offset of 5400 seconds, +01:30, makes a value that is neither local nor UTC, so
            // the codec has to convert it before writing.
            EXPECT_EQ(DateTimeCodec::toIso(QDateTime::fromMSecsSinceEpoch(instant, Qt::OffsetFromUTC, 5400))
                          .toStdString(),
                      DateTimeCodec::toIso(shown).toStdString())
                << instant;
        }
        // The texts last read under the zone before come first.
        std::reverse(texts.begin(), texts.end());
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString());
            // The reference is put together by Qt from the ten characters of the date and, past
            // the T, the time.
            const QDateTime qt(QDate::fromString(text.left(10), Qt::ISODate),
                               QTime::fromString(text.mid(11), Qt::ISODateWithMs), Qt::LocalTime);
            const std::optional<QDateTime> read = DateTimeCodec::fromIso(text);
            // A skipped time such as 00:30 on 2018-11-04 in Sao Paulo has no instant of its own.
            // Qt's verdict on it is the expected one, whichever it is.
            ASSERT_EQ(read.has_value(), qt.isValid());
            // Here both sides have refused the text, and there is no value to compare.
            if (!read)
                continue;
            EXPECT_EQ(read->timeSpec(), Qt::LocalTime);
            // Compares the wall time first, which must agree even when the two sides chose
            // different instants of a repeated hour.
            EXPECT_EQ(DateTimeCodec::toIso(*read).toStdString(), DateTimeCodec::toIso(qt).toStdString());
            // A time of a repeated hour names two instants, and which one Qt picks depends on
            // the C library's previous conversion: either will do, and only those.
            const auto shownAs = [](qint64 instant) {
                // The conversion to local time matters: a UTC value would be written as UTC, with
                // a Z, and never equal the text.
                return DateTimeCodec::toIso(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toLocalTime());
            };
            if (read->toMSecsSinceEpoch() != qt.toMSecsSinceEpoch()) {
                // Sao Paulo's 2019-02-16 23:30 was both 01:30 and 02:30 UTC the next day, 3600000
                // ms apart. A difference of any other size is an error.
                EXPECT_EQ(qAbs(read->toMSecsSinceEpoch() - qt.toMSecsSinceEpoch()), 3600 * 1000);
                // Both instants must also show as the text that was read, so a plain one-hour
                // mistake outside a repeated hour still fails.
                EXPECT_EQ(shownAs(read->toMSecsSinceEpoch()).toStdString(), text.toStdString());
                EXPECT_EQ(shownAs(qt.toMSecsSinceEpoch()).toStdString(), text.toStdString());
            }
        }
    }
}

} // namespace
