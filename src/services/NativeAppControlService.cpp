#include "services/NativeAppControlService.h"

#include "platform/ProcessControl.h"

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
    process_.startDetached(path, process_.arguments(), process_.workingDirectory());
    process_.exitProcess(0);
    return true;
}
