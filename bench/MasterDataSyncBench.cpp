// A first full master-data synchronisation of a large tenant: the run (SyncService with every
// download built) into an empty temporary database, from the fake ERP server on loopback in a
// process of its own, against a baseline that parses the same JSON pages with QJsonDocument and
// inserts the same rows with one prepared statement per table in one transaction.
//
// Sizes: 50,000 products, 50,000 packagings, 10 price tables with 500,000 prices, 100,000 stock
// rows (2 branches, cursor paging), 5,570 cities, the small user, store, payment and type lists,
// no photos, no clients.
//
// Usage: MasterDataSyncBench [scale] [--synchronous-off]
//        (scale: default 1.0, 0.1 is a tenth of every long list; --synchronous-off, for diagnosis
//        only, runs the sync without waiting for the disk at each page commit)
//        MasterDataSyncBench --serve [scale]   (the server process; started by the above)
// Prints both times, their ratio, the sync's peak RSS and the row counts.

#include "database/DatabaseHelper.h"
#include "database/DatabaseTables.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "platform/CurlHttpClient.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"
#include "platform/Sleeper.h"
#include "services/DrevantApiService.h"
#include "services/DrevantAuthService.h"
#include "support/erp/FakeErpTenantGrande.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

fakeerp::TenantGrande sizes(double scale) {
    fakeerp::TenantGrande s;
    const auto scaled = [scale](int n) { return qMax(1, int(n * scale)); };
    s.produtos = scaled(s.produtos);
    s.embalagens = scaled(s.embalagens);
    s.precos = scaled(s.precos);
    s.estoque = scaled(s.estoque);
    s.cidades = scaled(s.cidades);
    return s;
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The server process: the tenant on a loopback port, printed on stdout; ends when stdin closes.
int serve(double scale) {
    FakeErpServer erp;
    erp.acceptAccessToken(QStringLiteral("access-0"));
    erp.acceptRefreshToken(QStringLiteral("refresh-0"));
    erp.healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}));
    fakeerp::serveTenantGrande(erp, sizes(scale));
    std::printf("%d\n", erp.port());
    std::fflush(stdout);
    QSocketNotifier stdinClosed(0, QSocketNotifier::Read);
    QObject::connect(&stdinClosed, &QSocketNotifier::activated, qApp, [] {
        char buffer[64];
        if (std::fread(buffer, 1, sizeof buffer, stdin) == 0)
            qApp->quit();
    });
    return qApp->exec();
}

struct Counts {
    QList<std::pair<QString, qint64>> tables;
    QString text() const {
        QStringList parts;
        for (const auto &[table, n] : tables)
            parts.append(QStringLiteral("%1 %2").arg(table).arg(n));
        return parts.join(QStringLiteral(", "));
    }
};

Counts countRows(Database &db) {
    Counts counts;
    for (const char *table : {"produtos", "produto_embalagens", "tabelas_preco", "produtos_tabelas_preco",
                              "produtos_estoque", "cidades"})
        counts.tables.append(
            {QString::fromLatin1(table),
             db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong()});
    return counts;
}

// The synchronisation run, timed; the process-wide database lives in `dir`.
qint64 runSync(int port, bool synchronousOff, Counts &counts, long &rssKb) {
    DatabaseHelper &db = DatabaseHelper::instance();
    if (synchronousOff) // diagnosis only: what the page commits' disk syncs cost
        db.database()->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    db.insertConfigPostgres(ConfigPostgres{.host = QStringLiteral("127.0.0.1"),
                                           .port = port,
                                           .cnpj = QStringLiteral("12.345.678/0001-99"),
                                           .dataCriacao = QDateTime::currentDateTime()});
    CurlHttpClient http;
    InMemorySecureStore secureStore;
    InMemoryPreferenceStore preferences;
    DrevantApiService api(http, Clock::system(), Sleeper::system(), secureStore);
    DrevantAuthService auth(api, http, Clock::system(), preferences, secureStore);
    api.setAuthService(&auth);
    auth.usarSessaoPivra(QStringLiteral("access-0"), QStringLiteral("refresh-0"));
    SyncRateLimitService rateLimit(preferences, Clock::system());
    SyncService service(SyncService::Services{db, api, auth, rateLimit, Clock::system(), [] { return true; },
                                              [] { return PivraManagedAppUpdateDecision{}; },
                                              SyncOperations::standard()});
    QElapsedTimer timer;
    timer.start();
    // Each step's time on stderr, to see where the run spends it.
    qint64 stepStart = 0;
    QString stepLabel;
    service.sincronizar({}, [&](const SyncProgress &progress) {
        if (!stepLabel.isEmpty() && progress.label != stepLabel)
            std::fprintf(stderr, "step %-50s %6lld ms\n", qPrintable(stepLabel),
                         static_cast<long long>(timer.elapsed() - stepStart));
        if (progress.label != stepLabel) {
            stepLabel = progress.label;
            stepStart = timer.elapsed();
        }
    });
    const qint64 ms = timer.elapsed();
    rssKb = peakRssKb();
    counts = countRows(*db.database());
    return ms;
}

