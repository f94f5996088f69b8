// Started by the restore kill tests: opens the database of the data directory it is given,
// then restores the backup file over it. Exit code 0 when the restore succeeded. With a third
// argument, the number of a restore step, the probe kills itself at that step.
//
//   restore_probe DATA_DIR BACKUP [STEP]
#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "services/BackupRestoreService.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 && args.size() != 3)
        return 2;
    qputenv("TARNELO_DATA_DIR", args.at(0).toUtf8());
    // The test's files are bare: the start-up pass would change them before the restore.
    DatabaseLifecycle lifecycle = DatabaseLifecycle::standard();
    lifecycle.startupPass = nullptr;
    DatabaseHelper::instance().setLifecycle(lifecycle);
    DatabaseHelper::instance().database();
    InMemoryPreferenceStore preferences;
    BackupRestoreService service(DatabaseHelper::instance(), preferences, Clock::system());
    if (args.size() == 3) {
        const auto at = BackupRestoreService::RestoreStep(args.at(2).toInt());
        service.setRestoreStepHook([at](BackupRestoreService::RestoreStep step) {
            if (step == at)
                std::raise(SIGKILL);
        });
    }
    const QVariantMap result = service.restaurarBackup(args.at(1));
    std::printf("%s\n", result.value("message").toString().toUtf8().constData());
    return result.value("success").toBool() ? 0 : 1;
}
