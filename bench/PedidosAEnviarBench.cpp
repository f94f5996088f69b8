// Counts the home screen's orders to send over 50,000 orders of 5 stores and 20 sellers, in every
// status, a share never marked as synchronised: once for one seller and once for staff.
//
// Usage: PedidosAEnviarBench [counts]   (default 100; 0 times the set-up alone)
// Prints the counts and the mean time of one count of each kind.

#include "database/DatabaseHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kPedidos = 50000;
constexpr int kLojas = 5;
constexpr int kVendedores = 20;

void fill(Database &db) {
    const QString criacao = QStringLiteral("2024-03-05T14:07:09.120");
    const QStringList status = {QStringLiteral("rascunho"),  QStringLiteral("finalizado"),
                                QStringLiteral("enviado"),   QStringLiteral("sincronizado"),
                                QStringLiteral("cancelado"), QStringLiteral("finalizado")};
    db.transaction([&] {
        for (int i = 1; i <= kLojas; ++i)
            db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Loja %1").arg(i)},
                                                   {QStringLiteral("codigo"), QString::number(i)},
                                                   {QStringLiteral("data_criacao"), criacao}});
        for (int i = 1; i <= kVendedores; ++i)
            db.insertRow(QStringLiteral("vendedores"),
                         {{QStringLiteral("nome"), QStringLiteral("Vendedor %1").arg(i)},
                          {QStringLiteral("data_criacao"), criacao}});
        db.insertRow(QStringLiteral("clientes"), {{QStringLiteral("razao_social"), QStringLiteral("Cliente")},
                                                  {QStringLiteral("data_criacao"), criacao}});
        for (int i = 0; i < kPedidos; ++i) {
            const QVariant sincronizado = i % 11 == 0 ? QVariant() : QVariant(i % 3 == 0 ? 1 : 0);
            db.insertRow(QStringLiteral("pedidos"), {{QStringLiteral("id_loja"), 1 + i % kLojas},
                                                     {QStringLiteral("id_vendedor"), 1 + i % kVendedores},
                                                     {QStringLiteral("id_cliente"), 1},
                                                     {QStringLiteral("status"), status.at(i % status.size())},
                                                     {QStringLiteral("sincronizado"), sincronizado},
                                                     {QStringLiteral("data_pedido"), criacao},
                                                     {QStringLiteral("data_criacao"), criacao}});
        }
    });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int counts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    DatabaseHelper &helper = DatabaseHelper::instance();
    fill(*helper.database());

    int vendedor = 0;
    int staff = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < counts; ++i)
        vendedor = helper.countPedidosAEnviar(2, 2);
    const qint64 vendedorNs = timer.nsecsElapsed();
    timer.restart();
    for (int i = 0; i < counts; ++i)
        staff = helper.countPedidosAEnviar(2, std::nullopt);
    const qint64 staffNs = timer.nsecsElapsed();

    if (counts > 0)
        std::printf("one seller: %d to send, %.3f ms per count\n"
                    "staff: %d to send, %.3f ms per count\n",
                    vendedor, vendedorNs / 1e6 / counts, staff, staffNs / 1e6 / counts);
    helper.closeAndReset();
    return 0;
}
