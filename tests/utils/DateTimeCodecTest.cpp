#include "utils/DateTimeCodec.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

TEST(DateTimeCodecTest, WritesLocalWithoutZoneAndUtcWithZ) {
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9, 120), Qt::LocalTime);
    EXPECT_EQ(DateTimeCodec::toIso(local), QString("2024-03-05T14:07:09.120"));
    EXPECT_EQ(DateTimeCodec::toIso(local.toUTC()),
              QString("2024-03-05T17:07:09.120Z")); // TZ=America/Sao_Paulo
    EXPECT_EQ(DateTimeCodec::toIso(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)),
              QString("2024-01-01T00:00:00.000Z"));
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
        EXPECT_EQ(back->timeSpec(), value.timeSpec());
        EXPECT_EQ(DateTimeCodec::toIso(*back), text);
    }
}

TEST(DateTimeCodecTest, MicrosecondsSurviveARoundTripOfTheText) {
    struct Case {
        const char *text;
        const char *written;
    };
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

} // namespace
