// A catalogue row with a value of the wrong JSON shape where a number belongs: the value reads
// as absent (or its default), a row that then lacks what it needs is skipped, and the run goes
// through to its end either way.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/sync/SyncRunOutcome.h"
#include "utils/JsonValues.h"

#include <gtest/gtest.h>

namespace {

// One catalogue download as a row of data: `serve` sets the fake ERP's answer, `row` builds record
// i, and `table` is where the result is counted.
struct Download {
    const char *name;
    QString table;
    FakeErpPagedList &(*serve)(FakeErpServer &, const QJsonArray &);
    std::function<QJsonObject(int)> row;
    // A pointer to member, so one value both reads the operation from the standard set and writes
    // it into the set a run is given.
    SyncOperations::Count SyncOperations::*operation;
    // The numeric fields, each with the rows the table holds after a run in which row 2 has
    // an odd value there.
    QList<std::pair<QString, int>> fields;
};

// Has exactly the type `serve` points to, so the list below can name it like the other three.
FakeErpPagedList &serveEstoque(FakeErpServer &erp, const QJsonArray &rows) {
    return fakeerp::serveEstoque(erp, rows);
}

// Built on the first call and kept until the program ends, so the reference stays valid. Outside
// `produtos`, 1 means row 2 is skipped for want of the field, as with `preco`, and 2 means it is
// kept all the same, as with `saldoAtual`.
const QList<Download> &downloads() {
    static const QList<Download> list{
        {"produtos",
         "produtos",
         fakeerp::serveProdutos,
         fakeerp::produto,
         &SyncOperations::sincronizarProdutos,
         {{"precoVenda", 2}, {"fracaoQtde", 2}, {"idProdutoHadrel", 2}}},
        {"embalagens",
         "produto_embalagens",
         fakeerp::serveEmbalagens,
         fakeerp::embalagem,
         &SyncOperations::sincronizarProdutosEmbalagens,
         {{"embalagem", 2}, {"precoVenda", 2}, {"precoPacote", 2}, {"idProdutoHadrel", 2}}},
        {"precos",
         "produtos_tabelas_preco",
         fakeerp::servePrecosTabela,
         [](int i) { return fakeerp::precoTabela(i, 2, 1); },
         &SyncOperations::sincronizarProdutosTabelasPreco,
         {{"preco", 1}, {"idProdutoHadrel", 2}}},
        {"estoque",
         "produtos_estoque",
         serveEstoque,
         [](int i) { return fakeerp::estoque(i, 2); },
         &SyncOperations::sincronizarEstoque,
         {{"codFilial", 1}, {"saldoAtual", 2}, {"idProdutoHadrel", 2}}},
    };
    return list;
}

class SyncCatalogoOddValuesTest : public testing::Test {
protected:
    SyncCatalogoOddValuesTest() {
        rig.signIn();
        db().transaction([&] {
            db().execute("DELETE FROM sync_control");
            // The codes come from the fake's own `codigoProduto`, so downloaded records of
            // products 1 and 2 meet rows that already exist.
            for (int i = 1; i <= 2; ++i)
                db().execute(
                    "INSERT INTO produtos (descricao, codigo, data_criacao) VALUES (?, ?, '2024-01-01')",
                    {fakeerp::codigoProduto(i), fakeerp::codigoProduto(i)});
            db().execute(
                "INSERT INTO tabelas_preco (nome, codigo, data_criacao) VALUES ('T1', 'T1', '2024-01-01')");
        });
    }
    // The database is shared through the singleton, so rows left here would reach other tests.
    // Tables that depend on products and price tables are emptied before them.
    ~SyncCatalogoOddValuesTest() override {
        db().transaction([&] {
            for (const char *table : {"produto_embalagens", "produtos_tabelas_preco", "produtos_estoque",
                                      "produtos", "tabelas_preco", "sync_control"})
                db().execute(QStringLiteral("DELETE FROM ") + table);
        });
    }

    static Database &db() { return *DatabaseHelper::instance().database(); }
    int count(const QString &table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }

    ErpClientRig rig;
    // Must stay declared after `rig`, whose preferences and clock it is built from.
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
};

TEST_F(SyncCatalogoOddValuesTest, AnOddValueInANumericFieldNeverEndsTheRun) {
    for (const Download &d : downloads()) {
        SyncOperations ops;
        ops.*d.operation = SyncOperations::standard().*d.operation;
        for (const auto &[field, rows] : d.fields) {
            for (const QJsonValue &odd : fakeerp::oddShapes()) {
                SCOPED_TRACE(std::string(d.name) + " / " + field.toStdString() + " = " +
                             JsonValues::toDisplayText(odd).toStdString());
                // A row 2 left by an earlier pass would hide a skip in this one. Products stay
                // because the other downloads need them, so their count of 2 shows that no
                // duplicate was added.
                if (d.table != "produtos")
                    db().execute("DELETE FROM " + d.table);
                // Without this, the watermark of the previous pass could narrow or hold back the
                // next download.
                db().execute("DELETE FROM sync_control");
                // Row 1 is always sound, so the count also shows that an odd row 2 does not cost
                // its neighbour.
                d.serve(rig.erp, {d.row(1), fakeerp::withField(d.row(2), field, odd)});
                EXPECT_EQ(syncRunOutcome(rig, rateLimit, ops), "");
                EXPECT_EQ(count(d.table), rows);
            }
        }
    }
}

} // namespace
