// Started by the legacy import's kill test: merges the file it is given into the database of
// the data directory it is given. Exit code 0 when the import succeeded.
#include "database/DatabaseHelper.h"
#include "services/V1BackupImportService.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    qputenv("TARNELO_DATA_DIR", args.at(0).toUtf8());
    // The database was made complete by the test; only the import may write to it.
    DatabaseLifecycle lifecycle = DatabaseLifecycle::standard();
    lifecycle.startupPass = nullptr;
    DatabaseHelper::instance().setLifecycle(lifecycle);
    const V1BackupImportResult result =
        V1BackupImportService(DatabaseHelper::instance()).importar(args.at(1), V1BackupImportOptions());
    std::printf("%s\n", result.message.toUtf8().constData());
    return result.success ? 0 : 1;
}
