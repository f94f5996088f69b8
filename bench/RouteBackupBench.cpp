// The route backup payload of a seller with 200 active routes of 50 stops each (10,000 clients
// with CNPJs): building it from the database, and applying it back (the delete of every route and
// the inserts of the payload in one transaction).
//
// Usage: RouteBackupBench [repetitions]   (default 10; 0 times the set-up alone)
// Prints the routes and stops of each call and the mean time of one call.

#include "database/DatabaseHelper.h"
#include "services/SyncRotasBackupService.h"
#include "utils/OrderedJson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRotas = 200;
constexpr int kParadas = 50;
const QString kCriacao = QStringLiteral("2025-03-05T14:30:12.000");

struct Ids {
    qint64 vendedor = 0;
    qint64 loja = 0;
};

Ids fill(Database &db) {
    Ids ids;
    db.transaction([&] {
        ids.vendedor =
            db.insertRow(QStringLiteral("vendedores"), {{QStringLiteral("nome"), QStringLiteral("Ana")},
                                                        {QStringLiteral("data_criacao"), kCriacao}});
        ids.loja = db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Centro")},
                                                          {QStringLiteral("codigo"), QStringLiteral("3")},
                                                          {QStringLiteral("data_criacao"), kCriacao}});
        QList<qint64> clientes;
        for (int i = 0; i < kRotas * kParadas; ++i)
            clientes << db.insertRow(
                QStringLiteral("clientes"),
                {{QStringLiteral("razao_social"), QStringLiteral("CLIENTE %1 LTDA").arg(i)},
                 {QStringLiteral("cnpj"), QStringLiteral("%1").arg(10000000000000LL + i * 7919LL)},
                 {QStringLiteral("data_criacao"), kCriacao}});
        for (int r = 0; r < kRotas; ++r) {
            const qint64 rota = db.insertRow(QStringLiteral("rotas"),
                                             {{QStringLiteral("nome"), QStringLiteral("Rota %1").arg(r)},
                                              {QStringLiteral("id_vendedor"), ids.vendedor},
                                              {QStringLiteral("id_loja"), ids.loja},
                                              {QStringLiteral("ativa"), 1},
                                              {QStringLiteral("data_criacao"), kCriacao}});
            for (int p = 0; p < kParadas; ++p)
                db.insertRow(QStringLiteral("rotas_clientes"),
                             {{QStringLiteral("id_rota"), rota},
                              {QStringLiteral("id_cliente"), clientes.at(r * kParadas + p)},
                              {QStringLiteral("ordem"), p + 1},
                              {QStringLiteral("data_criacao"), kCriacao}});
        }
    });
    return ids;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    DatabaseHelper &helper = DatabaseHelper::instance();
    Database &db = *helper.database();
    const Ids ids = fill(db);
    if (repetitions <= 0)
        return 0;

    QElapsedTimer timer;
    int quantidade = 0;
    QByteArray json;
    timer.start();
    for (int i = 0; i < repetitions; ++i)
        json = SyncRotasBackupService::montarListaRotasParaPayload(db, ids.vendedor, ids.loja, &quantidade)
                   .toJson(false);
    std::printf("%-10s %4d routes  %8.3f ms per call\n", "build", quantidade,
                timer.nsecsElapsed() / 1e6 / repetitions);

    const QJsonArray rotas = QJsonDocument::fromJson(json).array();
    const QDateTime agora(QDate(2025, 3, 5), QTime(14, 30, 12));
    SyncRotasBackupService::Contagem contagem;
    timer.restart();
    for (int i = 0; i < repetitions; ++i)
        contagem =
            SyncRotasBackupService::aplicarListaRotasFromPayload(db, rotas, ids.vendedor, ids.loja, agora);
    std::printf("%-10s %4d routes, %d stops  %8.3f ms per call\n", "apply", contagem.rotas, contagem.clientes,
                timer.nsecsElapsed() / 1e6 / repetitions);
    helper.closeAndReset();
    return 0;
}
