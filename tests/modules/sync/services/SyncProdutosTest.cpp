/*
 * Runs the product synchronisation against a fake ERP server and checks how server rows are
 * matched to local products, what is written or removed, and how the watermarks move. Two marks in
 * sync_control steer a run: while the last full run is recent it asks only for changes since a
 * given time, otherwise it reads the whole catalogue. Only a full run that reached its last page
 * removes products the server no longer lists. Tests that depend on the mode therefore set or
 * delete these marks before they run.
 */
#include "modules/sync/services/SyncProdutosApi.h"

#include "database/DatabaseHelper.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"
#include "utils/DateTimeCodec.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using Fault = FakeErpPagedList::Fault;

namespace {

const QDateTime kAgora(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC);

class SyncProdutosTest : public testing::Test {
protected:
    SyncProdutosTest() {
        rig.signIn();
        rig.clock.setNow(kAgora);
    }

    // The reference sql is bound through db, so db has to stay declared before it.
    DatabaseHelper &db = DatabaseHelper::instance();
    Database &sql = *db.database();
    ErpClientRig rig;

    // Runs against whatever the server already serves, which lets a test repeat the same answer or
    // carry on after a page failure.
    int sincronizar() { return SyncProdutosApi::sincronizarProdutos(db, rig.api, rig.clock).count; }
    int sincronizar(const QJsonArray &rows) {
        fakeerp::serveProdutos(rig.erp, rows);
        return sincronizar();
    }
    // The map is a copy, so adding the required columns leaves the caller's values alone. Without
    // a codigo among the values, the product counts as codeless and a run may delete it.
    qint64 produto(const QString &descricao, QVariantMap values = {}) {
        values.insert("descricao", descricao);
        values.insert("data_criacao", "2024-01-01T08:00:00.000");
        return sql.insertRow("produtos", values);
    }
    // The product's stock, a table price and a photo: what goes with it.
    void filhos(qint64 idProduto) {
        const qint64 tabela = sql.insertRow("tabelas_preco", {{"nome", "T"}, {"data_criacao", "2024-01-01"}});
        sql.insertRow(
            "produtos_tabelas_preco",
            {{"id_produto", idProduto}, {"id_tabela_preco", tabela}, {"preco", 2.0}, {"data_criacao", "x"}});
        sql.insertRow(
            "produtos_estoque",
            {{"id_produto", idProduto}, {"cod_filial", 1}, {"saldo_atual", 3.0}, {"data_criacao", "x"}});
        sql.insertRow("produtos_fotos",
                      {{"id_produto", idProduto}, {"foto", QByteArray("img")}, {"data_criacao", "x"}});
    }
    // An order item that uses the product (the order itself does not matter here).
    void emPedido(qint64 idProduto) {
        sql.execute("PRAGMA foreign_keys = OFF");
        sql.insertRow("pedidos_itens", {{"id_pedido", 1},
                                        {"id_produto", idProduto},
                                        {"quantidade", 1},
                                        {"preco_unitario", 1},
                                        {"valor_total", 1}});
        sql.execute("PRAGMA foreign_keys = ON");
    }
    // Gives 3 after filhos and 0 once everything has gone. A table name cannot be a bound
    // parameter, so it is put into the text from this fixed list.
    int children(qint64 idProduto) {
        int n = 0;
        for (const char *table : {"produtos_tabelas_preco", "produtos_estoque", "produtos_fotos"})
            n += sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_produto = ?").arg(table),
                            {idProduto})
                     .toInt();
        return n;
    }
    bool exists(qint64 id) {
        return sql.scalar("SELECT COUNT(*) FROM produtos WHERE id = ?", {id}).toInt() == 1;
    }
    // The product has to exist, since the result is dereferenced without a check.
    DbRow byCode(const QString &code) {
        return *sql.queryFirst("SELECT * FROM produtos WHERE codigo = ?", {code});
    }
    int count() { return sql.scalar("SELECT COUNT(*) FROM produtos").toInt(); }
    // SQLite counts every row changed on the connection, even one rewritten with the same values,
    // so an equal total before and after proves that nothing was written.
    qint64 totalChanges() { return sql.scalar("SELECT total_changes()").toLongLong(); }
    std::optional<QDateTime> mark(const QString &key) { return db.getUltimaSincronizacao(key); }
    void marks(const QDateTime &since, const QDateTime &lastFull) {
        db.registrarSincronizacaoEm(SyncControlKeys::produtosApiSince, since);
        db.registrarSincronizacaoEm(SyncControlKeys::produtosLastFullSync, lastFull);
    }
    QStringList queries() {
        QStringList result;
        for (const LoggedRequest &r : rig.erp.appRequests("produtos"))
            result.append(r.rawQuery);
        return result;
    }
};

