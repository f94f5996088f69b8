// Started by the data directory lock test: takes the lock of a data directory as the application
// does at its start and writes down whether it got it; the first start then restarts itself and
// is slow to close, holding the lock meanwhile.
//
//   lock_restart_probe DATA_DIR LOG CLOSING_MS
#include "platform/DataDirectoryLock.h"
#include "platform/ProcessControl.h"
#include "services/NativeAppControlService.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3)
        return 2;
    DataDirectoryLock lock(args.at(0));
    const DataDirectoryLock::Outcome outcome = lock.acquire(DataDirectoryLock::waitAtStart());
    QFile log(args.at(1));
    const bool firstStart = !log.exists();
    if (!log.open(QIODevice::Append))
        return 3;
    log.write(QByteArray::number(QCoreApplication::applicationPid()) +
              (outcome == DataDirectoryLock::Outcome::Taken ? " taken\n" : " refused\n"));
    log.close();
    if (!firstStart || outcome != DataDirectoryLock::Outcome::Taken)
        return 0;

    SystemProcessControl process;
    NativeAppControlService service(process);
    QTimer::singleShot(0, [&] { service.restartApp(); });
    const int code = app.exec();
    QThread::msleep(args.at(2).toULong());
    return code;
}
