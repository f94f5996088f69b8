// Upgrade of a version-1 database file holding 10,000 rows (clients, products, orders and
// their items), through the real open: upgrade steps inside the open's transaction, then the
// start-up pass.
//
//   SchemaUpgradeBench                 build the file, then open (upgrade) it
//   SchemaUpgradeBench --fixture-only  build the file only (baseline to subtract)
//   SchemaUpgradeBench --no-pass       build, then open without the start-up pass

#include "../tests/support/LegacyDatabaseFixtures.h"
#include "database/DatabaseHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Each pass of the loop in addRows adds one row to each of the four tables, so 2,500 passes give
// the 10,000.
constexpr int kRowsPerTable = 2500; // clientes, produtos, pedidos, pedidos_itens: 10,000 rows

// Fills the file through a connection of its own. The ids that insert returns link each order to
// its client and each item to its order and product, so the four inserts must keep this sequence.
void addRows(const QString &path) {
    auto db = Database::open(path);
    // One transaction for all the rows, so the fixture pays for one commit instead of 10,000.
    db->transaction([&] {
        for (int i = 0; i < kRowsPerTable; ++i) {
            const qint64 cliente = db->insert(
                "INSERT INTO clientes (razao_social, nome_fantasia, cnpj, cidade, uf, data_criacao) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {QString("Comércio São João %1 Ltda").arg(i), QString("Loja Ação %1").arg(i),
                 QString("%1/0001-00").arg(10000000 + i), "Ribeirão Preto", "SP", "2023-03-05T14:20:00"});
            // Dividing by 100.0 keeps the cents: prices run from 10.00 to 34.99.
            const qint64 produto = db->insert(
                "INSERT INTO produtos (descricao, codigo, preco, data_criacao) VALUES (?, ?, ?, ?)",
                {QString("Café Especial nº %1").arg(i), QString("P%1").arg(i), 10.0 + i / 100.0,
                 "2023-01-15T10:00:00"});
            // In the SQL, % binds tighter than +, so orders alternate between stores 1 and 2: i =
            // 3 gives 1 + 1 = 2.
            const qint64 pedido =
                db->insert("INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, data_pedido, valor_total, "
                           "status, data_criacao) VALUES (1, 1 + ? % 2, ?, ?, ?, 'finalizado', ?)",
                           {i, cliente, "2023-06-10T10:15:00", 12.3456 * (i + 1), "2023-06-10T10:15:00"});
            // The item's total agrees with its other columns: 1.5 x 8.2304 = 12.3456.
            db->insert(
                "INSERT INTO pedidos_itens (id_pedido, id_produto, quantidade, preco_unitario, valor_total) "
                "VALUES (?, ?, ?, ?, ?)",
                {pedido, produto, 1.5, 8.2304, 12.3456});
        }
    });
    db->close();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool fixtureOnly = app.arguments().contains(QStringLiteral("--fixture-only"));
    // The lifecycle must be replaced before the first database() call below, because that call is
    // the open being measured.
    if (app.arguments().contains(QStringLiteral("--no-pass"))) {
        DatabaseLifecycle lifecycle = DatabaseLifecycle::standard();
        lifecycle.startupPass = nullptr;
        DatabaseHelper::instance().setLifecycle(lifecycle);
    }

    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    const QString path = DatabaseHelper::instance().getDatabaseFilePath();

    QElapsedTimer timer;
    timer.start();
    LegacyDatabaseFixtures::writeDatabaseFile(path, 1, LegacyDatabaseFixtures::version1());
    addRows(path);
    // restart() returns the time spent building the file and sets the timer back to zero, so the
    // open is timed without it.
    const qint64 fixtureMs = timer.restart();
    if (fixtureOnly) {
        std::printf("fixture %lld ms\n", static_cast<long long>(fixtureMs));
        return 0;
    }

    auto db = DatabaseHelper::instance().database();
    const qint64 upgradeMs = timer.elapsed();
    std::printf("fixture %lld ms, open %lld ms, version %d\n", static_cast<long long>(fixtureMs),
                static_cast<long long>(upgradeMs), db->userVersion());
    // The exit status tells a script whether the upgrade reached version 53.
    return db->userVersion() == 53 ? 0 : 1;
}
