// The client download on a tenant of 20,000 clients (punctuated documents) with 60,000 contacts,
// against a baseline that parses the same pages and inserts their rows with one prepared
// statement in one transaction. The pages are answered in process, so the figures are the
// download's own work: parsing, matching, merging and writing.
//
//   ClientDownloadBench DIR     DIR: an empty scratch folder for the database
//
// Prints the baseline, run 1 (into an empty database), run 2 (the contacts as local rows, a
// full download again: every record merged), the ratios to the baseline, row counts and peak RSS.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesApi.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"
#include "platform/Sleeper.h"
#include "services/DrevantApiService.h"
#include "services/DrevantAuthService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int kClientes = 20000;
constexpr int kPorPagina = SyncClientesApi::kPageSize;
// Rounds up, so that a part-filled last page is not lost. With 300 records a page, for example,
// 20,299 / 300 gives 67 pages, the last with 200 records.
constexpr int kPaginas = (kClientes + kPorPagina - 1) / kPorPagina;

// Pads with zeros on the left up to width: 42 in width 4 gives "0042". A longer value is not cut,
// so callers keep theirs within the width.
QString digitos(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Builds client i from its number alone, so each run of the program sees the same records. Odd
// numbers are companies with a 14-digit cnpj, even ones are persons with an 11-digit cpf.
QJsonObject registro(int i) {
    const bool empresa = i % 2 == 1;
    const QString d = empresa ? digitos(10000000LL * 1000000 + i, 14) : digitos(20000000000LL + i, 11);
    // Client 1 has the digits 10000000000001 and is sent as 10.000.000/0000-01; client 2 has
    // 20000000002 and is sent as 200.000.000-02.
    const QString documento =
        empresa ? QStringLiteral("%1.%2.%3/%4-%5")
                      .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12))
                : QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9));
    // The document's key is chosen per record, so one of cnpj and cpf is absent altogether rather
    // than empty. The baseline relies on this when it reads both.
    return QJsonObject{
        {QStringLiteral("id"), 100000 + i},
        {QStringLiteral("idPessoaHadrel"), 500000 + i},
        {QStringLiteral("codPessoa"), i},
        {QStringLiteral("codFilial"), 1 + i % 3},
        {QStringLiteral("razaoSocial"), QStringLiteral("Cliente %1 Comércio Ltda").arg(i)},
        {QStringLiteral("nomeFantasia"), QStringLiteral("Loja %1").arg(i)},
        {empresa ? QStringLiteral("cnpj") : QStringLiteral("cpf"), documento},
        {QStringLiteral("telefone"), QStringLiteral("(19) 3333-%1").arg(digitos(i % 10000, 4))},
        {QStringLiteral("email"), QStringLiteral("cliente%1@exemplo.com.br").arg(i)},
        {QStringLiteral("endereco"), QStringLiteral("Rua das Flores")},
        {QStringLiteral("numero"), QString::number(i)},
        {QStringLiteral("bairro"), QStringLiteral("Centro")},
        {QStringLiteral("cidade"), QStringLiteral("Campinas")},
        {QStringLiteral("uf"), QStringLiteral("SP")},
        {QStringLiteral("cep"), QStringLiteral("13010-000")},
        {QStringLiteral("bloqueado"), false},
        {QStringLiteral("dataAtualizacao"), QStringLiteral("2024-03-05T10:00:00.000Z")},
    };
}

// Serialises the whole tenant up front, which keeps the cost of building JSON out of the timed
// parts. The pages stay in memory until the end of main and so weigh in the peak RSS.
QList<QByteArray> paginas() {
    QList<QByteArray> pages;
    for (int p = 1; p <= kPaginas; ++p) {
        QJsonArray lista;
        // Pages and clients both count from 1: page p starts at (p - 1) * kPorPagina + 1, and the
        // minimum stops the last page at client 20,000.
        for (int i = (p - 1) * kPorPagina + 1; i <= std::min(p * kPorPagina, kClientes); ++i)
            lista.append(registro(i));
        // Each page repeats the totals, so a reader can tell from any one of them how many there
        // are.
        const QJsonObject data{
            {QStringLiteral("clientes"), lista},
            {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("page"), p},
                                                       {QStringLiteral("totalPages"), kPaginas},
                                                       {QStringLiteral("total"), kClientes}}}};
        pages.append(
            QJsonDocument(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}})
                .toJson(QJsonDocument::Compact));
    }
    return pages;
}

