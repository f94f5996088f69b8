// Started by the route backup kill test: applies a routes payload to the local database (the
// process's data directory) once, so that the test can kill it at any moment of the write.
// Prints "pronto" when the payload is read and the database open, "aplicado" when done.
// Usage: route_apply_probe <payload.json> <id_vendedor> <id_loja>
#include "database/DatabaseHelper.h"
#include "services/SyncRotasBackupService.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QJsonArray rotas = QJsonDocument::fromJson(file.readAll()).array();
    Database &db = *DatabaseHelper::instance().database();
    std::printf("pronto\n");
    std::fflush(stdout);
    SyncRotasBackupService::aplicarListaRotasFromPayload(db, rotas, QByteArray(argv[2]).toLongLong(),
                                                         QByteArray(argv[3]).toLongLong(),
                                                         QDateTime(QDate(2025, 3, 5), QTime(14, 30, 12)));
    std::printf("aplicado\n");
    std::fflush(stdout);
    return 0;
}