TEST_F(SyncProdutosTest, ProductsAreMatchedByCodeThenErpIdAndOnlyChangesAreWritten) {
    const qint64 arroz = produto("Arroz", {{"codigo", "A1"}, {"preco", 9.0}, {"sincronizado", 1}});
    const qint64 feijao = produto("Feijao", {{"id_produto_hadrel", 77}, {"codigo", "F1"}});
    produto("Outro", {{"codigo", "O1"}, {"id_produto_hadrel", 55}});
    produto("X", {{"codigo", "X9"}});
    produto("Velho", {{"codigo", "N1"}, {"preco", 4.0}});
    // Already holds all that the server's row would give it, including the default fraction of 1
    // and the synchronised flag. If either differed, the row would be rewritten and counted.
    produto("Z", {{"codigo", "Z1"}, {"preco", 7.0}, {"fracao_qtde", 1.0}, {"sincronizado", 1}});
    // A delta run: a full one would also remove F1, whose code the server did not send.
    marks(kAgora.addDays(-1), kAgora.addDays(-1));
    // The three counted are A1 by code, F1 by ERP id because its row carries no code, and N1 by
    // code.
    EXPECT_EQ(sincronizar({
                  QJsonObject{{"codProduto", "A1"}, {"descricao", "Arroz 5kg"}, {"precoVenda", 0}},
                  QJsonObject{{"idProdutoHadrel", 77}, {"descricao", "Feijao"}, {"preco_venda", "12,5"}},
                  QJsonObject{{"codProduto", "N1"}, {"descricao", "Novo"}, {"precoVenda", -3}},
                  QJsonObject{{"codProduto", "Z1"}, {"descricao", "Z"}}, // unchanged: not counted
                  // X9 would take O1's ERP id: refused by the unique key, skipped; the page commits.
                  QJsonObject{{"codProduto", "X9"}, {"descricao", "X novo"}, {"idProdutoHadrel", 55}},
              }),
              3);
    const DbRow a = byCode("A1");
    EXPECT_EQ(a["id"].toLongLong(), arroz);
    EXPECT_EQ(a["descricao"].toString(), "Arroz 5kg");
    EXPECT_EQ(a["preco"].toDouble(), 9.0); // 0 keeps the local price
    // Neither seeded nor sent, so 1 is the default.
    EXPECT_EQ(a["fracao_qtde"].toDouble(), 1.0);
    const DbRow f = byCode("F1"); // found by ERP id, keeps its code
    EXPECT_EQ(f["id"].toLongLong(), feijao);
    EXPECT_EQ(f["preco"].toDouble(), 12.5);
    EXPECT_EQ(f["sincronizado"].toInt(), 1);
    EXPECT_EQ(byCode("N1")["preco"].toDouble(), 4.0); // negative or absent: kept
    EXPECT_EQ(byCode("N1")["fracao_qtde"].toDouble(), 1.0);
    EXPECT_EQ(byCode("Z1")["preco"].toDouble(), 7.0);
    EXPECT_EQ(byCode("X9")["descricao"].toString(), "X");
    // Still the six seeded products: no server row was inserted as a new one.
    EXPECT_EQ(count(), 6);

    // The same answer again: nothing counted, nothing written.
    const qint64 before = totalChanges();
    rig.erp.http().clearLog();
    EXPECT_EQ(sincronizar(), 0);
    // The total covers the whole connection, so the watermarks were not rewritten either. X9 is
    // refused again, which changes no row.
    EXPECT_EQ(totalChanges(), before);
}

TEST_F(SyncProdutosTest, CodelessProductsGoBeforeTheDownloadUnlessAnOrderUsesThem) {
    const qint64 orfao = produto("Sem codigo", {{"codigo", "  "}});
    filhos(orfao);
    const qint64 pedido = produto("Pedido", {});
    emPedido(pedido);
    // Both local products lack a usable code, one blank and one null. The first goes with its
    // stock, price and photo, and the second stays for its order item. With the codeless row from
    // the server, that leaves 2.
    EXPECT_EQ(sincronizar({QJsonObject{{"descricao", "Sem nada"}}}), 1);
    EXPECT_FALSE(exists(orfao));
    EXPECT_EQ(children(orfao), 0);
    EXPECT_TRUE(exists(pedido));
    EXPECT_EQ(count(), 2);

    // Inserted again at every run, and cleared again first.
    EXPECT_EQ(sincronizar(), 1);
    EXPECT_EQ(count(), 2);
}

