// Backup and restore of a large local database (about 200 MB), as the backup screen runs them.
//
//   BackupRestoreBench generate DIR   write DIR/data/databases/tarnelo.db and DIR/backup.db once
//   BackupRestoreBench open DIR       open the database only (baseline to subtract)
//   BackupRestoreBench backup DIR     open, then save a backup to DIR/out.db
//   BackupRestoreBench restore DIR    open, then restore DIR/backup.db over the database
//
// Each run prints the time of the operation itself; whole-process time and peak memory come
// from the timing tool. The copy is streamed, so memory must not grow with the file's size.

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "services/BackupRestoreService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kClientes = 360000; // about 560 bytes each: some 200 MB

void generate(const QString &dir) {
    auto db = DatabaseHelper::instance().database();
    const QString note = QString(420, QChar('n'));
    db->transaction([&] {
        for (int i = 0; i < kClientes; ++i)
            db->execute("INSERT INTO clientes (razao_social, nome_fantasia, cnpj, cidade, uf, observacoes, "
                        "data_criacao) VALUES (?, ?, ?, ?, ?, ?, ?)",
                        {QString("Comércio São João %1 Ltda").arg(i), QString("Loja Ação %1").arg(i),
                         QString("%1").arg(10000000000000LL + i), "Ribeirão Preto", "SP", note,
                         "2023-03-05T14:20:00.000"});
    });
    DatabaseHelper::instance().closeAndReset();
    QFile::remove(QDir(dir).filePath("backup.db"));
    QFile::copy(DatabaseHelper::instance().getDatabaseFilePath(), QDir(dir).filePath("backup.db"));
    std::printf("generated %lld bytes\n",
                static_cast<long long>(QFileInfo(DatabaseHelper::instance().getDatabaseFilePath()).size()));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    const QString mode = args.at(0);
    const QString dir = args.at(1);
    qputenv("TARNELO_DATA_DIR", QDir(dir).filePath("data").toUtf8());
    if (mode == "generate") {
        generate(dir);
        return 0;
    }

    InMemoryPreferenceStore preferences;
    BackupRestoreService service(DatabaseHelper::instance(), preferences, Clock::system());
    DatabaseHelper::instance().database();
    QElapsedTimer timer;
    timer.start();
    QVariantMap result{{"success", true}};
    if (mode == "backup") {
        ScriptedFileDialogs dialogs;
        dialogs.answerSave(QDir(dir).filePath("out.db"));
        result = service.salvarBackup(dialogs);
    } else if (mode == "restore") {
        result = service.restaurarBackup(QDir(dir).filePath("backup.db"));
    } else if (mode != "open") {
        return 2;
    }
    std::printf("%s %lld ms: %s\n", mode.toUtf8().constData(), static_cast<long long>(timer.elapsed()),
                result.value("message").toString().toUtf8().constData());
    return result.value("success").toBool() ? 0 : 1;
}
