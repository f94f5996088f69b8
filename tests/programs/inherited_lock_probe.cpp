// Started by the data directory lock test: takes the lock of a data directory as the application
// does at its start and restarts itself as the application does after a restore. With no event
// loop running the restart ends the process at once (std::exit), which destroys no local object:
// the lock is never let go by the process, only by the system closing its descriptors, as for a
// copy killed while closing. The restarted copy writes its process id, then where each
// descriptor it was born with leads (as /proc/self/fd tells), one to a line, and "fim"; then it
// stays, holding them, until the report is removed (the test does, or its temporary folder goes;
// ten minutes at most, so that however slowly a busy machine runs the test it is still there).
//
//   inherited_lock_probe DATA_DIR REPORT
#include "platform/DataDirectoryLock.h"
#include "platform/ProcessControl.h"
#include "services/NativeAppControlService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    if (qEnvironmentVariableIsSet(DataDirectoryLock::kRestartedFromVariable)) {
        // Read before anything of its own is opened.
        QStringList held;
        for (const QString &fd : QDir(QStringLiteral("/proc/self/fd"))
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            held << QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
        QFile report(args.at(1));
        if (!report.open(QIODevice::WriteOnly))
            return 3;
        report.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                     held.join('\n').toUtf8() + "\nfim\n");
        report.close();
        for (int i = 0; i < 6000 && QFileInfo::exists(args.at(1)); ++i)
            QThread::msleep(100);
        return 0;
    }
    DataDirectoryLock lock(args.at(0));
    if (lock.acquire(std::chrono::milliseconds(0)) != DataDirectoryLock::Outcome::Taken)
        return 4;
    SystemProcessControl process;
    NativeAppControlService(process).restartApp();
    return 5; // not reached
}
