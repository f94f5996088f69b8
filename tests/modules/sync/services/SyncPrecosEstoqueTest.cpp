/*
 * Runs the price-table and stock synchronisations against a fake ERP server and checks the rows,
 * counts, requests and watermarks they leave behind. Apart from the product lookup test, each test
 * seeds the database through the fixture, gives the fake server its answers, runs a sync, then
 * reads back the database and the request log. The database comes from the DatabaseHelper
 * singleton, while the server, client and clock belong to the fixture's rig. The clock starts at a
 * fixed instant, so a watermark can be compared exactly with the moment a run began. Some tests
 * add triggers that make the database fail on one chosen product.
 */
#include "modules/sync/services/SyncEstoqueApi.h"
#include "modules/sync/services/SyncProdutoLookup.h"
#include "modules/sync/services/SyncProdutosTabelasPrecoApi.h"

#include "database/DatabaseHelper.h"
#include "platform/StopFlag.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"

#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using Fault = FakeErpPagedList::Fault;

namespace {

// Fixed in UTC, so that the expected watermarks and the since text in the queries do not depend on
// the machine's time zone.
const QDateTime kAgora(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC);

class SyncPrecosEstoqueTest : public testing::Test {
protected:
    // Signing in comes before any test body, so the syncs find a client that already has its
    // session.
    SyncPrecosEstoqueTest() {
        rig.signIn();
        rig.clock.setNow(kAgora);
    }

    // The order of these members matters: sql is bound through db, so db has to be initialised
    // first, and both exist before the constructor body runs.
    DatabaseHelper &db = DatabaseHelper::instance();
    Database &sql = *db.database();
    ErpClientRig rig;

