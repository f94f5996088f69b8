/*
 * Replaces the running process by starting a copy that is told this process's id and then exiting,
 * or just closes the application when the executable's path is unknown.
 */
#include "services/NativeAppControlService.h"

#include "platform/DataDirectoryLock.h"
#include "platform/ProcessControl.h"

#include <QCoreApplication>

NativeAppControlService::NativeAppControlService(ProcessControl &process)
    : process_(process) {}

void NativeAppControlService::restartApp() {
    if (!restartCurrentProcess())
        process_.closeApplication();
}

bool NativeAppControlService::restartCurrentProcess() {
    const QString path = process_.executablePath();
    if (path.isEmpty())
        return false;
    // The copy waits for this process to let go of the data directory (DataDirectoryLock).
    process_.startDetached(path, process_.arguments(), process_.workingDirectory(),
                           {QString::fromLatin1(DataDirectoryLock::kRestartedFromVariable) +
                            QLatin1Char('=') + QString::number(QCoreApplication::applicationPid())});
    // Comes after the start because a throw from startDetached() skips it, which leaves the user
    // with a running application.
    process_.exitProcess(0);
    return true;
}
