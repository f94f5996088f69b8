#include "utils/LocalTimeCache.h"

#include <QHashFunctions>

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr qint64 kMsecsPerHour = 3600LL * 1000;
constexpr qint64 kMsecsPerDay = 24 * kMsecsPerHour;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
// Instants further out are left to Qt: a day's arithmetic stays far from overflowing.
constexpr qint64 kFastRange = qint64(1) << 50;

qint64 floorDiv(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

// The local offset Qt gives at an instant, in milliseconds; none where Qt gives no valid time.
std::optional<qint64> qtOffsetAt(qint64 utcMsecs) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC).toLocalTime();
    if (!local.isValid())
        return std::nullopt;
    const qint64 wall =
        (local.date().toJulianDay() - kEpochJulianDay) * kMsecsPerDay + local.time().msecsSinceStartOfDay();
    return wall - utcMsecs;
}

// Tells when the zone of the process may have changed: another TZ text, or, with TZ unset,
// another /etc/localtime (the file the C library reads then).
class ZoneWatch {
public:
    // True on the first call and whenever what was kept under the zone before must go.
    bool changed() {
        const char *tz = std::getenv("TZ");
        bool result =
            !known_ || (tz != nullptr) != tzSet_ || (tz != nullptr && std::strcmp(tz_.c_str(), tz) != 0);
        if (result) {
            known_ = true;
            tzSet_ = tz != nullptr;
            tz_ = tz != nullptr ? tz : "";
        }
        if (!tzSet_) {
            const auto now = std::chrono::steady_clock::now();
            if (result || now - lookedAt_ >= std::chrono::seconds(1)) {
                lookedAt_ = now;
                const FileStamp stamp = FileStamp::of("/etc/localtime");
                result = result || !(stamp == file_);
                file_ = stamp;
            }
        }
        return result;
    }

private:
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};

        static FileStamp of(const char *path) {
            struct stat info {};
            if (::stat(path, &info) != 0)
                return {};
            return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
        }
        bool operator==(const FileStamp &other) const {
            return exists == other.exists && device == other.device && inode == other.inode &&
                   size == other.size && modified.tv_sec == other.modified.tv_sec &&
                   modified.tv_nsec == other.modified.tv_nsec;
        }
    };

    bool known_ = false;
    bool tzSet_ = false;
    std::string tz_;
    std::chrono::steady_clock::time_point lookedAt_;
    FileStamp file_;
};

// One UTC day: the offset that holds all of it, or none when Qt's offset changes within it.
struct DayOffset {
    qint64 day = std::numeric_limits<qint64>::min();
    std::optional<qint64> offsetMsecs;
};

// One local value as Qt built it.
struct BuiltLocal {
    bool used = false;
    qint64 julianDay = 0;
    int msecsOfDay = 0;
    QDateTime value;
};

// 4,096 days: downloads whose dates spread over a decade still find their day kept.
constexpr qsizetype kDays = 4096;
constexpr qsizetype kBuilt = 256;

struct Tables {
    ZoneWatch zone;
    std::array<DayOffset, kDays> days;
    std::array<BuiltLocal, kBuilt> built;

    void dropAllIfZoneChanged() {
        if (!zone.changed())
            return;
        days.fill(DayOffset{});
        built.fill(BuiltLocal{});
    }

    const DayOffset &dayOf(qint64 day) {
        DayOffset &entry = days[qsizetype(day & (kDays - 1))];
        if (entry.day == day)
            return entry;
        // Qt's offset at every hour of the day and at its last millisecond: a change of offset
        // comes between two of them, so when they all agree no instant of the day differs.
        const qint64 start = day * kMsecsPerDay;
        std::optional<qint64> offset = qtOffsetAt(start + kMsecsPerDay - 1);
        for (int hour = 0; hour < 24 && offset; ++hour)
            if (qtOffsetAt(start + hour * kMsecsPerHour) != offset)
                offset.reset();
        entry = DayOffset{day, offset};
        return entry;
    }
};

Tables &tables() {
    // Allocated on first use: most threads never convert a date.
    thread_local std::unique_ptr<Tables> perThread;
    if (!perThread)
        perThread = std::make_unique<Tables>();
    perThread->dropAllIfZoneChanged();
    return *perThread;
}

} // namespace

std::pair<QDate, QTime> LocalTimeCache::wallTime(qint64 utcMsecs) {
    std::optional<qint64> offset;
    if (utcMsecs > -kFastRange && utcMsecs < kFastRange)
        offset = tables().dayOf(floorDiv(utcMsecs, kMsecsPerDay)).offsetMsecs;
    if (!offset) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC).toLocalTime();
        return {local.date(), local.time()};
    }
    const qint64 wall = utcMsecs + *offset;
    const qint64 wallDay = floorDiv(wall, kMsecsPerDay);
    return {QDate::fromJulianDay(wallDay + kEpochJulianDay),
            QTime::fromMSecsSinceStartOfDay(int(wall - wallDay * kMsecsPerDay))};
}

QDateTime LocalTimeCache::localDateTime(QDate date, QTime time) {
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time, Qt::LocalTime);
    const qint64 julianDay = date.toJulianDay();
    const int msecsOfDay = time.msecsSinceStartOfDay();
    BuiltLocal &entry =
        tables().built[qsizetype(qHash(julianDay * kMsecsPerDay + msecsOfDay) & (kBuilt - 1))];
    if (entry.used && entry.julianDay == julianDay && entry.msecsOfDay == msecsOfDay)
        return entry.value;
    QDateTime built(date, time, Qt::LocalTime);
    entry.used = true;
    entry.julianDay = julianDay;
    entry.msecsOfDay = msecsOfDay;
    entry.value = built;
    return built;
}