    // The code serves as the description too. The returned row id is what the stock and price
    // helpers take.
    qint64 produto(const QString &codigo) {
        return sql.insertRow("produtos",
                             {{"descricao", codigo}, {"codigo", codigo}, {"data_criacao", "2024-01-01"}});
    }
    qint64 tabela(const QString &codigo) {
        return sql.insertRow("tabelas_preco",
                             {{"nome", codigo}, {"codigo", codigo}, {"data_criacao", "2024-01-01"}});
    }
    // The sincronizado flag decides how the sync treats an equal price: a synchronised row is left
    // alone, an unsynchronised one is rewritten and counted.
    qint64 preco(qint64 idProduto, qint64 idTabela, double valor, bool sincronizado) {
        return sql.insertRow("produtos_tabelas_preco", {{"id_produto", idProduto},
                                                        {"id_tabela_preco", idTabela},
                                                        {"preco", valor},
                                                        {"sincronizado", sincronizado ? 1 : 0},
                                                        {"data_criacao", "2024-01-01"}});
    }
    // Sets the server's price list and runs the sync in one step, so each call states its own
    // answer. Only the count is returned; a test that needs the completeness flag must call the
    // sync itself.
    int precos(const QJsonArray &rows) {
        fakeerp::servePrecosTabela(rig.erp, rows);
        return SyncProdutosTabelasPrecoApi::sincronizarProdutosTabelasPreco(db, rig.api, rig.clock).count;
    }
    // Serves nothing by itself: the test has to set up the stock route before calling it.
    int estoque() { return SyncEstoqueApi::sincronizarEstoque(db, rig.api, rig.clock).count; }
    double precoDe(qint64 id) {
        return sql.scalar("SELECT preco FROM produtos_tabelas_preco WHERE id = ?", {id}).toDouble();
    }
    // "branch:balance" of a product's stock rows.
    QStringList estoqueDe(qint64 idProduto) {
        QStringList result;
        // Sorting by branch gives the list a fixed order, so it can be compared whole. A balance
        // of 2.5 at branch 1 reads "1:2.5", and a zero one at branch 2 reads "2:0".
        for (const DbRow &row : sql.query(
                 "SELECT * FROM produtos_estoque WHERE id_produto = ? ORDER BY cod_filial", {idProduto}))
            result.append(
                QStringLiteral("%1:%2").arg(row["cod_filial"].toInt()).arg(row["saldo_atual"].toDouble()));
        return result;
    }
    // Returns the raw query text in the order the requests were made, so comparing the list checks
    // the paging order, the parameter order and the percent-encoding together, as well as that no
    // extra request was sent.
    QStringList queries(const QString &path) {
        QStringList result;
        for (const LoggedRequest &r : rig.erp.appRequests(path))
            result.append(r.rawQuery);
        return result;
    }
};

// Short codes are kept as one integer and the others as text: every code finds its own product
// either way, and none finds another's.
TEST_F(SyncPrecosEstoqueTest, ProductCodesFindTheirProductWhateverTheirLengthOrLetters) {
    // The codes are chosen to collide if the key loses anything. Seven, eight and nine letters
    // straddle a length limit, BCDEFGHI is the tail of ABCDEFGHI, "1" and "01" would merge if read
    // as numbers, and "\001A" would merge with "A" if its control character were dropped. Two hold
    // letters beyond ASCII, one of them beyond Latin-1.
    const QStringList codigos{"P1",    "ABCDEFGH", "ABCDEFG", "ABCDEFGHI", "BCDEFGH", "BCDEFGHI",
                              "Ção9ÿ", "产品1",    "1",       "01",        "\001A"};
    QHash<QString, qint64> ids;
    for (const QString &codigo : codigos)
        ids.insert(codigo, produto(codigo));
    // Stored with spaces around it, yet found below as "T9": the lookup trims the codes it loads.
    const qint64 aparado = sql.insertRow(
        "produtos", {{"descricao", "T9"}, {"codigo", "  T9  "}, {"data_criacao", "2024-01-01"}});

    // Loaded after the inserts because it takes its codes from the table. No code repeats here, so
    // the lastWins choice does not affect the result.
    const SyncProdutoLookup lookup = SyncProdutoLookup::load(sql, SyncProdutoLookup::Repeated::lastWins);
    for (const QString &codigo : codigos)
        EXPECT_EQ(lookup.resolve(codigo, std::nullopt), ids.value(codigo)) << codigo.toStdString();
    EXPECT_EQ(lookup.resolve(QString("T9"), std::nullopt), aparado);
    // A code that comes from a JSON row is trimmed as well, but keeps its leading zero: " 01 "
    // finds "01" and not "1".
    EXPECT_EQ(lookup.resolve(QJsonObject{{"cod_produto", " 01 "}}), ids.value("01"));
    // Near misses of stored codes: one letter longer, a tail of one, and "A" without the control
    // character. The empty code finds nothing either.
    for (const char *desconhecido : {"P2", "ABCDEFGHIJ", "CDEFGHI", "A", ""})
        EXPECT_EQ(lookup.resolve(QString(desconhecido), std::nullopt), std::nullopt) << desconhecido;
}

// A price needs both a table and a product to attach to, so the run gives up before any request
// while either is missing. The second call has a product but no table and still sends nothing.
TEST_F(SyncPrecosEstoqueTest, PricesNeedTablesAndProducts) {
    EXPECT_EQ(precos({fakeerp::precoTabela(1, 1, 1)}), 0);
    produto(fakeerp::codigoProduto(1));
    EXPECT_EQ(precos({fakeerp::precoTabela(1, 1, 1)}), 0);
    EXPECT_TRUE(rig.erp.appRequests("tabelas-preco/produtos").isEmpty());
    tabela("T1");
    EXPECT_EQ(precos({fakeerp::precoTabela(1, 1, 1)}), 1);
    // The log covers all three runs, so a single entry shows that only the last one asked. One row
    // is fewer than the limit of 1000, and no second page is requested.
    EXPECT_EQ(queries("tabelas-preco/produtos"), QStringList{"page=1&limit=1000"});
}

TEST_F(SyncPrecosEstoqueTest, APriceWithinOneCentOfASynchronisedOneIsNotRewritten) {
    const qint64 t = tabela("T1");
    // Only B, C and E count, so expected ends at 3. B moves by two cents, C is equal but not yet
    // synchronised, and E arrives as text with a decimal comma. A and D both differ by one cent,
    // but in binary 10.01 - 10.00 falls just under 0.01 and 1.01 - 1.00 just over it, so a bare
    // comparison with 0.01 would part them. Zero, text that is no number and a negative price
    // leave the stored one.
    const struct {
        const char *codigo;
        double stored;
        bool sincronizado;
        QJsonValue server;
        // Whether the row adds to the returned count. This follows the write and not the value: C
        // is counted though its price stays 10.00.
        bool counted;
        double after;
    } cases[] = {
        {"A", 10.00, true, 10.01, false, 10.00}, {"B", 10.00, true, 10.02, true, 10.02},
        {"C", 10.00, false, 10.00, true, 10.00}, {"D", 1.00, true, 1.01, false, 1.00},
        {"E", 5.00, true, "12,50", true, 12.5},  {"F", 5.00, true, 0, false, 5.00},
        {"G", 5.00, true, "caro", false, 5.00},  {"H", 5.00, true, -1, false, 5.00},
    };
    QJsonArray rows;
    QList<qint64> ids;
    int expected = 0;
    for (const auto &c : cases) {
        ids.append(preco(produto(c.codigo), t, c.stored, c.sincronizado));
        rows.append(QJsonObject{{"codTabela", "T1"}, {"codProduto", c.codigo}, {"preco", c.server}});
        expected += c.counted;
    }
    // Product A does exist, so if the table code were ignored, its price would become 3 or an
    // extra row would appear. The checks below exclude both.
    rows.append(QJsonObject{{"codTabela", "T9"}, {"codProduto", "A"}, {"preco", 3}}); // unknown table
    EXPECT_EQ(precos(rows), expected);
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].codigo);
        EXPECT_DOUBLE_EQ(precoDe(ids[i]), cases[i].after);
    }
    // Prices are rewritten in place: there are still as many rows as were seeded.
    EXPECT_EQ(sql.scalar("SELECT COUNT(*) FROM produtos_tabelas_preco").toInt(), ids.size());
}

