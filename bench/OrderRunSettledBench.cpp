// The whole order step of a synchronisation run (download, upload, confirmation pass,
// cancellations) against the fake ERP server on loopback, once the runs have settled and nothing
// changed since: 200 orders sent from here that the server holds for the ERP's intake (the ERP
// takes orders in by hand and has not taken these), and 200 the ERP took in and then closed, all
// of the last days. The database is the order test set's (one store, the seller, a client, a
// product); each order has one line.
//
// Usage: OrderRunSettledBench [runs] [settling]   (default 15 timed runs after 3 settling runs)
// Prints the requests of one run by kind (the same every run once settled) and the median, fastest
// and slowest time of a run; exits 1 when the setting did not come out as described (an order not
// waiting or not closed) or a timed run did not complete.
//
// To compare two builds on one machine, run each several times, alternating.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/order/OrderSeed.h"
#include "support/sync/SyncRunOutcome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRetidos = 200;  // held on the server for the ERP's intake
constexpr int kFechados = 200; // closed by the ERP
constexpr qint64 kPessoaCliente = 7001;

QString codigoRetido(int i) {
    return QStringLiteral("RET%1").arg(i, 3, 10, QLatin1Char('0'));
}
QString codigoFechado(int i) {
    return QStringLiteral("FEC%1").arg(i, 3, 10, QLatin1Char('0'));
}

// What kind of request it is, as the report lists it.
QString tipo(const LoggedRequest &r) {
    const QString base = FakeErpServer::appBase() + QStringLiteral("/pedidos");
    if (r.path == base + QStringLiteral("/batch"))
        return r.method + QStringLiteral(" pedidos/batch");
    if (r.path.startsWith(base + QLatin1Char('/')))
        return r.method + QStringLiteral(" pedidos/<id>");
    if (r.path == base) {
        if (r.method != QStringLiteral("GET"))
            return r.method + QStringLiteral(" pedidos");
        if (r.queryValue(QStringLiteral("page")))
            return QStringLiteral("GET pedidos (páginas)");
        if (r.queryValue(QStringLiteral("syncStatus")))
            return QStringLiteral("GET pedidos (confirmação)");
        return QStringLiteral("GET pedidos (busca por código)");
    }
    return QStringLiteral("outros");
}

double mediana(QList<double> valores) {
    std::sort(valores.begin(), valores.end());
    const qsizetype n = valores.size();
    return n % 2 ? valores[n / 2] : (valores[n / 2 - 1] + valores[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The run's own lines (one per step, one per order waiting) are not what is timed here.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const int execucoes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    const int assentamento = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    int falhas = 0;
    QList<double> tempos;
    QList<int> totais;
    QMap<QString, int> porTipo;
    {
        OrderSeed seed;
        seed.prepararPedidos();
        Database &db = seed.db();
        db.update(QStringLiteral("UPDATE lojas SET tenant_cnpj = ?"), {ErpClientRig::cnpjDigits()});
        db.update(QStringLiteral("UPDATE formas_pagamento SET tenant_cnpj = ?"),
                  {ErpClientRig::cnpjDigits()});
        db.update(QStringLiteral("UPDATE condicoes_pagamento SET tenant_cnpj = ?"),
                  {ErpClientRig::cnpjDigits()});
        db.update(QStringLiteral("UPDATE clientes SET sincronizado = 1"));
        db.update(QStringLiteral("UPDATE clientes SET id_pessoa = ? WHERE id = ?"),
                  {kPessoaCliente, seed.cliente1});
        db.update(QStringLiteral("UPDATE produtos SET id_produto_hadrel = 900 WHERE id = ?"),
                  {seed.produtoUnidade});
        db.update(QStringLiteral("DELETE FROM sync_control"));

        ErpClientRig rig;
        rig.signIn();
        FakeErpPedidos pedidos(rig.erp);
        pedidos.setAutoConfirm(false); // the office keys each order in
        SyncRateLimitService rateLimit(rig.preferences, rig.clock);
        const auto rodar = [&] {
            rig.erp.http().clearLog();
            using O = SyncOperations;
            return syncRunResult(
                rig, rateLimit,
                syncOnly(&O::sincronizarPedidos, &O::enviarPedidos, &O::atualizarPedidosComDadosHadrel,
                         &O::enviarCancelamentos),
                {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")});
        };

        // The orders, sent by a first run: the server holds them all for the ERP.
        QList<qint64> retidos;
        QList<qint64> fechados;
        db.transaction([&] {
            for (int i = 0; i < kRetidos; ++i)
                retidos.append(seed.pedidoFinalizado(codigoRetido(i), rig.clock.now().addSecs(-3600 + i)));
            for (int i = 0; i < kFechados; ++i)
                fechados.append(seed.pedidoFinalizado(codigoFechado(i), rig.clock.now().addSecs(-1800 + i)));
        });
        rodar();
        // The ERP takes half of them in and closes them, a little later.
        rig.clock.advanceSecs(600);
        const QString fechamento = rig.clock.now().toUTC().toString(Qt::ISODateWithMs);
        for (int i = 0; i < kFechados; ++i) {
            const qint64 servidor =
                pedidos.recordsWithCode(codigoFechado(i)).value(0).value("id").toInteger();
            pedidos.confirm(servidor, 51.80);
            pedidos.close(servidor, fechamento);
        }
        // The runs settle.
        for (int i = 0; i < assentamento; ++i) {
            rig.clock.advanceSecs(60);
            rodar();
        }
        DatabaseHelper &helper = DatabaseHelper::instance();
        for (const qint64 id : retidos) {
            const Pedido p = *helper.getPedido(id);
            falhas += p.status != QStringLiteral("enviado") || p.sincronizado;
        }
        for (const qint64 id : fechados)
            falhas += helper.getPedido(id)->status != QStringLiteral("fechado");
        if (falhas)
            std::fprintf(stderr, "%d orders did not settle as described\n", falhas);

        for (int i = 0; i < execucoes; ++i) {
            rig.clock.advanceSecs(60);
            QElapsedTimer timer;
            timer.start();
            const SyncResult r = rodar();
            tempos.append(timer.nsecsElapsed() / 1e6);
            if (!r.incompletos.isEmpty()) {
                ++falhas;
                std::fprintf(stderr, "run %d: %s\n", i + 1, qPrintable(r.mensagem));
            }
            const QList<LoggedRequest> log = rig.erp.requests();
            totais.append(int(log.size()));
            if (i == execucoes - 1)
                for (const LoggedRequest &req : log)
                    ++porTipo[tipo(req)];
        }
    }
    std::printf("%d waiting and %d closed orders, nothing changed: %d timed runs after %d settling runs\n",
                kRetidos, kFechados, execucoes, assentamento);
    std::printf("requests per run: %d (fewest %d, most %d)\n",
                int(mediana(QList<double>(totais.cbegin(), totais.cend()))),
                *std::min_element(totais.cbegin(), totais.cend()),
                *std::max_element(totais.cbegin(), totais.cend()));
    for (auto it = porTipo.cbegin(); it != porTipo.cend(); ++it)
        std::printf("  %-34s %d\n", qPrintable(it.key()), it.value());
    std::printf("time per run: median %.1f ms (fastest %.1f, slowest %.1f)\n", mediana(tempos),
                *std::min_element(tempos.cbegin(), tempos.cend()),
                *std::max_element(tempos.cbegin(), tempos.cend()));
    DatabaseHelper::instance().closeAndReset();
    return falhas ? 1 : 0;
}
