#include "utils/DateTimeCodec.h"

#include "utils/LocalTimeCache.h"

QString DateTimeCodec::toIso(const QDateTime &value) {
    return toIsoWithMicros(value, 0);
}

namespace {

// "yyyy-MM-ddTHH:mm:ss.zzz" written digit by digit: downloads write a date or two for each of
// hundreds of thousands of rows, and a format string is parsed again at every call. None for
// what the digits cannot hold.
std::optional<QString> writtenForm(QDate date, QTime time) {
    if (!date.isValid() || !time.isValid() || date.year() < 0 || date.year() > 9999)
        return std::nullopt;
    char16_t text[23];
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u'T';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    text[19] = u'.';
    put(20, time.msec(), 3);
    return QString(reinterpret_cast<const QChar *>(text), 23);
}

QString writtenForm(const QDateTime &shown) {
    if (std::optional<QString> text = writtenForm(shown.date(), shown.time()))
        return *text;
    return shown.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// A UTC time as it is, any other as the local time it stands for.
QString shownForm(const QDateTime &value) {
    const Qt::TimeSpec spec = value.timeSpec();
    if (spec == Qt::UTC)
        return writtenForm(value);
    if (spec == Qt::LocalTime || !value.isValid())
        return writtenForm(value.toLocalTime());
    const auto [date, time] = LocalTimeCache::wallTime(value.toMSecsSinceEpoch());
    if (std::optional<QString> text = writtenForm(date, time))
        return *text;
    return writtenForm(value.toLocalTime());
}

} // namespace

QString DateTimeCodec::toIsoWithMicros(const QDateTime &value, int microsWithinMilli) {
    const bool utc = value.timeSpec() == Qt::UTC;
    QString text = shownForm(value);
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
    const QDateTime local = LocalTimeCache::localDateTime(date, time);
    return local.isValid() ? std::optional(local) : std::nullopt;
}

} // namespace

namespace {

// A reader of the general form: blanks around, a year of 4 to 6 digits with an optional sign,
// "-MM-dd", then optionally "T" or a blank, "HH:mm", ":ss", a fraction after "." or "," (any
// number of digits, the first six read), blanks, and a zone ("Z", "+hh", "+hhmm", "+hh:mm").
// Read by hand rather than with a regular expression: downloads read a date or two for each of
// hundreds of thousands of rows.
class Leitor {
public:
    explicit Leitor(const QString &text)
        : text_(&text) {}

