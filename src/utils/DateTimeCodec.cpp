#include "utils/DateTimeCodec.h"

#include <QRegularExpression>
#include <QTimeZone>

QString DateTimeCodec::toIso(const QDateTime &value) {
    return toIsoWithMicros(value, 0);
}

QString DateTimeCodec::toIsoWithMicros(const QDateTime &value, int microsWithinMilli) {
    const bool utc = value.timeSpec() == Qt::UTC;
    const QDateTime shown = utc ? value : value.toLocalTime();
    QString text = shown.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsWithinMilli > 0 && microsWithinMilli < 1000)
        text += QStringLiteral("%1").arg(microsWithinMilli, 3, 10, QLatin1Char('0'));
    if (utc)
        text += QLatin1Char('Z');
    return text;
}

namespace {

// The value of count ASCII digits from pos, or -1 when one of them is not a digit.
int digitsAt(const QString &text, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(pos + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form this codec writes ("2024-03-05T14:07:09.120", optionally "Z"), read without the
// general pattern: lists of thousands of rows read two or three dates each.
std::optional<QDateTime> fromWrittenForm(const QString &text) {
    const qsizetype size = text.size();
    if (size != 23 && !(size == 24 && text.at(23) == QLatin1Char('Z')))
        return std::nullopt;
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') || text.at(10) != QLatin1Char('T') ||
        text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':') || text.at(19) != QLatin1Char('.'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    const int ms = digitsAt(text, 20, 3);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || ms < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (size == 24)
        return QDateTime(date, time, Qt::UTC);
    QDateTime local(date, time, Qt::LocalTime);
    return local.isValid() ? std::optional(local) : std::nullopt;
}

} // namespace

std::optional<QDateTime> DateTimeCodec::fromIso(const QString &text) {
    if (text.size() == 23 || text.size() == 24) {
        if (std::optional<QDateTime> written = fromWrittenForm(text))
            return written;
    }
    const std::optional<Precise> precise = fromIsoPrecise(text);
    return precise ? std::optional(precise->value) : std::nullopt;
}

std::optional<DateTimeCodec::Precise> DateTimeCodec::fromIsoPrecise(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    int micros = 0;
    const QString fraction = m.captured(7);
    if (!fraction.isEmpty()) {
        const QString padded = (fraction + QStringLiteral("00000")).left(6);
        ms = padded.left(3).toInt();
        micros = padded.mid(3).toInt();
    }
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!time.isValid())
        return std::nullopt;

    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        QDateTime local(date, time, Qt::LocalTime);
        return local.isValid() ? std::optional(Precise{local, micros}) : std::nullopt;
    }
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return Precise{QDateTime(date, time, Qt::UTC), micros};
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return Precise{QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60)), micros};
}
