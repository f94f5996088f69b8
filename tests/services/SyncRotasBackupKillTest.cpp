// A restore killed at any moment of its write leaves, on reopen, either every old route or every
// new one: the delete and the inserts are one transaction.
#include "services/SyncRotasBackupService.h"

#include "support/route/RotaSeed.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int kRotas = 200;

// `rotas` routes named "<prefixo> n", each with `paradas` stops of the given clients.
QJsonArray payload(const QString &prefixo, const QList<qint64> &clientes, int paradas) {
    // Stops take the clients in turn and wrap round: with 5 stops and 500 clients, route 99 ends
    // on client 499 and route 100 starts again at client 0. The client list must not be empty,
    // because its size is the divisor.
    QJsonArray rotas;
    for (int r = 0; r < kRotas; ++r) {
        QJsonArray stops;
        for (int p = 0; p < paradas; ++p)
            stops.append(QJsonObject{{"id_cliente", clientes.at((r * paradas + p) % clientes.size())},
                                     {"ordem", p + 1}});
        rotas.append(
            QJsonObject{{"nome", QStringLiteral("%1 %2").arg(prefixo).arg(r, 3, 10, QLatin1Char('0'))},
                        {"ativa", true},
                        {"clientes", stops}});
    }
    return rotas;
}

TEST(SyncRotasBackupKillTest, AKilledRestoreLeavesTheOldOrTheNewRoutes) {
    RotaSeed seed;
    QList<qint64> clientes;
    for (int i = 0; i < 500; ++i)
        clientes << seed.cliente(QStringLiteral("Cliente %1").arg(i));
    // One stop per route here and five in the new file, so the number of stops also tells the two
    // states apart.
    const QJsonArray velhas = payload(QStringLiteral("Velha"), clientes, 1);
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("novas.json"));
    {
        // The block closes the file, and so flushes it, before another process reads it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(payload(QStringLiteral("Nova"), clientes, 5)).toJson());
    }
    const QDateTime agora(QDate(2025, 3, 5), QTime(14, 30, 12));
    auto resetar = [&] {
        SyncRotasBackupService::aplicarListaRotasFromPayload(*RotaSeed::helper().database(), velhas,
                                                             seed.vendedor, seed.loja, agora);
        // Closed so that this process holds no connection while the probe writes.
        RotaSeed::helper().closeAndReset();
    };
    // What the reopened database holds: "velhas", "novas", or what went wrong.
    auto estado = [&]() -> QString {
        // Reopening makes SQLite recover from whatever the killed process left, which is the state
        // a user would find.
        RotaSeed::helper().closeAndReset();
        Database &db = *RotaSeed::helper().database();
        // LIKE gives 0 or 1, so the sums count matching names. Stops are counted over the whole
        // table, so those left behind by a deleted route show up too.
        const DbRows contagem =
            db.query(QStringLiteral(
                         "SELECT sum(nome LIKE 'Velha %') AS v, sum(nome LIKE 'Nova %') AS n, count(*) AS t, "
                         "(SELECT count(*) FROM rotas_clientes) AS p FROM rotas WHERE id_vendedor = ?"),
                     {seed.vendedor});
        const DbRow &c = contagem.first();
        const int v = c["v"].toInt(), n = c["n"].toInt(), t = c["t"].toInt(), p = c["p"].toInt();
        // All three counts must fit: 200 routes with 200 stops for the old state, 200 routes with
        // 1000 stops for the new one.
        if (v == kRotas && t == kRotas && p == kRotas)
            return QStringLiteral("velhas");
        if (n == kRotas && t == kRotas && p == kRotas * 5)
            return QStringLiteral("novas");
        return QStringLiteral("misturado: %1 velhas, %2 novas, %3 rotas, %4 paradas")
            .arg(v)
            .arg(n)
            .arg(t)
            .arg(p);
    };
    auto iniciar = [&](QProcess &probe) {
        probe.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/route_apply_probe"),
                    {arquivo, QString::number(seed.vendedor), QString::number(seed.loja)});
        // Waiting for the probe's first output keeps its start-up time out of the measured window
        // and out of the kill delays.
        EXPECT_TRUE(probe.waitForReadyRead(60000));
    };

    // One whole run first: how long the write takes, and that it ends with the new routes.
    resetar();
    QElapsedTimer duracao;
    {
        QProcess probe;
        iniciar(probe);
        duracao.start();
        ASSERT_TRUE(probe.waitForFinished(60000));
        ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
        ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    }
    // At least 5 ms, so that a very fast write still leaves a range of delays to draw from.
    const qint64 janelaMs = std::max<qint64>(duracao.elapsed(), 5);
    ASSERT_EQ(estado(), "novas");

    QRandomGenerator aleatorio(20250305);
    QStringList vistos;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // An earlier round may have ended with the new routes, so each one starts again from the
        // old.
        resetar();
        QProcess probe;
        iniciar(probe);
        // The upper bound is exclusive; the + 1 lets the delay reach the whole window.
        const qint64 espera = aleatorio.bounded(janelaMs + 1);
        QThread::msleep(espera);
        probe.kill();
        // The process must be gone before the database is reopened, or it could still hold the
        // file.
        probe.waitForFinished(60000);
        const QString depois = estado();
        EXPECT_TRUE(depois == "velhas" || depois == "novas") << depois.toStdString();
        vistos << depois;
    }
    // Without this, twenty kills that all came after the commit would pass the check above and
    // prove nothing.
    EXPECT_TRUE(vistos.contains("velhas")) << "some kills landed inside the write";
}

} // namespace
