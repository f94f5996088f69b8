/*
 * Sends the application log to a temporary folder, then uninstalls it and reads the files back as
 * one list of lines. The open_ flag keeps the destructor from uninstalling again after finish().
 */
#include "support/LogFileCapture.h"

#include "platform/AppLog.h"

#include <QDir>
#include <QFile>

LogFileCapture::LogFileCapture() {
    AppLog::install(dir_.path(), {.toStderr = false});
}

LogFileCapture::~LogFileCapture() {
    if (open_)
        AppLog::uninstall();
}

QStringList LogFileCapture::finish() {
    if (open_)
        AppLog::uninstall();
    open_ = false;
    const QDir logs(AppLog::directoryIn(dir_.path()));
    QStringList names = logs.entryList({AppLog::fileName() + QLatin1Char('*')}, QDir::Files);
    // tarnelo.log.N is older the larger N is; tarnelo.log is the newest.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // A name without a number counts as 0 and so sorts last. Comparing numbers puts .10 before
        // .9, which comparing text would not.
        const auto number = [](const QString &name) {
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            bool ok = false;
            const int n = name.mid(dot + 1).toInt(&ok);
            return ok ? n : 0;
        };
        return number(a) > number(b);
    });
    QStringList lines;
    for (const QString &name : names) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}