// The baseline: the same pages parsed and the same rows inserted, plainly. Making the page text
// is not timed.
qint64 runBaseline(const QString &path, double scale, Counts &counts) {
    const std::shared_ptr<Database> db = Database::open(path);
    DatabaseTables::createAllTables(*db);
    const fakeerp::TenantGrande s = sizes(scale);
    const QList<fakeerp::ListaGerada> listas = fakeerp::listasTenantGrande(s);
    qint64 elapsedNs = 0;
    qint64 generationNs = 0; // what the server spends making the same pages, for comparison
    QElapsedTimer timer;
    QHash<QString, qint64> produtos;
    QHash<QString, qint64> tabelas;
    const QString agora = QStringLiteral("2024-06-10T12:00:00.000");

    timer.start();
    db->transaction([&] {
        for (int i = 1; i <= s.tabelas; ++i)
            tabelas.insert(
                QStringLiteral("T%1").arg(i),
                db->insert(QStringLiteral("INSERT INTO tabelas_preco (nome, codigo, data_criacao) "
                                          "VALUES (?, ?, ?)"),
                           {QStringLiteral("Tabela %1").arg(i), QStringLiteral("T%1").arg(i), agora}));
    });
    elapsedNs += timer.nsecsElapsed();

    const auto text = [](const QJsonObject &o, const char *camel, const char *snake) {
        const QJsonValue v = o.value(QLatin1String(camel));
        return (v.isUndefined() ? o.value(QLatin1String(snake)) : v).toVariant();
    };
    db->execute(QStringLiteral("BEGIN"));
    for (const fakeerp::ListaGerada &lista : listas) {
        const int pages = qMax(1, (lista.total + lista.limit - 1) / lista.limit);
        for (int page = 1; page <= pages; ++page) {
            timer.restart();
            const QByteArray body =
                QJsonDocument(QJsonObject{{"success", true}, {"data", fakeerp::paginaGerada(lista, page)}})
                    .toJson(QJsonDocument::Compact);
            generationNs += timer.nsecsElapsed();
            timer.restart();
            const QJsonArray rows = QJsonDocument::fromJson(body)
                                        .object()
                                        .value("data")
                                        .toObject()
                                        .value(lista.listKey)
                                        .toArray();
            {
                for (const QJsonValue &item : rows) {
                    const QJsonObject o = item.toObject();
                    const QString codigo = text(o, "codProduto", "cod_produto").toString();
                    if (lista.path == QLatin1String("produtos")) {
                        produtos.insert(
                            codigo,
                            db->insert(QStringLiteral(
                                           "INSERT INTO produtos (descricao, codigo, codigo_barras, "
                                           "unidade, preco, fracao_qtde, id_produto_hadrel, "
                                           "data_criacao, sincronizado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                                       {o.value("descricao").toString(), codigo,
                                        text(o, "codigoBarras", "codigo_barras"),
                                        text(o, "unidadeSigla", "unidade_sigla"),
                                        text(o, "precoVenda", "preco_venda"),
                                        text(o, "fracaoQtde", "fracao_qtde"),
                                        text(o, "idProdutoHadrel", "id_produto_hadrel"), agora}));
                    } else if (lista.path == QLatin1String("produtos/embalagens")) {
                        db->execute(QStringLiteral(
                                        "INSERT INTO produto_embalagens (id_produto, cod_barra, embalagem, "
                                        "preco_venda, preco_pacote, descricao_etiqueta, inativo) "
                                        "VALUES (?, ?, ?, ?, ?, ?, 0)"),
                                    {produtos.value(codigo), text(o, "codBarra", "cod_barra"),
                                     o.value("embalagem").toDouble(), text(o, "precoVenda", "preco_venda"),
                                     text(o, "precoPacote", "preco_pacote"),
                                     text(o, "descricaoEtiqueta", "descricao_etiqueta")});
                    } else if (lista.path == QLatin1String("tabelas-preco/produtos")) {
                        db->execute(
                            QStringLiteral("INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, "
                                           "preco, data_criacao, ultima_sincronizacao, sincronizado) "
                                           "VALUES (?, ?, ?, ?, ?, 1)"),
                            {produtos.value(codigo),
                             tabelas.value(text(o, "codTabela", "cod_tabela").toString()),
                             o.value("preco").toDouble(), agora, text(o, "updatedAt", "updated_at")});
                    } else if (lista.path == QLatin1String("produtos/estoque")) {
                        db->execute(QStringLiteral(
                                        "INSERT INTO produtos_estoque (id_produto, cod_filial, saldo_atual, "
                                        "data_criacao, ultima_sincronizacao, sincronizado) "
                                        "VALUES (?, ?, ?, ?, ?, 1)"),
                                    {produtos.value(codigo), text(o, "codFilial", "cod_filial"),
                                     text(o, "saldoAtual", "saldo_atual"), agora, agora});
                    } else {
                        db->execute(
                            QStringLiteral("INSERT INTO cidades (id_cidade, id_uf, cod_cidade, desc_cidade, "
                                           "ibge, situacao, data_criacao) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            {text(o, "idCidade", "id_cidade"), text(o, "idUf", "id_uf"),
                             text(o, "codCidade", "cod_cidade"), text(o, "descCidade", "desc_cidade"),
                             o.value("ibge").toString(), o.value("situacao").toString(), agora});
                    }
                }
            }
            elapsedNs += timer.nsecsElapsed();
        }
    }
    timer.restart();
    db->execute(QStringLiteral("COMMIT"));
    elapsedNs += timer.nsecsElapsed();
    counts = countRows(*db);
    std::fprintf(stderr, "making the pages' text (not timed): %lld ms\n",
                 static_cast<long long>(generationNs / 1000000));
    return elapsedNs / 1000000;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--serve"))
        return serve(args.size() > 2 ? args[2].toDouble() : 1.0);
    const double scale = args.size() > 1 ? args[1].toDouble() : 1.0;

    QProcess server;
    server.start(app.applicationFilePath(), {QStringLiteral("--serve"), QString::number(scale)});
    if (!server.waitForStarted() || !server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the fake server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().toInt();

    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    Counts syncCounts;
    long rssKb = 0;
    qint64 syncMs = 0;
    try {
        syncMs = runSync(port, args.contains(QStringLiteral("--synchronous-off")), syncCounts, rssKb);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the run failed: %s\n", error.what());
        return 1;
    }
    DatabaseHelper::instance().closeAndReset();
    server.closeWriteChannel();
    server.waitForFinished(10000);

    Counts baselineCounts;
    const qint64 baselineMs = runBaseline(dir.filePath(QStringLiteral("baseline.db")), scale, baselineCounts);

    std::printf("sync: %lld ms, peak RSS %.1f MB\nbaseline: %lld ms\nratio sync/baseline: %.2f\n"
                "rows (sync): %s\nrows (baseline): %s\n",
                static_cast<long long>(syncMs), rssKb / 1024.0, static_cast<long long>(baselineMs),
                baselineMs > 0 ? double(syncMs) / double(baselineMs) : 0.0, qPrintable(syncCounts.text()),
                qPrintable(baselineCounts.text()));
    return syncCounts.text() == baselineCounts.text() ? 0 : 2;
}
