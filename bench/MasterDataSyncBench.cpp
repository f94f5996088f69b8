// A first full synchronisation of a large tenant: the run (SyncService with every step built)
// into an empty temporary database, from the fake ERP server on loopback in a process of its own,
// against two baselines:
// - the pull and parse: every request the run's steps sent (method, address with its query,
//   headers, body) sent again in the same order, once the run is over, through the same HTTP
//   layer on one thread (one kept-alive connection), and each answer parsed by the same JSON
//   reader, writing nothing. What the run spends above it is its own work: reading the rows,
//   matching and writing them. Shown for the whole run and per step.
// - the plain inserts: the same JSON pages parsed with QJsonDocument and the same rows inserted
//   with one prepared statement per table in one transaction, without a network.
//
// Sizes: 50,000 products, 5,000 product photos of 12 kB, 50,000 packagings, 10 price tables with
// 500,000 prices, 100,000 stock rows (2 branches, cursor paging), 5,570 cities, 20,000 clients
// each with a store link and complete data (two addresses, a phone, an e-mail, a responsible
// person, a payment form, condition and price table: the first run's batch asks for all of
// them), 250 orders of the seller with 10 items each, and the small user, store, payment and
// type lists.
//
// Usage: MasterDataSyncBench [scale] [--synchronous-off]
//        (scale: default 1.0, 0.1 is a tenth of every long list; --synchronous-off, for diagnosis
//        only, runs the sync without waiting for the disk at each page commit)
//        MasterDataSyncBench --serve [scale]   (the server process; started by the above)
// Prints each step's time (and this process's processor time in it) beside its requests' pull and
// parse, the run's and both baselines' times, the ratios, the sync's peak RSS, what it wrote and
// the row counts; exits 2 when the counts differ.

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
#include "utils/JsonValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

// This process's processor time (the server runs in another one).
qint64 processCpuMs() {
    timespec now{};
    // This clock adds up the processor time of all threads of the process, so a step that works on
    // several threads at once can show more processor time than elapsed time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Whole milliseconds, the rest cut off: 2 s and 345,678,901 ns give 2345.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What this process has written so far (Linux's accounting in /proc/self/io): the bytes passed
// to write calls, and those sent to the disk (the log's pages and their copies into the file).
struct Written {
    qint64 calls = 0;
    qint64 disk = 0;
};

// The counters run from the start of the process, so one reading means little by itself: main
// takes one before the run and one after it and subtracts. Where the file cannot be opened both
// readings are zero, and so is the difference.
Written writtenSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    Written written;
    if (!io.open(QIODevice::ReadOnly))
        return written;
    // Each line reads "name: value". The text ends with a newline, so the last piece of the split
    // is empty, has a single field and is passed over.
    for (const QByteArray &line : io.readAll().split('\n')) {
        const QList<QByteArray> field = line.split(':');
        if (field.size() != 2)
            continue;
        if (field[0] == "wchar")
            written.calls = field[1].trimmed().toLongLong();
        else if (field[0] == "write_bytes")
            written.disk = field[1].trimmed().toLongLong();
    }
    return written;
}

// The kernel keeps this as a high-water mark that never falls, in kilobytes on Linux. It has to be
// read before other heavy work starts in the process, or that work's peak would be reported as the
// sync's.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The server process: the tenant on a loopback port, printed on stdout; ends when stdin closes.
int serve(double scale) {
    FakeErpServer erp;
    // These two tokens must stay equal to the ones runSync hands to the auth service, or the run's
    // requests would carry a session this server was not told to accept.
    erp.acceptAccessToken(QStringLiteral("access-0"));
    erp.acceptRefreshToken(QStringLiteral("refresh-0"));
    erp.healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}));
    fakeerp::serveTenantGrande(erp, fakeerp::TenantGrande::scaled(scale));
    // The port goes out only after the routes are in place, so a parent that has read this line
    // can send requests at once. Stdout is a pipe here and therefore buffered: without the flush
    // the line would stay in this process while the parent waits for it.
    std::printf("%d\n", erp.port());
    std::fflush(stdout);
    // Descriptor 0 is the pipe from the parent. It becomes readable when the parent closes its
    // end, and also when the parent dies, so the server does not outlive the benchmark.
    QSocketNotifier stdinClosed(0, QSocketNotifier::Read);
    QObject::connect(&stdinClosed, &QSocketNotifier::activated, qApp, [] {
        char buffer[64];
        // The parent writes nothing to the pipe, so a wake-up means end of file: fread returns 0
        // and the event loop ends.
        if (std::fread(buffer, 1, sizeof buffer, stdin) == 0)
            qApp->quit();
    });
    return qApp->exec();
}

