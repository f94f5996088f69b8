/*
 * Runs the packaging and photo downloads against a fake ERP and checks what they leave in the
 * local database. A test first inserts products, since server rows are matched to those, then
 * serves a list of rows, runs the download and compares the returned count, the table rows and the
 * stored sync times. The time rows decide what the next download asks for or compares, so
 * consecutive runs inside one test depend on each other. Refused rows, momentary write failures
 * and failing pages are provoked with a unique barcode, temporary triggers and page faults.
 */
#include "modules/sync/services/SyncProdutosEmbalagensApi.h"
#include "modules/sync/services/SyncProdutosFotosApi.h"

#include "database/DatabaseHelper.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using Fault = FakeErpPagedList::Fault;

namespace {

// Both the rig's clock and the full-run time registered by the packaging test use this moment, so
// no time passes between that full run and the runs after it.
const QDateTime kAgora(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC);

class SyncEmbalagensFotosTest : public testing::Test {
protected:
    SyncEmbalagensFotosTest() {
        rig.signIn();
        rig.clock.setNow(kAgora);
    }

    DatabaseHelper &db = DatabaseHelper::instance();
    // Bound from db, so it must stay declared after it: members are initialised in declaration
    // order.
    Database &sql = *db.database();
    ErpClientRig rig;

    // The code doubles as the description. Without idHadrel the product can be found only by its
    // code; with it, a server row may name the product by idProdutoHadrel alone.
    qint64 produto(const QString &codigo, std::optional<qint64> idHadrel = std::nullopt) {
        return sql.insertRow("produtos", {{"descricao", codigo},
                                          {"codigo", codigo},
                                          {"id_produto_hadrel", nullable(idHadrel)},
                                          {"data_criacao", "2024-01-01T08:00:00.000"}});
    }
    // The default barcode is an invalid QVariant, stored as NULL, which the tests keep apart from
    // an empty string.
    qint64 embalagem(qint64 idProduto, double unidades, const QVariant &codBarra = {}) {
        return sql.insertRow("produto_embalagens",
                             {{"id_produto", idProduto}, {"embalagem", unidades}, {"cod_barra", codBarra}});
    }
    qint64 foto(qint64 idProduto, const QByteArray &bytes, bool padrao, int codFoto) {
        return sql.insertRow("produtos_fotos", {{"id_produto", idProduto},
                                                {"foto", bytes},
                                                {"padrao", padrao ? 1 : 0},
                                                {"cod_foto", codFoto},
                                                {"data_criacao", "2024-01-01T08:00:00.000"}});
    }
    // Serves the rows and runs one download, returning only the count; a test that also needs the
    // complete flag calls the API itself.
    int embalagens(const QJsonArray &rows) {
        fakeerp::serveEmbalagens(rig.erp, rows);
        return SyncProdutosEmbalagensApi::sincronizarProdutosEmbalagens(db, rig.api, rig.clock).count;
    }
    int fotos(const QJsonArray &rows) {
        fakeerp::serveFotos(rig.erp, rows);
        return SyncProdutosFotosApi::sincronizarProdutosFotos(db, rig.api, rig.clock).count;
    }
    // "units:barcode:inactive" of a product's packagings, by units.
    QStringList embalagensDe(qint64 idProduto) {
        QStringList result;
        // A NULL barcode prints as "null" and an empty one as nothing, so 6 units give "6:null:0"
        // or "6::0". The ORDER BY makes the list independent of insertion order.
        for (const DbRow &row : sql.query(
                 "SELECT * FROM produto_embalagens WHERE id_produto = ? ORDER BY embalagem", {idProduto}))
            result.append(QStringLiteral("%1:%2:%3")
                              .arg(row["embalagem"].toDouble())
                              .arg(row["cod_barra"].isNull() ? "null" : row["cod_barra"].toString())
                              .arg(row["inativo"].toInt()));
        return result;
    }
    QString base64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }
};

TEST_F(SyncEmbalagensFotosTest, WithoutLocalProductsNoPackagingIsAskedFor) {
    EXPECT_EQ(embalagens({fakeerp::embalagem(1)}), 0);
    // A count of 0 alone would not show this, because a row matching no product also counts 0; the
    // request log proves the server was not contacted.
    EXPECT_TRUE(rig.erp.appRequests("produtos/embalagens").isEmpty());
}