// Answers "GET clientes?page=N" from the prepared pages.
class PaginasHttp : public HttpClient {
public:
    // Keeps a reference, not a copy, so the list must outlive this object. In main it is declared
    // first.
    explicit PaginasHttp(const QList<QByteArray> &pages)
        : pages_(pages) {}
    // Looks at the page parameter and nothing else: path, method, headers and tokens have no
    // effect on the answer. A missing or unreadable page number becomes 0, which is out of range.
    HttpResponse send(const HttpRequest &request) override {
        const int page = QUrlQuery(QUrl(request.url)).queryItemValue(QStringLiteral("page")).toInt();
        HttpResponse response;
        response.status = 200;
        response.headers.set("Content-Type", "application/json");
        // Page 1 sits at index 0. Out of range, the answer is still status 200, with an empty
        // object and so no client list.
        response.body = page >= 1 && page <= pages_.size() ? pages_[page - 1] : QByteArray("{}");
        return response;
    }

private:
    const QList<QByteArray> &pages_;
};

// Sets the lower mark for the download: each page is parsed and each record inserted, with no
// look-up of existing rows and no merging. It expects an empty clientes table, because it inserts
// without checking.
double baseline(Database &db, const QList<QByteArray> &pages) {
    QElapsedTimer timer;
    timer.start();
    db.transaction([&] {
        for (const QByteArray &page : pages) {
            const QJsonArray lista = QJsonDocument::fromJson(page)
                                         .object()
                                         .value(QLatin1StringView("data"))
                                         .toObject()
                                         .value(QLatin1StringView("clientes"))
                                         .toArray();
            for (const QJsonValue &value : lista) {
                const QJsonObject r = value.toObject();
                // cnpj and cpf go through toVariant because one of them is absent in each record.
                // An absent key gives an invalid QVariant there, whereas toString would turn it
                // into an empty string. Documents are stored with their punctuation, as received.
                db.execute(QStringLiteral(
                               "INSERT INTO clientes (id_pessoa, id_remoto, cod_pessoa, cod_filial, "
                               "razao_social, nome_fantasia, cnpj, cpf, telefone, email, endereco, numero, "
                               "bairro, cidade, uf, cep, data_criacao, sincronizado) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                           {r.value(QLatin1StringView("idPessoaHadrel")).toInteger(),
                            r.value(QLatin1StringView("id")).toInteger(),
                            r.value(QLatin1StringView("codPessoa")).toInteger(),
                            r.value(QLatin1StringView("codFilial")).toInteger(),
                            r.value(QLatin1StringView("razaoSocial")).toString(),
                            r.value(QLatin1StringView("nomeFantasia")).toString(),
                            r.value(QLatin1StringView("cnpj")).toVariant(),
                            r.value(QLatin1StringView("cpf")).toVariant(),
                            r.value(QLatin1StringView("telefone")).toString(),
                            r.value(QLatin1StringView("email")).toString(),
                            r.value(QLatin1StringView("endereco")).toString(),
                            r.value(QLatin1StringView("numero")).toString(),
                            r.value(QLatin1StringView("bairro")).toString(),
                            r.value(QLatin1StringView("cidade")).toString(),
                            r.value(QLatin1StringView("uf")).toString(),
                            r.value(QLatin1StringView("cep")).toString(),
                            QStringLiteral("2024-03-05T10:00:00.000")});
            }
        }
    });
    // Read after the transaction call has returned, so the figure covers the parsing and the whole
    // transaction.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Gives each client one address, one e-mail and one phone, 60,000 rows in all. Their values differ
// from the address, e-mail and phone in the client's own record, so they are not copies of what
// the download brings. The 'd' merely fills data_criacao.
void seedContacts(Database &db) {
    db.transaction([&] {
        // The ids are read back rather than counted from 1, since the table was emptied after the
        // baseline and its new rows need not start at 1 again.
        const DbRows clientes = db.query(QStringLiteral("SELECT id FROM clientes"));
        for (const QVariantMap &row : clientes) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            db.execute(
                QStringLiteral("INSERT INTO enderecos_cliente (id_cliente, endereco, numero, bairro, cidade, "
                               "uf, cep, data_criacao, sincronizado) VALUES (?, 'Rua B', ?, 'Centro', "
                               "'Campinas', 'SP', '13010-000', 'd', 1)"),
                {id, QString::number(id)});
            db.execute(
                QStringLiteral("INSERT INTO emails_cliente (id_cliente, email, data_criacao, sincronizado) "
                               "VALUES (?, ?, 'd', 1)"),
                {id, QStringLiteral("contato%1@exemplo.com.br").arg(id)});
            // Seven padded digits after 1999 make 11 in all: id 42 gives 19990000042.
            db.execute(QStringLiteral("INSERT INTO telefones_cliente (id_cliente, telefone, data_criacao, "
                                      "sincronizado) VALUES (?, ?, 'd', 1)"),
                       {id, QStringLiteral("1999%1").arg(digitos(id, 7))});
        }
    });
}