// Every request sent while a step runs, with the step's label; the gates before the steps (health
// check, token renewal) are left out.
class RecordingHttpClient : public HttpClient {
public:
    // The request is held by value, because it is sent again long after the caller's own object is
    // gone.
    struct Sent {
        QString step;
        HttpRequest request;
    };

    explicit RecordingHttpClient(HttpClient &inner)
        : inner_(inner) {}

    // The lock covers only the look at the label and the append. It is released before the inner
    // client sends, so requests from several threads are not forced to wait for each other's
    // answers. The list keeps the order in which the requests got here.
    HttpResponse send(const HttpRequest &request) override {
        {
            std::lock_guard lock(mutex_);
            // An empty label means that no step is running: before the first progress report, and
            // after runSync clears it at the end.
            if (!step_.isEmpty())
                sent_.append({step_, request});
        }
        return inner_.send(request);
    }
    // Takes effect for requests sent from now on; those already recorded keep the label they were
    // stored with.
    void setStep(const QString &label) {
        std::lock_guard lock(mutex_);
        step_ = label;
    }
    QList<Sent> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    // Held by reference, so the wrapped client must outlive this one; runSync declares it first
    // for that reason.
    HttpClient &inner_;
    // Mutable because sent() is const and still has to lock.
    mutable std::mutex mutex_;
    QString step_;
    QList<Sent> sent_;
};

// The pull and parse of the recorded requests: sent again one after another on this thread
// through a CurlHttpClient of its own, each answer parsed as the API client parses it.
struct PullAndParse {
    qint64 ms = 0;
    QHash<QString, qint64> msPerStep;
    QHash<QString, int> requestsPerStep;
    // Answers outside 200 to 299, answers that parse to an empty object, and requests that threw.
    // One of them is enough to make main return 2.
    int failures = 0;
};

// Needs the server still running, so main calls it before closing the server's stdin. The requests
// go out exactly as recorded, tokens included.
PullAndParse pullAndParse(const QList<RecordingHttpClient::Sent> &requests) {
    PullAndParse result;
    // One client for the whole loop; a new one per request would add a connection set-up to each
    // and inflate the figure the sync is compared with.
    CurlHttpClient http;
    QElapsedTimer total;
    total.start();
    for (const RecordingHttpClient::Sent &sent : requests) {
        QElapsedTimer timer;
        timer.start();
        try {
            const HttpResponse response = http.send(sent.request);
            // A UTF-8 body is parsed straight from its bytes, any other is first turned into text.
            // The two paths cost different amounts, so the choice belongs to what is measured.
            const QJsonObject answer = response.isUtf8Text() ? JsonValues::parseObjectUtf8(response.body)
                                                             : JsonValues::parseObject(response.text());
            // An empty object counts as a failure even with status 200: an answer without any key
            // cannot have carried rows.
            if (response.status < 200 || response.status > 299 || answer.isEmpty())
                ++result.failures;
        } catch (const std::exception &) {
            // A request that throws is counted and the loop goes on, so the remaining steps still
            // get their figures. Its time is added below like that of the others.
            ++result.failures;
        }
        result.msPerStep[sent.step] += timer.elapsed();
        // Both hashes start a new label at zero, so the first request of a step needs no special
        // case.
        ++result.requestsPerStep[sent.step];
    }
    result.ms = total.elapsed();
    return result;
}

struct StepTime {
    QString label;
    qint64 ms;
    qint64 cpuMs;
};

// A list and not a hash, because the order matters: main compares the text of two of these, and
// equal counts in another order would read as different.
struct Counts {
    QList<std::pair<QString, qint64>> tables;
    QString text() const {
        QStringList parts;
        for (const auto &[table, n] : tables)
            parts.append(QStringLiteral("%1 %2").arg(table).arg(n));
        return parts.join(QStringLiteral(", "));
    }
};