TEST_F(SyncEmbalagensFotosTest, AFullRunReplacesThePackagingsOfTheListedProducts) {
    const qint64 p = produto("P"), q = produto("Q", 20), r = produto("R");
    embalagem(p, 12);
    embalagem(p, 24);
    embalagem(q, 6);
    embalagem(r, 3);
    // The three written rows are two for P and one for Q; the unknown code and the bare number are
    // passed over. " P " is trimmed and "2,5" read as 2.5. Only "S" marks a packaging inactive
    // here: the numeric 1 ends as 0.
    EXPECT_EQ(embalagens({
                  QJsonObject{{"codProduto", "P"}, {"embalagem", 6}, {"inativo", "S"}},
                  QJsonObject{{"cod_produto", " P "}, {"embalagem", "2,5"}, {"inativo", 1}},
                  QJsonObject{{"idProdutoHadrel", 20}, {"embalagem", 6}, {"codBarra", ""}},
                  QJsonObject{{"codProduto", "DESCONHECIDO"}, {"embalagem", 6}},
                  QJsonValue(7),
              }),
              3);
    EXPECT_EQ(embalagensDe(p), (QStringList{"2.5:null:0", "6:null:1"}));
    EXPECT_EQ(embalagensDe(q), (QStringList{"6::0"}));
    // R is absent from the answer, so even a full run leaves its packaging alone.
    EXPECT_EQ(embalagensDe(r), (QStringList{"3:null:0"}));
    EXPECT_EQ(rig.erp.appRequests("produtos/embalagens").first().rawQuery, "page=1&limit=1000");

    // A delta run compares by (product, barcode, units): NULL and "" are the same key but a change.
    db.registrarSincronizacaoEm(SyncControlKeys::produtoEmbalagensLastFullSync, kAgora);
    // The id is kept to show later that the changed row was updated in place, not deleted and
    // inserted again.
    const qint64 id = sql.scalar("SELECT id FROM produto_embalagens WHERE id_produto = ?", {q}).toLongLong();
    sql.execute("UPDATE produto_embalagens SET cod_barra = NULL WHERE id = ?", {id});
    // The stored NULL differs from the served "", so one row is written; the same answer again
    // finds them equal and writes none.
    EXPECT_EQ(embalagens({QJsonObject{{"idProdutoHadrel", 20}, {"embalagem", 6}, {"codBarra", ""}}}), 1);
    EXPECT_EQ(embalagens({QJsonObject{{"idProdutoHadrel", 20}, {"embalagem", 6}, {"codBarra", ""}}}), 0);
    EXPECT_EQ(sql.scalar("SELECT id FROM produto_embalagens WHERE id_produto = ?", {q}).toLongLong(), id);
}

TEST_F(SyncEmbalagensFotosTest, ARowTheDatabaseRefusesIsSkippedAndTheRestIsWritten) {
    const qint64 p = produto("P"), q = produto("Q");
    embalagem(p, 12, "111");
    embalagem(q, 6, "999");
    // Q's second packaging has P's barcode: the unique barcode refuses that row alone.
    fakeerp::serveEmbalagens(rig.erp,
                             {QJsonObject{{"codProduto", "Q"}, {"embalagem", 6}, {"codBarra", "222"}},
                              QJsonObject{{"codProduto", "Q"}, {"embalagem", 12}, {"codBarra", "111"}}});
    const SyncCount answer = SyncProdutosEmbalagensApi::sincronizarProdutosEmbalagens(db, rig.api, rig.clock);
    EXPECT_EQ(answer.count, 1);
    // A refused row does not make the step incomplete, so the since time is still stored below.
    EXPECT_TRUE(answer.complete);
    EXPECT_EQ(embalagensDe(p), (QStringList{"12:111:0"}));
    // Q's old barcode 999 is gone although one of its new rows was refused: the replacement stands
    // with the rows that could be written.
    EXPECT_EQ(embalagensDe(q), (QStringList{"6:222:0"}));
    EXPECT_TRUE(db.getUltimaSincronizacao(SyncControlKeys::produtoEmbalagensApiSince));
}

