#pragma once

// The application itself, started as separate processes on data directories of a test's,
// headless, its secrets in those folders, and with a temporary folder (TMPDIR) of the helper's: a
// copy killed leaves its own temporary folder there, which goes with the helper, never in the
// machine's. Each copy is killed, if still running, when the helper goes. For the core tests,
// which know where the application's program is.

#include "platform/DataDirectoryLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ApplicationCopies {
public:
    ApplicationCopies() {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env_.insert(name, QDir(root_.path()).filePath(QString(name).toLower()));
        env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir(root_.path()).filePath("no-bus"));
        const QString temporaria = QDir(root_.path()).filePath("tmp");
        QDir().mkpath(temporaria);
        env_.insert("TMPDIR", temporaria);
        env_.remove(DataDirectoryLock::kRestartedFromVariable);
        // The desktop's documents folder, one of the helper's: never the user's own.
        const QDir config(env_.value("XDG_CONFIG_HOME"));
        QDir().mkpath(config.path());
        QFile folders(config.filePath("user-dirs.dirs"));
        if (folders.open(QIODevice::WriteOnly))
            folders.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documentsDir()) + "\"\n");
    }
    ~ApplicationCopies() {
        for (QProcess *copy : copies_) {
            copy->kill();
            copy->waitForFinished();
            delete copy;
        }
    }
    ApplicationCopies(const ApplicationCopies &) = delete;
    ApplicationCopies &operator=(const ApplicationCopies &) = delete;

    // For every copy started afterwards.
    void setEnvironment(const QString &name, const QString &value) { env_.insert(name, value); }

    QString dataDir(const QString &name = QStringLiteral("dados")) const {
        return QDir(root_.path()).filePath(name);
    }
    QString logText(const QString &name = QStringLiteral("dados")) const {
        return read(QDir(dataDir(name)).filePath("logs/tarnelo.log"));
    }
    QString lockHolder(const QString &name = QStringLiteral("dados")) const {
        return read(QDir(dataDir(name)).filePath("tarnelo.lock")).section('\n', 0, 0);
    }

    QProcess *start(const QString &name = QStringLiteral("dados")) {
        QProcessEnvironment env = env_;
        env.insert("TARNELO_DATA_DIR", dataDir(name));
        return launch(env);
    }
    // A copy on the data folder of a user who set none: the system's place for it, below the
    // helper's XDG_DATA_HOME (defaultDataDir()).
    QProcess *startInDefaultDataFolder() {
        QProcessEnvironment env = env_;
        env.remove("TARNELO_DATA_DIR");
        return launch(env);
    }
    QString defaultDataDir() const { return QDir(root_.path()).filePath("xdg_data_home/Corvenne/Tarnelo"); }
    // The copies' documents folder (the order logo, order PDFs); not made here.
    QString documentsDir() const { return QDir(root_.path()).filePath("documentos"); }

    static QString read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QProcess *launch(const QProcessEnvironment &env) {
        auto *copy = new QProcess;
        copy->setProcessEnvironment(env);
        copy->start(QStringLiteral(TARNELO_APP_PROGRAM), {});
        copies_ << copy;
        EXPECT_TRUE(copy->waitForStarted());
        return copy;
    }

    QTemporaryDir root_;
    QProcessEnvironment env_;
    QList<QProcess *> copies_;
};