// New rows go in many to a statement at the page's end: a row listed again in the same page still
// finds the first one (rewritten beyond a cent, left within it), and a row the database refuses
// fails alone, uncounted.
TEST_F(SyncPrecosEstoqueTest, APriceListedTwiceInAPageOrRefusedCountsAsItWrites) {
    tabela("T1");
    const qint64 a = produto("A"), b = produto("B"), c = produto("C"), d = produto("D");
    // RAISE(ABORT) undoes the whole statement that fired it. An insert holding C together with
    // other rows therefore loses them all, and A, B and D reach the table only because they are
    // written again without it.
    sql.executeScript(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON produtos_tabelas_preco "
                                     "WHEN NEW.id_produto = %1 BEGIN SELECT RAISE(ABORT, 'recusado'); END")
                          .arg(c));
    const auto row = [](const char *codigo, const QJsonValue &valor) {
        return QJsonObject{{"codTabela", "T1"}, {"codProduto", codigo}, {"preco", valor}};
    };
    // The count follows the writes: A, B and D inserted make 3, and A rewritten from 10 to 20
    // makes 4. B's 10.005 lies within a cent of 10 and C is refused, so neither adds. The count is
    // thus 4 while the table holds 3 rows.
    EXPECT_EQ(precos({row("A", 10), row("B", 10), row("C", 10), row("A", 20), row("B", 10.005), row("D", 4)}),
              4);
    const auto precoDoProduto = [&](qint64 id) {
        return sql.scalar("SELECT preco FROM produtos_tabelas_preco WHERE id_produto = ?", {id});
    };
    EXPECT_DOUBLE_EQ(precoDoProduto(a).toDouble(), 20);
    EXPECT_DOUBLE_EQ(precoDoProduto(b).toDouble(), 10);
    EXPECT_TRUE(precoDoProduto(c).isNull());
    EXPECT_DOUBLE_EQ(precoDoProduto(d).toDouble(), 4);
    EXPECT_EQ(sql.scalar("SELECT COUNT(*) FROM produtos_tabelas_preco").toInt(), 3);
}