// New packagings go in many to a statement at the page's end: one listed again, changed, in the
// same page is still found and rewritten.
TEST_F(SyncEmbalagensFotosTest, APackagingListedTwiceInAPageEndsWithTheLaterValues) {
    const qint64 p = produto("P");
    // The count is of writes, not of rows left: two inserts and one rewrite give 3, while the
    // table ends with two packagings.
    EXPECT_EQ(embalagens({QJsonObject{{"codProduto", "P"}, {"embalagem", 6}},
                          QJsonObject{{"codProduto", "P"}, {"embalagem", 12}},
                          QJsonObject{{"codProduto", "P"}, {"embalagem", 6}, {"inativo", "S"}}}),
              3);
    EXPECT_EQ(embalagensDe(p), (QStringList{"6:null:1", "12:null:0"}));
}

TEST_F(SyncEmbalagensFotosTest, PackagingsReadOnlyTotalPages) {
    // A product must exist, or the download would end before its first request and the check on
    // the number of requests would fail.
    produto(fakeerp::codigoProduto(1));
    rig.erp.appRoute("GET", "produtos/embalagens").handle([](const LoggedRequest &) {
        return FakeErpServer::okReply(
            QJsonObject{{"embalagens", QJsonArray{fakeerp::embalagem(1)}},
                        {"pagination", QJsonObject{{"page", 1}, {"total_pages", 3}}}});
    });
    EXPECT_EQ(SyncProdutosEmbalagensApi::sincronizarProdutosEmbalagens(db, rig.api, rig.clock).count, 1);
    // The answer announces three pages under total_pages, and the handler would answer any page,
    // yet only one request is made: that spelling is not followed.
    EXPECT_EQ(rig.erp.appRequests("produtos/embalagens").size(), 1);
}

TEST_F(SyncEmbalagensFotosTest, APhotoRewritesTheProductsFirstPhoto) {
    const qint64 a = produto("A");
    const qint64 b = produto("B");
    // The default photo has the higher cod_foto, so the test can tell that the default is the one
    // rewritten, not the lowest number.
    const qint64 padrao = foto(a, "velha", true, 2);
    const qint64 outra = foto(a, "outra", false, 1);
    const QByteArray nova = fakeerp::tinyPng(1);
    // The count of 2 is one photo for A and one for B. The undecodable image and the unknown
    // product write nothing, and B's repeated image adds no second row.
    EXPECT_EQ(
        fotos({
            QJsonObject{{"codProduto", "A"}, {"foto", "@@nao base64@@"}},
            QJsonObject{{"codProduto", "A"}, {"foto", base64(nova)}, {"padrao", false}},
            QJsonObject{{"cod_produto", "B"}, {"foto", base64(nova)}, {"padrao", 1}},
            QJsonObject{{"cod_produto", "B"}, {"foto", base64(nova)}, {"updatedAt", "2024-06-01T09:00:00Z"}},
            QJsonObject{{"codProduto", "SEM"}, {"foto", base64(nova)}},
        }),
        2);
    // With padrao cleared, the rewritten photo (cod_foto 2) now comes after the other one
    // (cod_foto 1), hence last() here and first() below.
    const ProdutoFoto reescrita = db.getProdutoFotosByProduto(a).last(); // no longer the default
    EXPECT_EQ(reescrita.id, padrao);
    EXPECT_EQ(reescrita.foto, nova);
    EXPECT_FALSE(reescrita.padrao.value_or(true));
    EXPECT_EQ(db.getProdutoFotosByProduto(a).first().id, outra);
    EXPECT_EQ(db.getProdutoFotosByProduto(b).size(), 1);
    // The time comes from the only entry with an updatedAt, not from the clock, which stands at 10
    // June.
    EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::produtosFotosApi),
              QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));

    // The same image again: nothing written; the stored time is sent as it is.
    EXPECT_EQ(fotos({QJsonObject{{"codProduto", "B"}, {"foto", base64(nova)}}}), 0);
    EXPECT_EQ(rig.erp.appRequests("produtos/fotos").last().rawQuery,
              "page=1&limit=100&since=2024-06-01T09%3A00%3A00.000Z");
}

