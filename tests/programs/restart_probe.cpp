// Started by the restart test: records each start, and restarts itself once.
#include "platform/ProcessControl.h"
#include "services/NativeAppControlService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    QFile log(args.first());
    // Asked before the open below, which creates the file: after it, no start would count as the
    // first and none would restart.
    const bool firstStart = !log.exists();
    if (!log.open(QIODevice::Append))
        return 3;
    log.write(
        (args.join(QLatin1Char('|')) + QLatin1Char('|') + QDir::currentPath() + QLatin1Char('\n')).toUtf8());
    log.close();
    if (!firstStart)
        return 0;

    SystemProcessControl process;
    NativeAppControlService service(process);
    // Queued so that the restart is asked for from inside the event loop that exec starts.
    QTimer::singleShot(0, [&] { service.restartApp(); });
    return app.exec();
}
