#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Runs with TZ set to a zone (or unset: /etc/localtime) and puts back what was there.
class ZoneScope {
public:
    explicit ZoneScope(const char *zone)
        : had_(qEnvironmentVariableIsSet("TZ"))
        , previous_(qgetenv("TZ")) {
        if (zone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    }
    ~ZoneScope() {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    bool had_;
    QByteArray previous_;
};
