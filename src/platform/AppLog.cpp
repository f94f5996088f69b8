#include "platform/AppLog.h"

#include "platform/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

struct State {
    std::mutex mutex;
    QFile file;
    QString directory;
    AppLog::Options options;
    bool installed = false;
    QtMessageHandler previous = nullptr;
};

State &state() {
    static State instance;
    return instance;
}

QString rotated(const State &s, int number) {
    return QDir(s.directory).filePath(AppLog::fileName() + QLatin1Char('.') + QString::number(number));
}

// Renames the entry itself, replacing whatever has the new name (a link too, never its target);
// a missing one is nothing to move.
void moveName(const QString &from, const QString &to) {
    std::error_code ignored;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ignored);
}

// Writes one line to the file alone, under the state's lock: the message handler cannot be called
// from here.
void writeToFile(State &s, QtMsgType type, const QString &message) {
    if (s.file.isOpen()) {
        s.file.write((AppLog::formatLine(type, message) + QLatin1Char('\n')).toUtf8());
        s.file.flush();
    }
}

// Opens the log's current file. Whatever stood under its name but a plain file of the seller's
// (a link, a pipe) was removed as a name and a file of ours made in its place: the session keeps
// its log, which says so once.
void openCurrent(State &s) {
    const QString path = QDir(s.directory).filePath(AppLog::fileName());
    QString replaced;
    if (const QString error = PrivateFiles::openToAppend(s.file, path, &replaced); !error.isEmpty()) {
        std::fprintf(stderr, "[LOG] %s: %s\n", qUtf8Printable(path), qUtf8Printable(error));
        return;
    }
    if (!replaced.isEmpty()) {
        const QString line =
            QStringLiteral("⚠️ [LOG] %1 no lugar do arquivo de log removido (não seguido), "
                           "o log recomeça num arquivo novo: %2")
                .arg(replaced, path);
        if (s.options.toStderr)
            std::fprintf(stderr, "%s\n", qUtf8Printable(AppLog::formatLine(QtWarningMsg, line)));
        writeToFile(s, QtWarningMsg, line);
    }
}

// tarnelo.log becomes tarnelo.log.1, .1 becomes .2, ...; the one past the kept number goes.
void rotate(State &s) {
    s.file.close();
    const QString current = QDir(s.directory).filePath(AppLog::fileName());
    if (s.options.files > 1) {
        for (int n = s.options.files - 2; n >= 1; --n)
            moveName(rotated(s, n), rotated(s, n + 1));
        moveName(current, rotated(s, 1));
    } else {
        QFile::remove(current);
    }
    openCurrent(s);
}

void handle(QtMsgType type, const QMessageLogContext &, const QString &message) {
    const QByteArray line =
        (AppLog::formatLine(type, AppLog::withoutMailBodies(message)) + QLatin1Char('\n')).toUtf8();
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (s.options.toStderr) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
    if (!s.file.isOpen())
        return;
    if (s.file.size() > 0 && s.file.size() + line.size() > s.options.maxBytes)
        rotate(s);
    if (s.file.isOpen()) {
        s.file.write(line);
        s.file.flush(); // a crash keeps every line written before it
    }
}

} // namespace

QString AppLog::directoryIn(const QString &dataDirectory) {
    return QDir(dataDirectory).filePath(QStringLiteral("logs"));
}

void AppLog::install(const QString &dataDirectory, const Options &options) {
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        s.file.close();
        s.options = options;
        s.options.files = qMax(1, options.files);
        s.directory = directoryIn(dataDirectory);
        // The lines name clients and orders: the folder and its files are the seller's alone.
        if (PrivateFiles::makeFolder(s.directory)) {
            openCurrent(s);
        } else {
            std::fprintf(stderr, "[LOG] Pasta de log não criada: %s\n", qUtf8Printable(s.directory));
        }
        if (s.installed)
            return;
        s.installed = true;
    }
    s.previous = qInstallMessageHandler(handle);
}

void AppLog::uninstall() {
    State &s = state();
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard lock(s.mutex);
        if (!s.installed)
            return;
        s.installed = false;
        s.file.close();
        previous = s.previous;
    }
    qInstallMessageHandler(previous);
}

QString AppLog::formatLine(QtMsgType type, const QString &message) {
    const char *level = "DEBUG";
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        level = "INFO ";
        break;
    case QtWarningMsg:
        level = "WARN ";
        break;
    case QtCriticalMsg:
        level = "ERROR";
        break;
    case QtFatalMsg:
        level = "FATAL";
        break;
    }
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
           QLatin1Char(' ') + QLatin1StringView(level) + QLatin1Char(' ') + message;
}

QString AppLog::withoutMailBodies(const QString &message) {
    const QLatin1StringView scheme("mailto:");
    if (!message.contains(scheme, Qt::CaseInsensitive))
        return message;
    QString text = message;
    qsizetype from = 0;
    while ((from = text.indexOf(scheme, from, Qt::CaseInsensitive)) >= 0) {
        const qsizetype query = text.indexOf(QLatin1Char('?'), from);
        if (query < 0)
            break;
        // The address itself ends at a blank or a quote; a '?' past that belongs to other text.
        qsizetype addressEnd = from + scheme.size();
        while (addressEnd < text.size() && !text.at(addressEnd).isSpace() &&
               text.at(addressEnd) != QLatin1Char('\'') && text.at(addressEnd) != QLatin1Char('"'))
            ++addressEnd;
        if (query > addressEnd) {
            from = addressEnd;
            continue;
        }
        qsizetype end = text.size();
        if (from > 0 && (text.at(from - 1) == QLatin1Char('\'') || text.at(from - 1) == QLatin1Char('"'))) {
            const qsizetype quote = text.lastIndexOf(text.at(from - 1));
            if (quote > query)
                end = quote;
        }
        text.remove(query, end - query);
        from = query;
    }
    return text;
}