// Used for the synchronised database and for the baseline's, so both results name the same tables
// in the same order. A table name cannot be a bound parameter, which is why it is put into the
// statement; the names come only from the fixed list below.
Counts countRows(Database &db) {
    Counts counts;
    for (const char *table :
         {"produtos", "produtos_fotos", "produto_embalagens", "tabelas_preco", "produtos_tabelas_preco",
          "produtos_estoque", "cidades", "clientes", "clientes_lojas", "enderecos_cliente",
          "telefones_cliente", "emails_cliente", "responsaveis", "clientes_formas_pagamento",
          "clientes_condicoes_pagamento", "clientes_tabelas_preco", "pedidos", "pedidos_itens"})
        counts.tables.append(
            {QString::fromLatin1(table),
             db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong()});
    return counts;
}

// The synchronisation run, timed; the process-wide database lives in `dir`.
qint64 runSync(int port, bool synchronousOff, Counts &counts, long &rssKb, QList<StepTime> &steps,
               QList<RecordingHttpClient::Sent> &requests) {
    // main has already put the temporary directory into TARNELO_DATA_DIR; that has to happen
    // before this first use of the helper.
    DatabaseHelper &db = DatabaseHelper::instance();
    if (synchronousOff) // diagnosis only: what the page commits' disk syncs cost
        db.database()->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    // The stored configuration is the only way the server's port reaches the services below;
    // nothing else here is given it.
    db.insertConfigPostgres(ConfigPostgres{.host = QStringLiteral("127.0.0.1"),
                                           .port = port,
                                           .cnpj = QStringLiteral("12.345.678/0001-99"),
                                           .dataCriacao = QDateTime::currentDateTime()});
    CurlHttpClient curl;
    RecordingHttpClient http(curl);
    InMemorySecureStore secureStore;
    InMemoryPreferenceStore preferences;
    // The API and auth services need each other: the API service is built first without its
    // partner, the auth service takes a reference to it, and setAuthService closes the circle. It
    // must be closed before the run starts.
    DrevantApiService api(http, Clock::system(), Sleeper::system(), secureStore);
    DrevantAuthService auth(api, http, Clock::system(), preferences, secureStore);
    api.setAuthService(&auth);
    auth.usarSessaoPivra(QStringLiteral("access-0"), QStringLiteral("refresh-0"));
    SyncRateLimitService rateLimit(preferences, Clock::system());
    SyncService service(SyncService::Services{db, api, auth, rateLimit, Clock::system(), [] { return true; },
                                              [] { return PivraManagedAppUpdateDecision{}; },
                                              SyncOperations::standard()});
    // Started once everything is built, so opening the database and making the services are not
    // part of the run's time.
    QElapsedTimer timer;
    timer.start();
    // Each step's time, and the processor time this process spent in it: the difference is
    // what the step waited for (the server, the network, the disk).
    qint64 stepStart = 0;
    qint64 stepCpuStart = 0;
    QString stepLabel;
    // Closes the step that is open. Before the first report the label is empty and nothing is
    // added. A step opened at 1200 ms and closed at 1950 ms, with the processor clock going from
    // 900 to 1300, is stored as 750 ms with 400 ms of processor time.
    const auto endStep = [&] {
        if (!stepLabel.isEmpty())
            steps.append({stepLabel, timer.elapsed() - stepStart, processCpuMs() - stepCpuStart});
    };
    service.sincronizar({.idPessoa = fakeerp::kVendedorPessoa}, [&](const SyncProgress &progress) {
        // A step may report progress many times under one label; only a change of label ends it
        // and opens the next. The old step has to be closed before the label and the two start
        // values are overwritten, since endStep reads them. Time before the first label belongs to
        // no step but is in the run's total.
        if (progress.label != stepLabel) {
            endStep();
            stepLabel = progress.label;
            http.setStep(stepLabel);
            stepStart = timer.elapsed();
            stepCpuStart = processCpuMs();
        }
    });
    // No further label comes to close the last step, so it is closed by hand.
    endStep();
    http.setStep(QString());
    requests = http.sent();
    const qint64 ms = timer.elapsed();
    // Read here, before the counting below and before main replays the requests and runs the
    // baseline, all of which could raise the peak. The counting also comes after the time is
    // taken, so it is not charged to the run.
    rssKb = peakRssKb();
    counts = countRows(*db.database());
    return ms;
}

