#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The application's log: every diagnostic line (qInfo, qWarning, qCritical, and qDebug where
// the build keeps it) goes to standard error and to "logs/tarnelo.log" in the data directory,
// so that a run that did not send an order can be explained afterwards. The file is rotated:
// when a line would take it past the size limit it becomes "tarnelo.log.1" (the older ones
// move up one number) and the oldest beyond the kept number is removed.
//
// Lines carry no secret because no caller writes one: token texts are logged by length only.
class AppLog {
public:
    struct Options {
        qint64 maxBytes = 1024 * 1024; // per file
        int files = 5;                 // tarnelo.log and four older ones
        bool toStderr = true;
    };

    static QString fileName() { return QStringLiteral("tarnelo.log"); }
    // The log's file and the older ones, as wildcards: the only names it keeps in its folder.
    static QStringList fileNames() { return {fileName(), fileName() + QStringLiteral(".[1-9]*")}; }
    // "<dataDirectory>/logs".
    static QString directoryIn(const QString &dataDirectory);

    // Starts writing the lines of this process under `dataDirectory`; replaces the message
    // handler and remembers the one before. A folder or file that cannot be made leaves only
    // standard error (said once there).
    static void install(const QString &dataDirectory, const Options &options);
    static void install(const QString &dataDirectory) { install(dataDirectory, Options{}); }
    // Closes the file and puts the earlier message handler back.
    static void uninstall();

    // One line as the file holds it: local time with milliseconds, the level, the text.
    static QString formatLine(QtMsgType type, const QString &message);

    // The message without the query of any mailto: address it names ("mailto:a@b.com?subject=…
    // &body=…" keeps "mailto:a@b.com"). Qt's own warnings name the whole address they could not
    // open ("Unable to detect a launcher for '…'"), and an order's e-mail carries the client's
    // data in its subject and body. A quoted address ends at the message's last matching quote
    // (a body may hold that quote itself); an unquoted one at the end of the message.
    static QString withoutMailBodies(const QString &message);
};