// The highest resident size the process has reached so far, not its present size, so it takes in
// the prepared pages and the baseline too. Linux gives ru_maxrss in kilobytes; some other systems
// use bytes.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EMPTY_DIR\n", argv[0]);
        return 2;
    }
    // Must be set before DatabaseHelper is first used. Nothing here empties the folder, so client
    // rows from an earlier run would be present when the baseline starts and would be counted in
    // its row figure.
    qputenv("TARNELO_DATA_DIR", argv[1]);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.warning=false"));

    DatabaseHelper &helper = DatabaseHelper::instance();
    Database &db = *helper.database();
    // A fixed time, the day after the dataAtualizacao that all records carry, so the run does not
    // depend on today's date.
    ManualClock clock(QDateTime(QDate(2024, 3, 6), QTime(12, 0)));
    RecordingSleeper sleeper(&clock);
    InMemorySecureStore secureStore;
    InMemoryPreferenceStore preferences;
    // Prepared before any timer starts.
    const QList<QByteArray> pages = paginas();
    PaginasHttp http(pages);
    DrevantApiService api(http, clock, sleeper, secureStore);
    DrevantAuthService auth(api, http, clock, preferences, secureStore);
    // The two services need each other: auth takes api in its constructor, so api can be given
    // auth only afterwards.
    api.setAuthService(&auth);
    // No server has to listen at this address, because PaginasHttp answers in process and reads
    // only the page number from the URL.
    helper.insertConfigPostgres(ConfigPostgres{.host = QStringLiteral("127.0.0.1"),
                                               .port = 9,
                                               .cnpj = QStringLiteral("12345678000199"),
                                               .dataCriacao = clock.now()});
    auth.usarSessaoPivra(QStringLiteral("access-bench"), QStringLiteral("refresh-bench"));

    const double base = baseline(db, pages);
    const int baseRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt();
    // Run 1 has to start without clients. The baseline's rows carry the same remote ids and
    // documents, so left in place they would turn it into a merging run. The row count is taken
    // just before for the same reason.
    db.execute(QStringLiteral("DELETE FROM clientes"));

    QElapsedTimer timer;
    timer.start();
    const SyncClientesRecebidos run1 = SyncClientesApi::sincronizarClientes(helper, api, clock);
    const double t1 = double(timer.nsecsElapsed()) / 1e6;

    seedContacts(db);
    // Drops what run 1 recorded about its progress, so that run 2 takes the full list again
    // instead of carrying on from there.
    db.execute(QStringLiteral("DELETE FROM sync_control"));
    // Restarted only now, which leaves the seeding and the delete out of run 2's time.
    timer.restart();
    const SyncClientesRecebidos run2 = SyncClientesApi::sincronizarClientes(helper, api, clock);
    const double t2 = double(timer.nsecsElapsed()) / 1e6;

    const int clientes = db.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt();
    const int contatos = db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM enderecos_cliente) + "
                                                  "(SELECT COUNT(*) FROM emails_cliente) + "
                                                  "(SELECT COUNT(*) FROM telefones_cliente)"))
                             .toInt();
    // Ratios are to the baseline: 400 ms there and 1,000 ms in a run print as x2.50.
    std::printf("baseline (parse + one prepared insert): %8.1f ms  rows %d\n", base, baseRows);
    std::printf("run 1 (empty database):               %8.1f ms  x%.2f  count %d\n", t1, t1 / base,
                run1.count);
    std::printf("run 2 (contacts local, full again):   %8.1f ms  x%.2f  count %d\n", t2, t2 / base,
                run2.count);
    std::printf("clients %d, contacts %d, peak RSS %ld kB\n", clientes, contatos, peakRssKb());
    // Succeeds only if both runs report 20,000 clients and the table holds exactly that many after
    // the second, which shows that run 2 added no duplicates. The number of contacts is printed
    // but does not affect the exit code.
    return clientes == kClientes && run1.count == kClientes && run2.count == kClientes ? 0 : 1;
}