TEST_F(SyncPrecosEstoqueTest, StockFollowsTheCursorWhileTheServerConfirmsIt) {
    const qint64 a = produto("A"), b = produto("B");
    const auto page = [](const QJsonArray &rows, const QJsonObject &pagination) {
        return FakeErpServer::okReply(QJsonObject{{"estoque", rows}, {"pagination", pagination}});
    };
    // The two answers are given in order. The first carries the next cursor as text and the second
    // as a number. With hasMore false the run ends, so 1600 is never requested.
    rig.erp.appRoute("GET", "produtos/estoque")
        .thenEach({page({QJsonObject{{"codProduto", "A"}, {"codFilial", 1}, {"saldoAtual", "2,5"}},
                         QJsonObject{{"codProduto", "A"}, {"cod_filial", "2"}}, // no balance: 0
                         QJsonObject{{"codProduto", "B"}, {"saldoAtual", 9}},   // no branch: skipped
                         // A row listed twice in a batch: the later balance stays, both count.
                         QJsonObject{{"codProduto", "B"}, {"codFilial", 3}, {"saldoAtual", 1}},
                         QJsonObject{{"codProduto", "B"}, {"codFilial", 3}, {"saldoAtual", 4}}},
                        {{"cursorMode", true}, {"hasMore", true}, {"nextAfterId", "1500"}}),
                   page({QJsonObject{{"codProduto", "A"}, {"codFilial", 1}, {"saldoAtual", 2.5}},
                         QJsonObject{{"codProduto", "DESCONHECIDO"}, {"codFilial", 1}}},
                        {{"cursorMode", true}, {"hasMore", false}, {"nextAfterId", 1600}})});
    // Each batch commits without waiting for the disk; the watermark after them does.
    QList<int> niveis;
    // The hook runs as a page is written and reads the level in force then. In SQLite, 1 is NORMAL
    // and 2 is FULL.
    SyncEstoqueApi::setGanchoAoGravarPaginaParaTeste(
        [&] { niveis.append(sql.scalar("PRAGMA synchronous").toInt()); });
    // The first batch gives 4: A at branches 1 and 2, and B at branch 3 twice. The second gives 1,
    // A at branch 1 again, as the unknown product is skipped.
    EXPECT_EQ(estoque(), 5); // the same balance again is rewritten and counted
    // The hook is static and captures the local list by reference, so it must be cleared before
    // this test ends.
    SyncEstoqueApi::setGanchoAoGravarPaginaParaTeste({});
    EXPECT_EQ(niveis, (QList<int>{1, 1}));
    EXPECT_EQ(sql.scalar("PRAGMA synchronous").toInt(), 2);
    EXPECT_EQ(queries("produtos/estoque"),
              (QStringList{"limit=1000&after_id=0", "limit=1000&after_id=1500"}));
    EXPECT_EQ(estoqueDe(a), (QStringList{"1:2.5", "2:0"}));
    EXPECT_EQ(estoqueDe(b), QStringList{"3:4"});
    EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::estoqueApiSince), kAgora);
}

// The cursor request is always tried first; when the answer does not confirm cursor mode, the
// download starts over at page 1. The count of 2 shows that the rows were counted once, not once
// per request.
TEST_F(SyncPrecosEstoqueTest, WithoutCursorModeTheFirstAnswerIsDroppedForNumberedPages) {
    const qint64 a = produto(fakeerp::codigoProduto(1));
    fakeerp::serveEstoque(rig.erp, {fakeerp::estoque(1, 1), fakeerp::estoque(2, 1)},
                          fakeerp::EstoqueModo::pagina);
    EXPECT_EQ(estoque(), 2);
    EXPECT_EQ(queries("produtos/estoque"), (QStringList{"limit=1000&after_id=0", "page=1&limit=1000"}));
    EXPECT_EQ(estoqueDe(a), (QStringList{"1:1.5", "2:2.5"}));
}