    bool fim() const { return pos_ >= text_->size(); }
    char16_t atual() const { return fim() ? u'\0' : text_->at(pos_).unicode(); }
    bool aceita(char16_t c) {
        if (fim() || atual() != c)
            return false;
        ++pos_;
        return true;
    }
    void pulaBrancos() {
        while (!fim() && (atual() == u' ' || (atual() >= u'\t' && atual() <= u'\r')))
            ++pos_;
    }
    // The value of exactly `count` ASCII digits from here, or -1 (nothing is then consumed).
    int digitos(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (pos_ + i >= text_->size())
                return -1;
            const char16_t c = text_->at(pos_ + i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        pos_ += count;
        return value;
    }
    // A run of ASCII digits: its value (read up to 7 digits) and how many there were.
    std::pair<int, int> inteiro() {
        int value = 0, n = 0;
        for (; !fim() && atual() >= u'0' && atual() <= u'9'; ++pos_, ++n)
            if (n < 7)
                value = value * 10 + (atual() - u'0');
        return {value, n};
    }
    // A run of ASCII digits: its first `keep` digits (padded with zeros) and how many there were.
    std::pair<int, int> sequencia(int keep) {
        int value = 0, n = 0;
        for (; !fim() && atual() >= u'0' && atual() <= u'9'; ++pos_, ++n)
            if (n < keep)
                value = value * 10 + (atual() - u'0');
        for (int i = n; i < keep; ++i)
            value *= 10;
        return {value, n};
    }

private:
    const QString *text_;
    qsizetype pos_ = 0;
};

std::optional<DateTimeCodec::Precise> fromGeneralForm(const QString &text) {
    Leitor r(text);
    r.pulaBrancos();
    const int sinal = r.aceita(u'-') ? -1 : 1;
    if (sinal > 0)
        r.aceita(u'+');
    const auto [year, yearDigits] = r.inteiro();
    if (yearDigits < 4 || yearDigits > 6 || !r.aceita(u'-'))
        return std::nullopt;
    const int month = r.digitos(2);
    if (month < 0 || !r.aceita(u'-'))
        return std::nullopt;
    const int day = r.digitos(2);
    if (day < 0)
        return std::nullopt;
    const QDate date(sinal * year, month, day);
    if (!date.isValid())
        return std::nullopt;

    // The time, when "T" or a blank is followed by "HH:mm"; a date alone is local midnight.
    int hour = 0, minute = 0, second = 0, ms = 0, micros = 0;
    enum class Zona { local, utc, offset } zona = Zona::local;
    int offset = 0;
    if (r.atual() == u'T' || r.atual() == u' ') {
        Leitor t = r;
        t.aceita(t.atual());
        const int h = t.digitos(2);
        if (h >= 0 && t.aceita(u':')) {
            minute = t.digitos(2);
            if (minute < 0)
                return std::nullopt;
            hour = h;
            if (t.aceita(u':')) {
                second = t.digitos(2);
                if (second < 0)
                    return std::nullopt;
                if (t.aceita(u'.') || t.aceita(u',')) {
                    const auto [fraction, digits] = t.sequencia(6);
                    if (digits == 0)
                        return std::nullopt;
                    ms = fraction / 1000;
                    micros = fraction % 1000;
                }
            }
            t.pulaBrancos();
            if (t.aceita(u'Z') || t.aceita(u'z')) {
                zona = Zona::utc;
            } else if (t.atual() == u'+' || t.atual() == u'-') {
                const int zonaSinal = t.atual() == u'-' ? -1 : 1;
                t.aceita(t.atual());
                const int horas = t.digitos(2);
                if (horas < 0)
                    return std::nullopt;
                int minutos = 0;
                const bool doisPontos = t.aceita(u':');
                if (doisPontos || (t.atual() >= u'0' && t.atual() <= u'9')) {
                    minutos = t.digitos(2);
                    if (minutos < 0)
                        return std::nullopt;
                }
                if (horas > 23 || minutos > 59)
                    return std::nullopt;
                zona = Zona::offset;
                offset = zonaSinal * (horas * 3600 + minutos * 60);
            }
            r = t;
        }
    }
    r.pulaBrancos();
    if (!r.fim())
        return std::nullopt;

    const QTime time(hour, minute, second, ms);
    if (!time.isValid())
        return std::nullopt;
    switch (zona) {
    case Zona::utc:
        return DateTimeCodec::Precise{QDateTime(date, time, Qt::UTC), micros};
    case Zona::offset:
        return DateTimeCodec::Precise{QDateTime(date, time, Qt::OffsetFromUTC, offset), micros};
    case Zona::local:
        break;
    }
    const QDateTime local = LocalTimeCache::localDateTime(date, time);
    return local.isValid() ? std::optional(DateTimeCodec::Precise{local, micros}) : std::nullopt;
}

} // namespace

std::optional<QDateTime> DateTimeCodec::fromIso(const QString &text) {
    if (text.size() == 23 || text.size() == 24) {
        if (std::optional<QDateTime> written = fromWrittenForm(text))
            return written;
    }
    const std::optional<DateTimeCodec::Precise> precise = fromGeneralForm(text);
    return precise ? std::optional(precise->value) : std::nullopt;
}

std::optional<DateTimeCodec::Precise> DateTimeCodec::fromIsoPrecise(const QString &text) {
    if (text.size() == 23 || text.size() == 24) {
        if (std::optional<QDateTime> written = fromWrittenForm(text))
            return Precise{*written, 0};
    }
    return fromGeneralForm(text);
}
