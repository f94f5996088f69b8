// Downloads 1,000 orders of 10 items each from the fake ERP server on loopback (10 pages of 100
// ids, 20 batches of 50) into a database that already holds 10,000 orders of the seller with 10
// items each. Half of the server orders are known here by their ERP id and come back with one
// item changed (a full merge: header, items removed and inserted); the other half are new.
//
// Usage: OrderDownloadBench [nosync]
// Prints the orders written, the time, the pages and batches asked; exits 1 when not every
// server order was written.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPedidosApi.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpPedidos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr int kLocais = 10000;
constexpr int kServidor = 1000;
constexpr int kConhecidos = 500; // of the server's, matched by ERP id
constexpr int kItens = 10;
constexpr int kProdutos = 200;
constexpr qint64 kPessoa = 501;
constexpr qint64 kPessoaCliente = 7001;

QJsonArray itensServidor(int pedido, double quantidadePrimeiro) {
    QJsonArray itens;
    for (int i = 0; i < kItens; ++i) {
        const int produto = 1 + (pedido * kItens + i) % kProdutos;
        const double quantidade = i == 0 ? quantidadePrimeiro : 2;
        itens.append(QJsonObject{{"idProduto", produto},
                                 {"idProdutoHadrel", 50000 + produto},
                                 {"quantidade", quantidade},
                                 {"precoUnitario", 10.0},
                                 {"precoNegociado", QJsonValue(QJsonValue::Null)},
                                 {"descontoPercentual", 0},
                                 {"descontoValor", 0},
                                 {"acrescimoPercentual", 0},
                                 {"acrescimoValor", 0},
                                 {"valorTotal", quantidade * 10.0}});
    }
    return itens;
}

void fill(Database &db, FakeErpPedidos &server, const QString &tenant) {
    const QString criacao = QStringLiteral("2024-03-05T14:07:09.120");
    db.transaction([&] {
        db.insertRow("lojas",
                     {{"nome", "Loja"}, {"codigo", "2"}, {"tenant_cnpj", tenant}, {"data_criacao", criacao}});
        db.insertRow("vendedores", {{"nome", "Ana"}, {"id_pessoa", kPessoa}, {"data_criacao", criacao}});
        db.insertRow("clientes", {{"razao_social", "Cliente"},
                                  {"id_pessoa", kPessoaCliente},
                                  {"cnpj", "12345678000190"},
                                  {"data_criacao", criacao}});
        for (int i = 1; i <= kProdutos; ++i)
            db.insertRow("produtos", {{"descricao", QStringLiteral("P%1").arg(i)},
                                      {"codigo", QStringLiteral("P%1").arg(i)},
                                      {"id_produto_hadrel", 50000 + i},
                                      {"data_criacao", criacao}});
        for (int p = 0; p < kLocais; ++p) {
            const qint64 id = db.insertRow(
                "pedidos",
                {{"codigo", QStringLiteral("L%1").arg(p)},
                 {"id_vendedor", 1},
                 {"id_loja", 1},
                 {"id_cliente", 1},
                 {"id_pessoa_cliente", kPessoaCliente},
                 {"cod_filial", 2},
                 {"data_pedido",
                  QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(p).toString(Qt::ISODateWithMs)},
                 {"data_criacao", criacao},
                 {"valor_total", kItens * 20.0},
                 {"subtotal", kItens * 20.0},
                 {"status", "sincronizado"},
                 {"sincronizado", 1},
                 {"id_ped_venda_hadrel", 100000 + p},
                 {"cod_ped_venda_hadrel", QStringLiteral("PV%1").arg(100000 + p)},
                 {"ultima_sincronizacao", "2024-03-04T08:00:00.000"},
                 {"servidor_updated_at", "2024-03-04T08:00:00.000"}});
            for (int i = 0; i < kItens; ++i)
                db.insertRow("pedidos_itens", {{"id_pedido", id},
                                               {"id_produto", 1 + (p * kItens + i) % kProdutos},
                                               {"quantidade", 2},
                                               {"preco_unitario", 10.0},
                                               {"valor_total", 20.0}});
        }
    });
    // Known ones: the local orders spread over the whole table, one item changed on the ERP.
    for (int s = 0; s < kServidor; ++s) {
        const bool conhecido = s < kConhecidos;
        const int local = s * (kLocais / kConhecidos);
        const int pedido = conhecido ? local : kLocais + s;
        const QJsonArray itens = itensServidor(pedido, conhecido ? 3 : 2);
        double total = 0;
        for (const QJsonValue &i : itens)
            total += i.toObject().value("valorTotal").toDouble();
        server.put(
            {{"idPedidoApp", conhecido ? QStringLiteral("L%1").arg(local) : QStringLiteral("N%1").arg(s)},
             {"idVendedor", kPessoa},
             {"idCliente", kPessoaCliente},
             {"codFilial", 2},
             {"dataPedido", "2024-03-01T08:00:00.000"},
             {"valorTotal", total},
             {"subtotal", total},
             {"status", "finalizado"},
             {"syncStatus", "synced"},
             {"idPedVendaHadrel", 100000 + pedido},
             {"codPedVendaHadrel", QStringLiteral("PV%1").arg(100000 + pedido)},
             {"updatedAt", "2024-03-05T12:00:00.000Z"},
             {"itens", itens}});
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    int gravados = 0;
    qsizetype paginas = 0;
    qsizetype lotes = 0;
    double segundos = 0;
    double cpu = 0;
    {
        ErpClientRig rig;
        rig.signIn();
        FakeErpPedidos server(rig.erp);
        fill(*helper.database(), server, ErpClientRig::cnpjDigits());
        // Each order is one committed transaction; "nosync" shows the share of the disk's flushes.
        if (argc > 1 && QByteArray(argv[1]) == "nosync")
            helper.database()->execute("PRAGMA synchronous = OFF");

        QElapsedTimer timer;
        const double cpuAntes = cpuSeconds();
        timer.start();
        gravados = SyncPedidosApi::sincronizarPedidos(helper, rig.api, kPessoa, rig.clock).count;
        segundos = timer.nsecsElapsed() / 1e9;
        cpu = cpuSeconds() - cpuAntes;
        paginas = rig.erp.appRequests("pedidos").size();
        lotes = rig.erp.appRequests("pedidos/batch").size();
    }
    // The processor time is the whole process's (the fake server's threads included): on a busy
    // machine it tells the work apart from the wait for a processor.
    std::printf("%d of %d orders written in %.2f s, %.2f s of processor time (%lld pages, %lld batches; "
                "%d local orders; target 10 s)\n",
                gravados, kServidor, segundos, cpu, static_cast<long long>(paginas),
                static_cast<long long>(lotes), kLocais);
    helper.closeAndReset();
    return gravados == kServidor ? 0 : 1;
}
