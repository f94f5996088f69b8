// What a synchronisation run writes on this computer (the database, its log and index, the
// application's log and its rotated files) is the seller's alone: no other account may read the
// clients and orders it holds.

#include "platform/AppLog.h"
#include "platform/AppPaths.h"
#include "support/FileModes.h"
#include "support/sync/SyncUploadsRun.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace uploadsrun;

class SyncFilesKeptPrivateTest : public SyncUploadsRun {};

// A run that sends an order, its log written where the application writes it and rotated
// several times on the way.
TEST_F(SyncFilesKeptPrivateTest, WhatARunWritesIsTheSellersAlone) {
    const QString dados = AppPaths::dataDirectory();
    AppLog::install(dados, {.maxBytes = 400, .files = 5, .toStderr = false});
    seed.pedidoFinalizado(QStringLiteral("PED1"), rig.clock.now());
    const SyncResult result = rodar();
    AppLog::uninstall();

    EXPECT_TRUE(result.sucesso) << result.mensagem.toStdString();
    EXPECT_EQ(escritas("POST", "pedidos"), 1);
    for (const char *made : {"databases/tarnelo.db", "databases/tarnelo.db-wal", "databases/tarnelo.db-shm",
                             "logs/tarnelo.log", "logs/tarnelo.log.1", "logs/tarnelo.log.4"})
        EXPECT_TRUE(QFileInfo::exists(QDir(dados).filePath(made))) << made;
    EXPECT_EQ(FileModes::notPrivate(dados), QStringList());
}

} // namespace