// The baseline: the same pages parsed and the same rows inserted, plainly, with one prepared
// statement per table in one transaction. Making the page text is not timed.
class Baseline {
public:
    Baseline(const QString &path, double scale)
        : db_(Database::open(path))
        , s_(fakeerp::TenantGrande::scaled(scale)) {
        // The tables come from the application's own definitions, so the inserts pay for the same
        // columns and indexes as in its file.
        DatabaseTables::createAllTables(*db_);
        // The start-up pass makes this one in the application's file.
        for (const char *name : {"clientes_tabelas_preco", "idx_clientes_tabelas_preco_cliente"})
            db_->execute(DatabaseTables::createStatement(QString::fromLatin1(name)));
    }

    // The transaction opened here stays open through all the timed blocks until the COMMIT at the
    // end. Making the pages happens between those blocks, inside the transaction but outside the
    // measured time.
    qint64 run(Counts &counts) {
        timed([&] {
            db_->execute(QStringLiteral("BEGIN"));
            // The local id of each price table is kept under its code, "T1", "T2" and so on, the
            // form in which the price rows refer to it.
            for (int i = 1; i <= s_.tabelas; ++i)
                tabelas_.insert(
                    QStringLiteral("T%1").arg(i),
                    db_->insert(QStringLiteral("INSERT INTO tabelas_preco (nome, codigo, data_criacao) "
                                               "VALUES (?, ?, ?)"),
                                {QStringLiteral("Tabela %1").arg(i), QStringLiteral("T%1").arg(i), agora_}));
            // The stores must exist before the client links and the orders, which find them by
            // branch code in lojas_.
            for (int codigo = 1; codigo <= 2; ++codigo)
                lojas_.insert(codigo,
                              db_->insert(QStringLiteral("INSERT INTO lojas (nome, codigo, data_criacao) "
                                                         "VALUES (?, ?, ?)"),
                                          {QStringLiteral("Loja %1").arg(codigo), codigo, agora_}));
            vendedor_ = db_->insert(
                QStringLiteral("INSERT INTO vendedores (nome, id_pessoa, data_criacao) VALUES (?, ?, ?)"),
                {QStringLiteral("Ana"), fakeerp::kVendedorPessoa, agora_});
        });
        // The order of the lists matters. Photos, packagings, prices and stock look up their
        // product's local id, and store links their client's, in hashes filled by earlier lists. A
        // key not yet there would give 0 and not an error.
        for (const fakeerp::ListaGerada &lista : fakeerp::listasTenantGrande(s_)) {
            // Rounds up: 101 rows at 50 to a page give (101 + 49) / 50 = 3 pages. An empty list
            // comes out as 0 and is raised to 1, so it still costs one page to make and parse.
            const int pages = qMax(1, (lista.total + lista.limit - 1) / lista.limit);
            for (int page = 1; page <= pages; ++page) {
                const QByteArray body = pageText(QJsonObject{{"data", fakeerp::paginaGerada(lista, page)}});
                timed([&] {
                    // A key that is absent gives an empty object or array in Qt, so such a page
                    // inserts nothing and shows up only in the row counts.
                    const QJsonArray rows =
                        data(body).value(QLatin1StringView("data")).toObject().value(lista.listKey).toArray();
                    for (const QJsonValue &item : rows)
                        insertRow(lista.path, item.toObject());
                });
            }
        }
        // The complete data and the orders, 50 to a batch as the run asks for them.
        for (int first = 1; first <= s_.clientes; first += 50) {
            QJsonArray clientes;
            // The second condition cuts the last batch short: 120 clients make batches of 1 to 50,
            // 51 to 100 and 101 to 120.
            for (int i = first; i < first + 50 && i <= s_.clientes; ++i)
                clientes.append(*fakeerp::dadosCompletosTenant(fakeerp::pessoaCliente(i), s_));
            const QByteArray body = pageText(QJsonObject{{"data", QJsonObject{{"clientes", clientes}}}});
            timed([&] {
                for (const QJsonValue &c : data(body).value("data").toObject().value("clientes").toArray())
                    insertDadosCompletos(c.toObject());
            });
        }
        // Orders come last because they refer to the seller, a store and a client, and their items
        // to products, all by local id.
        for (int first = 1; first <= s_.pedidos; first += 50) {
            QJsonArray pedidos;
            for (int i = first; i < first + 50 && i <= s_.pedidos; ++i)
                pedidos.append(fakeerp::pedidoTenant(i, s_));
            const QByteArray body = pageText(QJsonObject{{"data", QJsonObject{{"pedidos", pedidos}}}});
            timed([&] {
                for (const QJsonValue &p : data(body).value("data").toObject().value("pedidos").toArray())
                    insertPedido(p.toObject());
            });
        }
        // Timed like the inserts, because this is where the whole transaction is made permanent.
        timed([&] { db_->execute(QStringLiteral("COMMIT")); });
        counts = countRows(*db_);
        // Goes to stderr so that the report on stdout holds only the results.
        std::fprintf(stderr, "making the pages' text (not timed): %lld ms\n",
                     static_cast<long long>(generationNs_ / 1000000));
        return elapsedNs_ / 1000000;
    }

private:
    // The sum is kept in nanoseconds and divided once at the end of run, so thousands of short
    // batches lose nothing to rounding on the way.
    template <typename Fn> void timed(Fn &&fn) {
        QElapsedTimer timer;
        timer.start();
        fn();
        elapsedNs_ += timer.nsecsElapsed();
    }
    // Takes the object by value because it adds the success flag to it before writing the text.
    QByteArray pageText(QJsonObject answer) {
        QElapsedTimer timer;
        timer.start();
        answer.insert(QStringLiteral("success"), true);
        const QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
        generationNs_ += timer.nsecsElapsed();
        return body;
    }
    static QJsonObject data(const QByteArray &body) { return QJsonDocument::fromJson(body).object(); }
    // The snake_case key is read only when the camelCase one is absent. A camelCase key that is
    // present with null wins, and the result is null.
    static QVariant text(const QJsonObject &o, const char *camel, const char *snake) {
        const QJsonValue v = o.value(QLatin1String(camel));
        return (v.isUndefined() ? o.value(QLatin1String(snake)) : v).toVariant();
    }
    void exec(const char *sql, const QVariantList &args) { db_->execute(QString::fromLatin1(sql), args); }