TEST_F(SyncProdutosTest, AFullRunThatReachedItsLastPageRemovesWhatTheServerNoLongerLists) {
    // Three products the server never lists: C is synchronised and unused, so it may go; L was
    // never synchronised, so it is local work to keep; U is synchronised but an order item needs
    // it.
    const qint64 c = produto("C", {{"codigo", "C"}, {"sincronizado", 1}});
    filhos(c);
    const qint64 local = produto("L", {{"codigo", "L"}, {"sincronizado", 0}});
    const qint64 usado = produto("U", {{"codigo", "U"}, {"sincronizado", 1}});
    filhos(usado);
    emPedido(usado);

    // An empty list removes nothing.
    EXPECT_EQ(sincronizar(QJsonArray{}), 0);
    EXPECT_TRUE(exists(c));

    // A full run that stops on page 2 of 3 saw only part of the catalogue.
    db.database()->execute("DELETE FROM sync_control");
    // At 500 a page, 1001 products make pages of 500, 500 and 1. The failure on page 2 leaves the
    // first 500 written and counted.
    const QJsonArray catalogo = FakeErpServer::generate(1001, fakeerp::produto);
    fakeerp::serveProdutos(rig.erp, catalogo).failPage(2, Fault::httpStatus(500));
    EXPECT_EQ(sincronizar(), 500);
    EXPECT_TRUE(exists(c));
    EXPECT_FALSE(mark(SyncControlKeys::produtosApiSince));

    // The fault does not come back, so this run reaches the end. The first 500 are unchanged and
    // only the other 501 count.
    EXPECT_EQ(sincronizar(), 501);
    EXPECT_FALSE(exists(c));
    EXPECT_EQ(children(c), 0);
    EXPECT_TRUE(exists(local));
    EXPECT_TRUE(exists(usado)); // an order item still uses it: it keeps everything
    EXPECT_EQ(children(usado), 3);
    // The whole catalogue plus L and U.
    EXPECT_EQ(count(), 1001 + 2);
}

TEST_F(SyncProdutosTest, ModeAndWatermarks) {
    const QDateTime since(QDate(2024, 6, 9), QTime(10, 0), Qt::UTC);
    const QJsonObject semHora{{"codProduto", "A"}, {"descricao", "A"}};
    const QJsonObject comHora{
        {"codProduto", "B"}, {"descricao", "B"}, {"updated_at", "2024-06-09T15:30:00Z"}};
    // A delta asks from 12 hours before the mark: 10:00 on the 9th becomes 22:00 on the 8th. Six
    // days after the last full run is still a delta, and exactly seven is a full one. A delta
    // moves the since mark only to a change time found in the rows, here 15:30, and otherwise
    // leaves it; a full run whose rows have none records its start.
    const struct {
        const char *name;
        // Give both or neither: lastFull is dereferenced whenever since is set.
        std::optional<QDateTime> since, lastFull;
        QJsonArray rows;
        QString query;
        std::optional<QDateTime> sinceAfter, lastFullAfter;
    } cases[] = {
        {"first run", {}, {}, {semHora}, "page=1&limit=500", kAgora, kAgora},
        {"delta without change times",
         since,
         kAgora.addDays(-6),
         {semHora},
         "page=1&limit=500&since=2024-06-08T22%3A00%3A00.000Z",
         since,
         kAgora.addDays(-6)},
        {"full after 7 days", since, kAgora.addDays(-7), {semHora}, "page=1&limit=500", kAgora, kAgora},
        {"delta with change times",
         since,
         kAgora.addDays(-1),
         {comHora, semHora},
         "page=1&limit=500&since=2024-06-08T22%3A00%3A00.000Z",
         QDateTime(QDate(2024, 6, 9), QTime(15, 30), Qt::UTC),
         kAgora.addDays(-1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.database()->execute("DELETE FROM sync_control");
        if (c.since)
            marks(*c.since, *c.lastFull);
        // Empties the log, so that queries() returns only this case's requests.
        rig.erp.http().clearLog();
        sincronizar(c.rows);
        EXPECT_EQ(queries(), QStringList{c.query});
        EXPECT_EQ(mark(SyncControlKeys::produtosApiSince), c.sinceAfter);
        EXPECT_EQ(mark(SyncControlKeys::produtosLastFullSync), c.lastFullAfter);
    }

    // Stopped early (success false on page 2): both rows as they were; the next run is a
    // full one again and completes.
    db.database()->execute("DELETE FROM sync_control");
    // Eight days is past the limit, so this is a full run.
    marks(since, kAgora.addDays(-8));
    fakeerp::serveProdutos(rig.erp, FakeErpServer::generate(600, fakeerp::produto))
        .failPage(2, Fault::successFalse());
    sincronizar();
    EXPECT_EQ(mark(SyncControlKeys::produtosApiSince), since);
    EXPECT_EQ(mark(SyncControlKeys::produtosLastFullSync), kAgora.addDays(-8));
    rig.erp.http().clearLog();
    sincronizar();
    // 600 products make two pages, and no since is sent: the stopped run did not count as the full
    // one that was due.
    EXPECT_EQ(queries(), (QStringList{"page=1&limit=500", "page=2&limit=500"}));
    EXPECT_EQ(mark(SyncControlKeys::produtosLastFullSync), kAgora);
    // When the rows carry change times, a full run takes the since mark from them, here the last
    // product's, and not from its own start.
    EXPECT_EQ(mark(SyncControlKeys::produtosApiSince), DateTimeCodec::fromIso(fakeerp::changeTime(600)));
}

} // namespace