// A photo the database refuses is skipped for good; one it fails to write for a reason of the
// moment leaves the step short, and without a change time of its own it holds the time row where
// it was, however new the photos written beside it.
TEST_F(SyncEmbalagensFotosTest, APhotoThatCannotBeWrittenLeavesTheRestOfItsPage) {
    const qint64 a = produto("A"), b = produto("B"), c = produto("C");
    const QDateTime antes(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    // RAISE(ABORT) is a refusal by constraint. The second body makes SQLite fail with an integer
    // overflow, as abs() has no result for the smallest 64-bit integer; it is written as a
    // subtraction because its positive part does not fit an integer literal.
    const struct {
        const char *name;
        const char *falha;
        bool completo;
        QDateTime depois; // the time row after the download
    } cases[] = {
        {"recusada", "SELECT RAISE(ABORT, 'recusada')", true,
         QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC)},
        {"falha do momento", "SELECT abs(-9223372036854775807 - 1)", false, antes},
    };
    const QByteArray png = fakeerp::tinyPng(3);
    for (const auto &caso : cases) {
        SCOPED_TRACE(caso.name);
        // Without this the second case would find the same images already stored and count 0
        // instead of 2.
        sql.execute("DELETE FROM produtos_fotos");
        // Puts the time back before A's change time, so a time that was held can be told from one
        // that advanced.
        db.registrarSincronizacaoEm(SyncControlKeys::produtosFotosApi, antes);
        // The product id goes into the text because a trigger body cannot hold bound parameters.
        // Only B's insert fails, between A's and C's in the list.
        sql.execute(QStringLiteral("CREATE TEMP TRIGGER falha BEFORE INSERT ON produtos_fotos "
                                   "WHEN NEW.id_produto = %1 BEGIN %2; END")
                        .arg(b)
                        .arg(QLatin1StringView(caso.falha)));
        fakeerp::serveFotos(
            rig.erp,
            {QJsonObject{{"codProduto", "A"}, {"foto", base64(png)}, {"updatedAt", "2024-06-01T09:00:00Z"}},
             QJsonObject{{"codProduto", "B"}, {"foto", base64(png)}},
             QJsonObject{{"codProduto", "C"}, {"foto", base64(png)}}});
        const SyncCount r = SyncProdutosFotosApi::sincronizarProdutosFotos(db, rig.api, rig.clock);
        // Dropped before the checks so that the next case can create a trigger of the same name.
        sql.execute("DROP TRIGGER temp.falha");
        EXPECT_EQ(r.count, 2);
        EXPECT_EQ(r.complete, caso.completo);
        EXPECT_EQ(db.getProdutoFotosByProduto(a).size(), 1);
        EXPECT_TRUE(db.getProdutoFotosByProduto(b).isEmpty());
        EXPECT_EQ(db.getProdutoFotosByProduto(c).size(), 1);
        EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::produtosFotosApi), caso.depois);
    }
}

TEST_F(SyncEmbalagensFotosTest, PhotoFailuresAreLoggedAndTheTimeStaysAfterAnEarlyStop) {
    produto(fakeerp::codigoProduto(1));
    // Photos come 100 to a page, so the 150 served take two pages: product 1 belongs to the first
    // and product 101 to the second, the one that fails.
    produto(fakeerp::codigoProduto(101));
    for (const Fault &fault : {Fault::httpStatus(429), Fault::httpStatus(500), Fault::notJson()}) {
        fakeerp::serveFotos(rig.erp, FakeErpServer::generate(150, fakeerp::foto)).failPage(2, fault, 3);
        // Even a 429 is not thrown to the caller here, unlike in the complete-data batch, which
        // raises RateLimitException.
        EXPECT_NO_THROW(SyncProdutosFotosApi::sincronizarProdutosFotos(db, rig.api, rig.clock));
        // The time row stays absent after every fault, so each pass starts again without a since
        // time.
        EXPECT_FALSE(db.getUltimaSincronizacao(SyncControlKeys::produtosFotosApi));
    }
    // The literals 1 and 2 are local ids, which relies on the two products above being the first
    // in the table. Only the first page's photo is stored, and repeating the download does not
    // duplicate it.
    EXPECT_EQ(db.getProdutoFotosByProduto(1).size() + db.getProdutoFotosByProduto(2).size(), 1);
}

} // namespace