    // The list's path picks the table. Cities have no test of their own: any path not named here
    // ends in the last branch, so a new list needs its branch before that one.
    void insertRow(const QString &path, const QJsonObject &o) {
        // Read once for all the product lists. Lists without a product code give an empty string,
        // which their branches do not use.
        const QString codigo = text(o, "codProduto", "cod_produto").toString();
        if (path == QLatin1String("produtos")) {
            const qint64 id = db_->insert(
                QStringLiteral(
                    "INSERT INTO produtos (descricao, codigo, codigo_barras, unidade, preco, fracao_qtde, "
                    "id_produto_hadrel, data_criacao, sincronizado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                {o.value("descricao").toString(), codigo, text(o, "codigoBarras", "codigo_barras"),
                 text(o, "unidadeSigla", "unidade_sigla"), text(o, "precoVenda", "preco_venda"),
                 text(o, "fracaoQtde", "fracao_qtde"), text(o, "idProdutoHadrel", "id_produto_hadrel"),
                 agora_});
            // Stored under two keys, because the other product lists name a product by its code
            // while order items name it by its idProdutoHadrel.
            produtos_.insert(codigo, id);
            produtosHadrel_.insert(text(o, "idProdutoHadrel", "id_produto_hadrel").toLongLong(), id);
        } else if (path == QLatin1String("produtos/fotos")) {
            // The photo travels as base64 text and is stored as the decoded bytes, so the decoding
            // is part of the measured time.
            exec("INSERT INTO produtos_fotos (id_produto, foto, padrao, data_criacao, ultima_sincronizacao, "
                 "sincronizado) VALUES (?, ?, ?, ?, ?, 1)",
                 {produtos_.value(codigo), QByteArray::fromBase64(o.value("foto").toString().toLatin1()),
                  o.value("padrao").toBool() ? 1 : 0, agora_, agora_});
        } else if (path == QLatin1String("produtos/embalagens")) {
            exec("INSERT INTO produto_embalagens (id_produto, cod_barra, embalagem, preco_venda, "
                 "preco_pacote, "
                 "descricao_etiqueta, inativo) VALUES (?, ?, ?, ?, ?, ?, 0)",
                 {produtos_.value(codigo), text(o, "codBarra", "cod_barra"), o.value("embalagem").toDouble(),
                  text(o, "precoVenda", "preco_venda"), text(o, "precoPacote", "preco_pacote"),
                  text(o, "descricaoEtiqueta", "descricao_etiqueta")});
        } else if (path == QLatin1String("tabelas-preco/produtos")) {
            // Unlike the other product rows, a price keeps the server's own update time in
            // ultima_sincronizacao, not the fixed time.
            exec("INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao, "
                 "ultima_sincronizacao, sincronizado) VALUES (?, ?, ?, ?, ?, 1)",
                 {produtos_.value(codigo), tabelas_.value(text(o, "codTabela", "cod_tabela").toString()),
                  o.value("preco").toDouble(), agora_, text(o, "updatedAt", "updated_at")});
        } else if (path == QLatin1String("produtos/estoque")) {
            exec("INSERT INTO produtos_estoque (id_produto, cod_filial, saldo_atual, data_criacao, "
                 "ultima_sincronizacao, sincronizado) VALUES (?, ?, ?, ?, ?, 1)",
                 {produtos_.value(codigo), text(o, "codFilial", "cod_filial"),
                  text(o, "saldoAtual", "saldo_atual"), agora_, agora_});
        } else if (path == QLatin1String("clientes")) {
            const qint64 pessoa = text(o, "idPessoaHadrel", "id_pessoa_hadrel").toLongLong();
            // Keyed by person id, since the links, the complete data and the orders all name a
            // client that way and not by the remote id.
            clientes_.insert(
                pessoa,
                db_->insert(
                    QStringLiteral("INSERT INTO clientes (id_pessoa, id_remoto, razao_social, nome_fantasia, "
                                   "cnpj, cpf, cod_filial, cidade, uf, cep, endereco, bloqueado, "
                                   "data_criacao, ultima_sincronizacao, sincronizado) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1)"),
                    {pessoa, o.value("id").toVariant(), text(o, "razaoSocial", "razao_social"),
                     text(o, "nomeFantasia", "nome_fantasia"), o.value("cnpj").toVariant(),
                     o.value("cpf").toVariant(), text(o, "codFilial", "cod_filial"),
                     o.value("cidade").toString(), o.value("uf").toString(), o.value("cep").toString(),
                     o.value("endereco").toString(), agora_, agora_}));
        } else if (path == QLatin1String("clientes-lojas")) {
            exec("INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao, ativo, pendente_sync, "
                 "edited_at, updated_at_remoto) VALUES (?, ?, ?, ?, 0, ?, ?)",
                 {clientes_.value(o.value("idPessoaHadrel").toInteger()),
                  lojas_.value(o.value("codFilial").toInt()), agora_, o.value("ativo").toBool() ? 1 : 0,
                  o.value("updatedAt").toString(), o.value("updatedAt").toString()});
        } else {
            exec("INSERT INTO cidades (id_cidade, id_uf, cod_cidade, desc_cidade, ibge, situacao, "
                 "data_criacao) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {text(o, "idCidade", "id_cidade"), text(o, "idUf", "id_uf"),
                  text(o, "codCidade", "cod_cidade"), text(o, "descCidade", "desc_cidade"),
                  o.value("ibge").toString(), o.value("situacao").toString(), agora_});
        }
    }

    // The client row must already exist: its local id is looked up once and used for all the child
    // rows. Each list adds one row per element, and an absent or empty list adds none.
    void insertDadosCompletos(const QJsonObject &c) {
        const qint64 cliente = clientes_.value(c.value("idPessoaHadrel").toInteger());
        for (const QJsonValue &v : c.value("enderecos").toArray()) {
            const QJsonObject e = v.toObject();
            exec("INSERT INTO enderecos_cliente (id_cliente, id_pes_end, cod_pes_end, id_tipo_end, "
                 "desc_tipo_endereco, endereco, numero, bairro, cidade, uf, cep, padrao, data_criacao, "
                 "ultima_sincronizacao, sincronizado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                 {cliente, e.value("idPesEndHadrel").toVariant(), e.value("codPesEnd").toVariant(),
                  e.value("idTipoEnd").toVariant(), e.value("descTipoEndereco").toVariant(),
                  e.value("endereco").toVariant(), e.value("numero").toVariant(),
                  e.value("bairro").toVariant(), e.value("cidade").toVariant(), e.value("uf").toVariant(),
                  e.value("cep").toVariant(), e.value("padrao").toBool() ? 1 : 0, agora_, agora_});
        }
        for (const QJsonValue &v : c.value("telefones").toArray())
            exec("INSERT INTO telefones_cliente (id_cliente, id_telefone, telefone, padrao, data_criacao, "
                 "ultima_sincronizacao, sincronizado) VALUES (?, ?, ?, ?, ?, ?, 1)",
                 {cliente, v.toObject().value("idTelefoneHadrel").toVariant(),
                  v.toObject().value("telefone").toString(), v.toObject().value("padrao").toBool() ? 1 : 0,
                  agora_, agora_});
        for (const QJsonValue &v : c.value("emails").toArray())
            exec("INSERT INTO emails_cliente (id_cliente, id_email, email, padrao, data_criacao, "
                 "ultima_sincronizacao, sincronizado) VALUES (?, ?, ?, ?, ?, ?, 1)",
                 {cliente, v.toObject().value("idEmailHadrel").toVariant(),
                  v.toObject().value("email").toString(), v.toObject().value("padrao").toBool() ? 1 : 0,
                  agora_, agora_});
        // A single object and not a list, hence one insert without a loop.
        const QJsonObject r = c.value("responsavel").toObject();
        exec("INSERT INTO responsaveis (id_cliente, nome, cpf) VALUES (?, ?, ?)",
             {cliente, r.value("nome").toString(), r.value("cpf").toString()});
        for (const QJsonValue &v : c.value("formasPagamento").toArray())
            exec("INSERT INTO clientes_formas_pagamento (id_cliente, id_forma, desc_forma) VALUES (?, ?, ?)",
                 {cliente, v.toObject().value("idForma").toVariant(),
                  v.toObject().value("descForma").toString()});
        for (const QJsonValue &v : c.value("condicoesPagamento").toArray())
            exec("INSERT INTO clientes_condicoes_pagamento (id_cliente, id_condicao, desc_condicao) "
                 "VALUES (?, ?, ?)",
                 {cliente, v.toObject().value("idCondicao").toVariant(),
                  v.toObject().value("descCondicao").toString()});
        for (const QJsonValue &v : c.value("tabelasPreco").toArray())
            exec("INSERT INTO clientes_tabelas_preco (id_cliente, id_tabela, desc_tabela, cod_tabela) "
                 "VALUES (?, ?, ?, ?)",
                 {cliente, v.toObject().value("idTabela").toVariant(),
                  v.toObject().value("descTabela").toString(), v.toObject().value("codTabela").toString()});
    }

    void insertPedido(const QJsonObject &p) {
        // The order goes in before its items, which need its new id. Its idCliente is a person id:
        // it is translated through clientes_ for id_cliente and stored unchanged in
        // id_pessoa_cliente.
        const qint64 id = db_->insert(
            QStringLiteral(
                "INSERT INTO pedidos (codigo, id_vendedor, id_loja, cod_filial, id_cliente, data_pedido, "
                "valor_total, subtotal, status, data_criacao, ultima_sincronizacao, sincronizado, "
                "id_ped_venda_hadrel, cod_ped_venda_hadrel, id_pessoa_cliente, servidor_updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"),
            {p.value("idPedidoApp").toString(), vendedor_, lojas_.value(p.value("codFilial").toInt()),
             p.value("codFilial").toInt(), clientes_.value(p.value("idCliente").toInteger()),
             p.value("dataPedido").toString(), p.value("valorTotal").toDouble(),
             p.value("subtotal").toDouble(), p.value("status").toString(), agora_, agora_,
             p.value("idPedVendaHadrel").toVariant(), p.value("codPedVendaHadrel").toString(),
             p.value("idCliente").toVariant(), p.value("updatedAt").toString()});
        for (const QJsonValue &v : p.value("itens").toArray()) {
            const QJsonObject item = v.toObject();
            exec("INSERT INTO pedidos_itens (id_pedido, id_produto, quantidade, preco_unitario, "
                 "desconto_percentual, desconto_valor, acrescimo_percentual, acrescimo_valor, valor_total) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, produtosHadrel_.value(item.value("idProdutoHadrel").toInteger()),
                  item.value("quantidade").toDouble(), item.value("precoUnitario").toDouble(),
                  item.value("descontoPercentual").toDouble(), item.value("descontoValor").toDouble(),
                  item.value("acrescimoPercentual").toDouble(), item.value("acrescimoValor").toDouble(),
                  item.value("valorTotal").toDouble()});
        }
    }

    std::shared_ptr<Database> db_;
    fakeerp::TenantGrande s_;
    // One fixed text for all rows, so no time is spent reading or formatting the clock.
    const QString agora_ = QStringLiteral("2024-06-10T12:00:00.000");
    // Only what ran inside timed(); this is the figure run returns.
    qint64 elapsedNs_ = 0;
    qint64 generationNs_ = 0; // what the server spends making the same pages, for comparison
    // From here on, the keys the server uses mapped to local row ids. Lookups with value() give 0
    // for an unknown key.
    QHash<QString, qint64> produtos_;
    QHash<qint64, qint64> produtosHadrel_;
    QHash<QString, qint64> tabelas_;
    QHash<int, qint64> lojas_;
    QHash<qint64, qint64> clientes_; // by person id
    qint64 vendedor_ = 0;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Has to come before anything else is started: the child is this same program, and without
    // this branch it would launch a server of its own.
    if (args.size() > 1 && args[1] == QLatin1String("--serve"))
        return serve(args.size() > 2 ? args[2].toDouble() : 1.0);
    const double scale = args.size() > 1 ? args[1].toDouble() : 1.0;

    QProcess server;
    // The child gets the same scale, because the baseline builds its rows here from that scale and
    // the counts are compared at the end.
    server.start(app.applicationFilePath(), {QStringLiteral("--serve"), QString::number(scale)});
    // The first output is the port, printed once the tenant is ready, so this also waits for the
    // data to be made, for up to 30 seconds.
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
    QList<StepTime> steps;
    QList<RecordingHttpClient::Sent> requests;
    const Written before = writtenSoFar();
    Written written;
    try {
        syncMs = runSync(port, args.contains(QStringLiteral("--synchronous-off")), syncCounts, rssKb, steps,
                         requests);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the run failed: %s\n", error.what());
        return 1;
    }
    // Closing comes before the second reading of the write counters, so what the database still
    // writes on closing is counted as the sync's.
    DatabaseHelper::instance().closeAndReset();
    written.calls = writtenSoFar().calls - before.calls;
    written.disk = writtenSoFar().disk - before.disk;
    const PullAndParse pulled = pullAndParse(requests);
    // Ends the server through its stdin, now that the replay no longer needs it. Waiting for it
    // keeps its shutdown from overlapping with the baseline.
    server.closeWriteChannel();
    server.waitForFinished(10000);

    // Gives 0 when there is nothing to divide by, as for a step that sent no requests; 300 ms
    // against 120 ms gives 2.50.
    const auto ratio = [](qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0.0; };
    std::printf("%-58s %8s %9s %15s %6s\n", "step", "sync ms", "(cpu ms)", "pull+parse ms", "ratio");
    for (const StepTime &step : steps) {
        // Labels are matched in full here; only the printed text is cut to the 58 characters of
        // its column.
        const qint64 bare = pulled.msPerStep.value(step.label);
        std::printf("%-58s %8lld %9lld %9lld (%4d) %6.2f\n", qPrintable(step.label.left(58)),
                    static_cast<long long>(step.ms), static_cast<long long>(step.cpuMs),
                    static_cast<long long>(bare), pulled.requestsPerStep.value(step.label),
                    ratio(step.ms, bare));
    }

    Counts baselineCounts;
    const qint64 baselineMs =
        Baseline(dir.filePath(QStringLiteral("baseline.db")), scale).run(baselineCounts);

    std::printf("sync wrote %.2f GB through write calls, %.2f GB to the disk (closing included)\n",
                double(written.calls) / 1e9, double(written.disk) / 1e9);
    std::printf("sync: %lld ms, peak RSS %.1f MB\n"
                "pull and parse of its %lld requests: %lld ms (%d failed)\n"
                "ratio sync/pull-and-parse: %.2f\n"
                "baseline (plain inserts): %lld ms\nratio sync/baseline: %.2f\n"
                "rows (sync): %s\nrows (baseline): %s\n",
                static_cast<long long>(syncMs), rssKb / 1024.0, static_cast<long long>(requests.size()),
                static_cast<long long>(pulled.ms), pulled.failures, ratio(syncMs, pulled.ms),
                static_cast<long long>(baselineMs), ratio(syncMs, baselineMs), qPrintable(syncCounts.text()),
                qPrintable(baselineCounts.text()));
    // Equal text means equal counts table by table, since both sides list the tables in the same
    // order. A failed replay also gives 2, because its pull and parse time would not cover all the
    // answers.
    return syncCounts.text() == baselineCounts.text() && pulled.failures == 0 ? 0 : 2;
}