TEST_F(SyncPrecosEstoqueTest, StockDeltaAsksFromTwoSecondsBeforeAndRecordsWhenItBegan) {
    produto(fakeerp::codigoProduto(1));
    // The stored mark is 10:00:00 and the request below asks from 09:59:58, an overlap of two
    // seconds.
    db.registrarSincronizacaoEm(SyncControlKeys::estoqueApiSince,
                                QDateTime(QDate(2024, 6, 9), QTime(10, 0), Qt::UTC));
    db.registrarSincronizacaoEm(SyncControlKeys::estoqueLastFullSync, kAgora.addDays(-1));
    // A 429 first: the client's back-off moves the clock on before the rows come.
    fakeerp::serveEstoque(rig.erp, {fakeerp::estoque(1, 1)}).failPage(1, Fault::httpStatus(429));
    EXPECT_EQ(estoque(), 1);
    EXPECT_EQ(rig.erp.appRequests("produtos/estoque").last().rawQuery,
              "limit=1000&after_id=0&since=2024-06-09T09%3A59%3A58.000Z");
    // Proves that time did pass during the run; otherwise the next check could not tell its start
    // from its end. Recording the end would lose changes the server made while the download was
    // under way.
    EXPECT_GT(rig.clock.now(), kAgora);
    EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::estoqueApiSince), kAgora);
    EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::estoqueLastFullSync), kAgora.addDays(-1));
}

TEST_F(SyncPrecosEstoqueTest, ACursorThatDoesNotAdvanceStopsEarly) {
    produto("A");
    // The same answer comes to every request, with hasMore true and the cursor still at 0, so a
    // run that trusted hasMore alone would never finish. The row received is kept and counted, but
    // the watermark stays unset.
    rig.erp.appRoute("GET", "produtos/estoque").handle([](const LoggedRequest &) {
        return FakeErpServer::okReply(QJsonObject{
            {"estoque", QJsonArray{QJsonObject{{"codProduto", "A"}, {"codFilial", 1}}}},
            {"pagination", QJsonObject{{"cursorMode", true}, {"hasMore", true}, {"nextAfterId", 0}}}});
    });
    EXPECT_EQ(estoque(), 1);
    EXPECT_EQ(rig.erp.appRequests("produtos/estoque").size(), 1);
    EXPECT_FALSE(db.getUltimaSincronizacao(SyncControlKeys::estoqueApiSince));
}

