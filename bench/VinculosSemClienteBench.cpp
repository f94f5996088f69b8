// The client-store links the server sends for clients this computer does not have: each waits in
// its list (clientes_lojas_sem_cliente), looked up by client and branch before it is kept. Keeps
// 10,000 of them in pages of 500, as the link download writes them, and prints the cost of a link
// for every 2,000: flat when the look-up is indexed, growing with the list when it is not. Then
// every client arrives and takes its links.
//
// Usage: VinculosSemClienteBench [links] [sem-indice]   (default 10000; "sem-indice" drops the
// list's index first, to compare)

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseClientes.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const bool semIndice = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("sem-indice");
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    const std::shared_ptr<Database> db = helper.database();
    if (semIndice)
        db->executeScript(QStringLiteral("DROP INDEX idx_clientes_lojas_sem_cliente_pessoa"));
    db->executeScript(
        QStringLiteral("INSERT INTO lojas (nome, codigo, data_criacao) VALUES ('Loja 1', '1', 'd'), "
                       "('Loja 2', '2', 'd')"));
    const FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));

    constexpr int kPagina = 500;
    constexpr int kFaixa = 2000;
    QElapsedTimer timer;
    qint64 faixa = 0;
    for (int inicio = 0; inicio < total; inicio += kPagina) {
        QList<DatabaseClientes::ClienteLojaRemoto> pagina;
        for (int i = inicio; i < std::min(total, inicio + kPagina); ++i)
            pagina.append({.ativo = true,
                           .codFilial = 1 + i % 2,
                           .idClienteRemoto = 50000 + i / 2,
                           .idPessoa = 90000 + i / 2,
                           .updatedAt = QStringLiteral("2026-03-05T09:00:00.000Z")});
        timer.start();
        DatabaseClientes::aplicarClientesLojasRemotos(*db, pagina, std::nullopt, clock);
        faixa += timer.nsecsElapsed();
        if ((inicio + kPagina) % kFaixa == 0 || inicio + kPagina >= total) {
            const int ate = std::min(total, inicio + kPagina);
            const int nessa = ate - (ate - 1) / kFaixa * kFaixa;
            std::printf("links %5d-%5d kept: %.3f ms a link\n", ate - nessa + 1, ate, faixa / 1e6 / nessa);
            faixa = 0;
        }
    }
    std::printf(
        "waiting: %lld links%s\n",
        static_cast<long long>(
            db->scalar(QStringLiteral("SELECT count(*) FROM clientes_lojas_sem_cliente")).toLongLong()),
        semIndice ? " (without the index)" : "");

    // Every client arrives, 250 at a time as a page of the client download keeps them.
    QList<qint64> pessoas;
    for (int i = 0; i < total / 2; ++i) {
        db->execute(
            QStringLiteral("INSERT INTO clientes (razao_social, id_pessoa, data_criacao) VALUES (?, ?, ?)"),
            {QStringLiteral("Cliente %1").arg(i), 90000 + i, QStringLiteral("2026-03-05T10:00:00.000")});
        pessoas.append(90000 + i);
    }
    timer.start();
    for (qsizetype i = 0; i < pessoas.size(); i += 250)
        DatabaseClientes::aplicarVinculosSemCliente(*db, pessoas.mid(i, 250), std::nullopt, clock);
    std::printf("%lld clients took their waiting links: %.3f ms a client\n",
                static_cast<long long>(pessoas.size()), timer.nsecsElapsed() / 1e6 / pessoas.size());
    helper.closeAndReset();
    return 0;
}
