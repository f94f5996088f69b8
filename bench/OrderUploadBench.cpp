// Uploads 500 finished orders of 20 items each to the fake ERP server on loopback (creates
// confirmed at once). 50 product codes are unknown locally and found on the server, so the
// upload asks for each once and stores the id; the others carry their ERP id already.
//
// Usage: OrderUploadBench [nosync]
// Prints orders sent per second and the product requests made; exits 1 when not every order
// was sent or a product code was asked for more than once.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpPedidos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kPedidos = 500;
constexpr int kItens = 20;
constexpr int kConhecidos = 150;
constexpr int kDesconhecidos = 50;
constexpr qint64 kPessoa = 501;

void fill(Database &db, FakeErpPedidos &server) {
    const QString criacao = QStringLiteral("2024-03-05T14:07:09.120");
    db.transaction([&] {
        db.insertRow("lojas", {{"nome", "Loja"}, {"codigo", "2"}, {"data_criacao", criacao}});
        db.insertRow("vendedores", {{"nome", "Ana"}, {"id_pessoa", kPessoa}, {"data_criacao", criacao}});
        db.insertRow("clientes", {{"razao_social", "Cliente"},
                                  {"id_pessoa", 7001},
                                  {"cnpj", "12345678000190"},
                                  {"data_criacao", criacao}});
        for (int i = 1; i <= kConhecidos + kDesconhecidos; ++i) {
            const bool conhecido = i <= kConhecidos;
            const QString codigo = conhecido ? QStringLiteral("K%1").arg(i) : QStringLiteral("U%1").arg(i);
            db.insertRow("produtos", {{"descricao", codigo},
                                      {"codigo", codigo},
                                      {"id_produto_hadrel", conhecido ? QVariant(10000 + i) : QVariant()},
                                      {"data_criacao", criacao}});
            if (!conhecido)
                server.addProduto(codigo, 10000 + i);
        }
        const int produtos = kConhecidos + kDesconhecidos;
        for (int p = 0; p < kPedidos; ++p) {
            const qint64 id = db.insertRow(
                "pedidos",
                {{"codigo", QStringLiteral("B%1").arg(p)},
                 {"id_vendedor", 1},
                 {"id_loja", 1},
                 {"id_cliente", 1},
                 {"cod_filial", 2},
                 {"data_pedido",
                  QDateTime(QDate(2024, 3, 5), QTime(8, 0)).addSecs(p).toString(Qt::ISODateWithMs)},
                 {"data_criacao", criacao},
                 {"valor_total", kItens * 20.0},
                 {"subtotal", kItens * 20.0},
                 {"status", "finalizado"}});
            for (int i = 0; i < kItens; ++i)
                db.insertRow("pedidos_itens", {{"id_pedido", id},
                                               {"id_produto", 1 + (p * kItens + i) % produtos},
                                               {"quantidade", 2},
                                               {"preco_unitario", 10.0},
                                               {"valor_total", 20.0}});
        }
    });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    int enviados = 0;
    qsizetype pedidosProduto = 0;
    double segundos = 0;
    {
        ErpClientRig rig;
        rig.signIn();
        FakeErpPedidos server(rig.erp);
        fill(*helper.database(), server);
        // Each order's result is one committed transaction; "nosync" shows the share of the disk's
        // flushes in the time.
        if (argc > 1 && QByteArray(argv[1]) == "nosync")
            helper.database()->execute("PRAGMA synchronous = OFF");

        QElapsedTimer timer;
        timer.start();
        enviados =
            SyncPedidosEnviarApi::enviarPedidos(helper, rig.api, kPessoa, QStringLiteral("ana"), rig.clock)
                .count;
        segundos = timer.nsecsElapsed() / 1e9;
        pedidosProduto = rig.erp.appRequests("produtos").size();
    }
    std::printf("%d orders sent in %.2f s: %.1f orders/s; %lld product requests\n", enviados, segundos,
                enviados / segundos, static_cast<long long>(pedidosProduto));
    helper.closeAndReset();
    return enviados == kPedidos && pedidosProduto <= kDesconhecidos ? 0 : 1;
}