// A stock row the database fails to write, for a reason that may be gone by the next run (here
// an error a trigger raises for that row alone, not a refusal by a key or constraint), leaves
// the download short: it moves neither watermark, so the next run asks for the same rows again
// and writes the one that failed, in either paging mode, new row or rewrite.
TEST_F(SyncPrecosEstoqueTest, AStockRowThatFailsToBeWrittenComesAgainWithTheNextRun) {
    const QDateTime since(QDate(2024, 6, 9), QTime(10, 0), Qt::UTC);
    const struct {
        const char *name;
        fakeerp::EstoqueModo modo;
        bool guardada; // B's row is stored before: the failure is a rewrite's
        bool delta;
    } cases[] = {
        {"cursor, linha nova, delta", fakeerp::EstoqueModo::cursor, false, true},
        {"paginas, linha guardada, delta", fakeerp::EstoqueModo::pagina, true, true},
        {"cursor, linha nova, completo", fakeerp::EstoqueModo::cursor, false, false},
    };
    // The products are shared by all the cases, while stock and sync_control are emptied at the
    // start of each one. With no marks left, a case that sets none makes a full run.
    const qint64 a = produto("A"), b = produto("B");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sql.execute("DELETE FROM produtos_estoque");
        sql.execute("DELETE FROM sync_control");
        if (c.guardada)
            sql.insertRow(
                "produtos_estoque",
                {{"id_produto", b}, {"cod_filial", 1}, {"saldo_atual", 1}, {"data_criacao", "2024-01-01"}});
        if (c.delta) {
            db.registrarSincronizacaoEm(SyncControlKeys::estoqueApiSince, since);
            db.registrarSincronizacaoEm(SyncControlKeys::estoqueLastFullSync, kAgora.addDays(-1));
        }
        const auto linha = [](int id, const char *codigo, int filial) {
            return QJsonObject{{"id", id}, {"codProduto", codigo}, {"codFilial", filial}, {"saldoAtual", 7}};
        };
        fakeerp::serveEstoque(rig.erp, {linha(1, "A", 1), linha(2, "B", 1), linha(3, "A", 2)}, c.modo);
        // The smallest 64-bit integer has no positive counterpart, so abs() raises an overflow
        // error. SQLite reports that as a general error, whereas RAISE(ABORT) would be reported as
        // a constraint failure, which is the kind this test must avoid.
        sql.executeScript(
            QStringLiteral("CREATE TRIGGER falha BEFORE %1 ON produtos_estoque "
                           "WHEN NEW.id_produto = %2 BEGIN SELECT abs(-9223372036854775807 - 1); END")
                .arg(c.guardada ? "UPDATE" : "INSERT")
                .arg(b));

        SyncCount r = SyncEstoqueApi::sincronizarEstoque(db, rig.api, rig.clock);
        EXPECT_FALSE(r.complete);
        // B's row sits between the two of A, so a count of 2 shows that the failure stops neither
        // the rows before it nor those after it.
        EXPECT_EQ(r.count, 2);
        EXPECT_EQ(estoqueDe(a), (QStringList{"1:7", "2:7"}));
        EXPECT_EQ(estoqueDe(b), c.guardada ? QStringList{"1:1"} : QStringList{});
        const auto sinceGuardado = db.getUltimaSincronizacao(SyncControlKeys::estoqueApiSince);
        const auto completoGuardado = db.getUltimaSincronizacao(SyncControlKeys::estoqueLastFullSync);
        EXPECT_EQ(sinceGuardado, c.delta ? std::optional(since) : std::nullopt);
        EXPECT_EQ(completoGuardado, c.delta ? std::optional(kAgora.addDays(-1)) : std::nullopt);
        // Empty for a full run, which sends no since. The log grows across the cases, hence the
        // last request.
        const std::optional<QString> pedido =
            rig.erp.appRequests("produtos/estoque").last().queryValue("since");

        // Removes the cause of the failure before the second run, and frees the trigger's name for
        // the next case.
        sql.executeScript("DROP TRIGGER falha");
        r = SyncEstoqueApi::sincronizarEstoque(db, rig.api, rig.clock);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(rig.erp.appRequests("produtos/estoque").last().queryValue("since"), pedido)
            << "the same rows asked for again";
        EXPECT_EQ(estoqueDe(b), QStringList{"1:7"});
        EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::estoqueApiSince), kAgora);
    }
}

// A run asked to stop once the cursor's second batch, asked for while the first is written, came
// whole: the first batch stays, nothing of the second is written, and neither watermark moves,
// so the next run asks for the stock again.
TEST_F(SyncPrecosEstoqueTest, AStopWritesNoStockBatchAfterIt) {
    for (int i = 1; i <= 3; ++i)
        produto(fakeerp::codigoProduto(i));
    // With 1000 rows to a batch, the 1500 rows make one full batch and one of 500.
    fakeerp::serveEstoque(rig.erp,
                          FakeErpServer::generate(1500, [](int i) { return fakeerp::estoque(i, 3); }));
    const auto parada = std::make_shared<StopFlag>();
    // The scope has to be a named variable: a temporary would end on this line, before the run
    // starts.
    const StopFlag::Scope escopo(parada);
    // Raises the flag at the answer to the second request, so the stop is seen only after that
    // batch has arrived.
    rig.onAnswer([&parada](const HttpRequest &r, const HttpResponse &) {
        if (QUrlQuery(QUrl(r.url)).queryItemValue(QStringLiteral("after_id")) == QLatin1String("1000"))
            parada->raise();
    });
    EXPECT_THROW(estoque(), StopFlag::Stopped);
    // The callback holds a reference to the local flag, and the rig outlives this test body.
    rig.onAnswer({});
    EXPECT_EQ(queries("produtos/estoque"),
              (QStringList{"limit=1000&after_id=0", "limit=1000&after_id=1000"}));
    EXPECT_EQ(sql.scalar("SELECT COUNT(*) FROM produtos_estoque").toInt(), 1000) << "the first batch alone";
    EXPECT_FALSE(db.getUltimaSincronizacao(SyncControlKeys::estoqueApiSince));
    EXPECT_FALSE(db.getUltimaSincronizacao(SyncControlKeys::estoqueLastFullSync));
}

} // namespace
