// Merge of a large previous-generation database file (20,000 clients, 5,000 products, 50,000
// orders with 150,000 items) into a local database that already holds 10,000 clients.
//
//   LegacyImportBench generate DIR   write DIR/legado.db and the local database DIR/base.db once
//   LegacyImportBench open DIR       copy the base into place and open it (baseline to subtract)
//   LegacyImportBench import DIR     the same, then run the import
//
// Each run prints the import's own time and its counters; whole-process time and peak memory
// come from the timing tool.

#include "../tests/support/LegacyImportDataset.h"
#include "database/DatabaseHelper.h"
#include "services/V1BackupImportService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    const QString mode = args.at(0);
    const QDir dir(args.at(1));
    qputenv("TARNELO_DATA_DIR", dir.filePath("data").toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    const QString base = dir.filePath("base.db");

    if (mode == "generate") {
        QDir(dir.filePath("data")).removeRecursively();
        LegacyImportDataset::writeFile(dir.filePath("legado.db"));
        helper.database();
        helper.closeAndReset();
        LegacyImportDataset::seedLocal(*helper.database());
        helper.closeAndReset();
        QFile::remove(base);
        return QFile::copy(helper.getDatabaseFilePath(), base) ? 0 : 1;
    }

    QFile::remove(helper.getDatabaseFilePath());
    if (!QFile::copy(base, helper.getDatabaseFilePath()))
        return 1;
    helper.database();
    if (mode == "open")
        return 0;
    if (mode != "import")
        return 2;

    QElapsedTimer timer;
    timer.start();
    const V1BackupImportResult result =
        V1BackupImportService(helper).importar(dir.filePath("legado.db"), V1BackupImportOptions());
    std::printf("import %lld ms: %s\n", static_cast<long long>(timer.elapsed()), result.message.toUtf8().constData());
    for (auto it = result.imported.constBegin(); it != result.imported.constEnd(); ++it)
        std::printf("  imported %s %d\n", it.key().toUtf8().constData(), it.value());
    for (auto it = result.skipped.constBegin(); it != result.skipped.constEnd(); ++it)
        std::printf("  skipped %s %d\n", it.key().toUtf8().constData(), it.value());
    return result.success ? 0 : 1;
}
