/*
 * Runs the product side of the DatabaseHelper facade against a real SQLite database: catalogue
 * search, stock filter, prices, packagings, photos, updates and deletion. The fixture resets the
 * database and creates no rows, so each test builds the products and dependent rows it needs,
 * mostly by raw inserts. Reads and deletions then go through the facade, and table counts or
 * second reads confirm the outcome. The deletion tests belong together: one shows that dependent
 * rows go with their product, the other that they all stay when the product cannot go.
 */
#include "database/modules/DatabaseProdutos.h"
#include "database/DatabaseHelper.h"

#include <gtest/gtest.h>

namespace {

// Doubles as the order date where an order is needed to block a deletion.
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

// A new database file per test, opened through the facade as the application opens it.
class DatabaseProdutosTest : public testing::Test {
protected:
    // Reset first and then fetch the handle, so that it refers to the new database.
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
    }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // A creation date passed by the caller is kept as it is, which lets a test store one that
    // cannot be read.
    qint64 row(const QString &table, QVariantMap values) {
        if (!values.contains("data_criacao") && db->columnExists(table, "data_criacao"))
            values.insert("data_criacao", kCriacao);
        return db->insertRow(table, values);
    }
    // The description argument wins over a "descricao" entry in the map. Columns not given are
    // left to the table's defaults.
    qint64 produto(const QString &descricao, QVariantMap values = {}) {
        values.insert("descricao", descricao);
        return row("produtos", values);
    }
    qint64 count(const QString &table) { return db->scalar("SELECT COUNT(*) FROM " + table).toLongLong(); }

    // Keeps the sequence of the result, so comparing lists checks sorting as well as content.
    static QStringList descricoes(const QList<Produto> &produtos) {
        QStringList result;
        for (const Produto &p : produtos)
            result << p.descricao;
        return result;
    }

    std::shared_ptr<Database> db;
};

TEST_F(DatabaseProdutosTest, EveryModelColumnExistsInItsTable) {
    const QList<std::pair<QString, QStringList>> schemas = {
        {Produto::schema().table(), Produto::schema().columnNames()},
        {ProdutoFoto::schema().table(), ProdutoFoto::schema().columnNames()},
        {ProdutoEmbalagem::schema().table(), ProdutoEmbalagem::schema().columnNames()},
        {ProdutoTabelaPreco::schema().table(), ProdutoTabelaPreco::schema().columnNames()},
        {ProdutoEstoque::schema().table(), ProdutoEstoque::schema().columnNames()},
    };
    for (const auto &[table, columns] : schemas) {
        for (const QString &column : columns)
            EXPECT_TRUE(db->columnExists(table, column)) << (table + "." + column).toStdString();
        // Together with the loop above, equal counts mean that the table has no column the model
        // lacks.
        EXPECT_EQ(db->query("SELECT name FROM pragma_table_info(?)", {table}).size(), columns.size())
            << table.toStdString();
    }
}

// Numbers are padded to three digits so that text order equals numeric order; unpadded, "Produto
// 10" would sort before "Produto 2".
TEST_F(DatabaseProdutosTest, CatalogueComesInPagesOfSixtyByDescription) {
    // Inserted in reverse so that the id order is not the description order.
    for (int i = 130; i >= 1; --i)
        produto(QStringLiteral("Produto %1").arg(i, 3, 10, QLatin1Char('0')));
    struct Case {
        int offset;
        qsizetype size;
        QString first;
    };
    // 130 products give pages of 60, 60 and 10. An offset past the end, such as 200, gives an
    // empty page and no error.
    const Case cases[] = {
        {0, 60, "Produto 001"}, {60, 60, "Produto 061"}, {120, 10, "Produto 121"}, {200, 0, ""}};
    for (const Case &c : cases) {
        const QList<Produto> page = helper().searchProdutos({.offset = c.offset});
        ASSERT_EQ(page.size(), c.size) << c.offset;
        if (c.size) {
            EXPECT_EQ(page.first().descricao, c.first) << c.offset;
            // The right first product does not prove the rest of the page is in order, so
            // neighbouring descriptions are compared too.
            EXPECT_TRUE(std::is_sorted(page.begin(), page.end(), [](const Produto &a, const Produto &b) {
                return a.descricao < b.descricao;
            }));
        }
    }
}

TEST_F(DatabaseProdutosTest, SearchTermMatchesDescriptionCodeOrBarcodeAsSQLiteLikeDoes) {
    produto("CAFÉ", {{"codigo", "C1"}});
    produto("Café Solúvel", {{"codigo_barras", "7891000"}});
    produto("Chá Mate", {{"codigo", "X-9"}});
    produto("Leite 50% desnatado");
    produto("Arroz_Integral");
    produto("Biscoito d'água");
    struct Case {
        std::optional<QString> termo;
        QStringList expected;
    };
    // In description order, which differs from the order of insertion above.
    const QStringList todos = {"Arroz_Integral", "Biscoito d'água", "CAFÉ",
                               "Café Solúvel",   "Chá Mate",        "Leite 50% desnatado"};
    // The term is wrapped in wildcards and otherwise left alone. "C%l" therefore finds a c
    // followed anywhere later by an l, which only "Café Solúvel" has. In "z_i" the underscore
    // matches the real one and the i folds to the capital I. " caf" finds nothing because no text
    // has a space before those letters. An empty term and no term both list everything.
    const Case cases[] = {
        {QString("caf"), {"CAFÉ", "Café Solúvel"}}, // ASCII letters fold
        {QString("É"), {"CAFÉ"}},                   // accented letters do not
        {QString("é"), {"Café Solúvel"}},
        {QString("x-9"), {"Chá Mate"}},      // the code
        {QString("1000"), {"Café Solúvel"}}, // the barcode
        {QString("C%l"), {"Café Solúvel"}},  // a typed % is a wildcard
        {QString("50%"), {"Leite 50% desnatado"}},
        {QString("z_i"), {"Arroz_Integral"}},
        {QString("d'água"), {"Biscoito d'água"}}, // bound, never spliced into the SQL
        {QString(" caf"), {}},                    // used as typed, not trimmed
        {QString(""), todos},
        {std::nullopt, todos},
    };
    for (const Case &c : cases)
        EXPECT_EQ(descricoes(helper().searchProdutos({.termo = c.termo})), c.expected)
            << c.termo.value_or("none").toStdString();
}

TEST_F(DatabaseProdutosTest, StockFilterNeedsTheFlagAndABranch) {
    const qint64 positivo = produto("A positivo");
    const qint64 zero = produto("B zero");
    const qint64 negativo = produto("C negativo");
    const qint64 outraFilial = produto("D outra filial");
    produto("E sem estoque");
    const qint64 fracao = produto("F fração");
    // The balances cover the edge of the rule: 0 and -1 must not count as stock, 0.001 must. "E
    // sem estoque" has no stock row at all, and the product of branch 4 has plenty, but not in
    // branch 3.
    for (const auto &[id, filial, saldo] : std::initializer_list<std::tuple<qint64, int, double>>{
             {positivo, 3, 5}, {zero, 3, 0}, {negativo, 3, -1}, {outraFilial, 4, 9}, {fracao, 3, 0.001}})
        row("produtos_estoque", {{"id_produto", id}, {"cod_filial", filial}, {"saldo_atual", saldo}});
    const QStringList todos = {"A positivo",     "B zero",        "C negativo",
                               "D outra filial", "E sem estoque", "F fração"};

    struct Case {
        std::optional<bool> flag;
        std::optional<qint64> filial;
        QStringList expected;
    };
    // The filter works only with the flag true and a branch given; if either is missing, all
    // products come back, including those without stock. An unknown branch such as 99 gives an
    // empty list rather than turning the filter off.
    const Case cases[] = {
        {true, 3, {"A positivo", "F fração"}},
        {true, 4, {"D outra filial"}},
        {true, 99, {}},
        {true, std::nullopt, todos},
        {false, 3, todos},
        {std::nullopt, 3, todos},
    };
    for (const Case &c : cases)
        EXPECT_EQ(descricoes(helper().searchProdutos({.somenteComEstoque = c.flag, .codFilial = c.filial})),
                  c.expected)
            << c.flag.value_or(false) << " " << c.filial.value_or(-1);
    // Conditions combine: "f" matches both "D outra filial" and "F fração", and the stock
    // condition for branch 3 removes the first.
    EXPECT_EQ(descricoes(helper().searchProdutos({.somenteComEstoque = true, .termo = "f", .codFilial = 3})),
              QStringList{"F fração"});
}

TEST_F(DatabaseProdutosTest, ProductReadsAndPriceLookup) {
    // The product's own price of 10 differs from both table prices, so a lookup that returned it
    // by mistake would be noticed.
    const qint64 cafe = produto("Café", {{"id_produto_hadrel", 70}, {"preco", 10}});
    const qint64 cha = produto("Chá");
    const qint64 atacado = row("tabelas_preco", {{"nome", "Atacado"}});
    const qint64 varejo = row("tabelas_preco", {{"nome", "Varejo"}});
    row("produtos_tabelas_preco", {{"id_produto", cafe}, {"id_tabela_preco", atacado}, {"preco", 9.5}});
    row("produtos_tabelas_preco", {{"id_produto", cafe}, {"id_tabela_preco", varejo}, {"preco", 11}});
    row("produtos_estoque", {{"id_produto", cafe}, {"cod_filial", 1}, {"saldo_atual", 4}});
    // A balance of 0 is still a stock row, so the two reads below count it.
    row("produtos_estoque", {{"id_produto", cafe}, {"cod_filial", 2}, {"saldo_atual", 0}});
    row("produtos_estoque", {{"id_produto", cha}, {"cod_filial", 1}, {"saldo_atual", 1}});

    EXPECT_EQ(helper().getProduto(cafe)->preco, 10.0);
    EXPECT_FALSE(helper().getProduto(cha + 100));
    EXPECT_EQ(helper().getProdutoByIdHadrel(70)->id, cafe);
    // A lookup that finds nothing gives an empty optional, not an exception.
    EXPECT_FALSE(helper().getProdutoByIdHadrel(71));
    EXPECT_EQ(descricoes(helper().getAllProdutos()), QStringList({"Café", "Chá"}));

    EXPECT_EQ(helper().getPrecoProdutoTabela(cafe, atacado), 9.5);
    EXPECT_EQ(helper().getPrecoProdutoTabela(cafe, varejo), 11.0) << "an integer price reads as a price";
    EXPECT_EQ(helper().getPrecoProdutoTabela(cha, atacado), std::nullopt) << "no other price stands in";
    EXPECT_EQ(helper().getPrecosTabelaByProduto(cafe).size(), 2);
    EXPECT_EQ(helper().getEstoqueByProduto(cafe).size(), 2);
    EXPECT_EQ(helper().getEstoqueByProduto(cha).first().saldoAtual, 1.0);
    EXPECT_EQ(helper().getAllProdutoEstoque().size(), 3);
}

TEST_F(DatabaseProdutosTest, OneUnreadableRowFailsTheWholeList) {
    produto("Bom");
    // "ontem" cannot be converted to a date. The raw insert accepts it, and the failure comes when
    // the row is turned into a model.
    produto("Ruim", {{"data_criacao", "ontem"}});
    // The readable product is not returned either: the list read throws instead of skipping the
    // bad row.
    EXPECT_THROW(helper().getAllProdutos(), RowConversionError);
    EXPECT_THROW(helper().searchProdutos({}), RowConversionError);
}

TEST_F(DatabaseProdutosTest, ActivePackagingsByUnits) {
    const qint64 id = produto("Água");
    const qint64 outro = produto("Outro");
    // Inserted as 24, 6, 12 so that sorting by units is visible. A NULL or omitted inativo counts
    // as active; of these rows only the one set to 1 is left out of the list.
    row("produto_embalagens", {{"id_produto", id}, {"embalagem", 24}, {"inativo", 0}});
    row("produto_embalagens", {{"id_produto", id}, {"embalagem", 6}, {"inativo", QVariant()}});
    row("produto_embalagens", {{"id_produto", id}, {"embalagem", 12}, {"descricao_etiqueta", " Fardo "}});
    row("produto_embalagens", {{"id_produto", id}, {"embalagem", 48}, {"inativo", 1}});
    row("produto_embalagens", {{"id_produto", outro}, {"embalagem", 3}});

    QStringList textos;
    // The text comes from the model: a label is shown trimmed, so " Fardo " reads "Fardo", and
    // without one the units are used, as in "Caixa 6 un".
    for (const ProdutoEmbalagem &e : helper().getEmbalagensByProduto(id))
        textos << e.descricaoExibicao();
    EXPECT_EQ(textos, QStringList({"Caixa 6 un", "Fardo", "Caixa 24 un"}));

    EXPECT_EQ(helper().deleteEmbalagensByProduto(id), 4) << "inactive ones too";
    EXPECT_TRUE(helper().getEmbalagensByProduto(id).isEmpty());
    EXPECT_EQ(helper().getEmbalagensByProduto(outro).size(), 1);
}

TEST_F(DatabaseProdutosTest, PhotosDefaultFirstThenByCode) {
    const qint64 id = produto("Café");
    const qint64 outro = produto("Chá");
    // One object is reused for three inserts. Its id is never set, so each call adds a photo of
    // its own.
    ProdutoFoto foto{.idProduto = id,
                     .codFoto = 30,
                     .foto = QByteArray("c"),
                     .padrao = false,
                     .dataCriacao = QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    helper().insertProdutoFoto(foto);
    foto.codFoto = 10;
    helper().insertProdutoFoto(foto);
    foto.codFoto = 20;
    foto.padrao = true;
    const qint64 padrao = helper().insertProdutoFoto(foto);
    // Another product's default photo with a lower code: it would come first if the reads did not
    // filter by product.
    row("produtos_fotos", {{"id_produto", outro}, {"padrao", 1}, {"cod_foto", 1}});

    QList<std::optional<qint64>> codigos;
    for (const ProdutoFoto &f : helper().getProdutoFotosByProduto(id))
        codigos << f.codFoto;
    // Inserted as 30, 10, 20. The default photo 20 leads despite its code, then the others follow
    // by code.
    EXPECT_EQ(codigos, (QList<std::optional<qint64>>{20, 10, 30}));
    EXPECT_EQ(helper().getProdutoFotoPadrao(id)->id, padrao);

    // Clearing the flag leaves the product without a default, and no other photo is promoted.
    // Order then depends on code alone, so 10 comes first.
    ProdutoFoto alterada = *helper().getProdutoFotoPadrao(id);
    alterada.padrao = false;
    alterada.descricao = "frente";
    EXPECT_EQ(helper().updateProdutoFoto(alterada), 1);
    EXPECT_FALSE(helper().getProdutoFotoPadrao(id)) << "no default photo left";
    EXPECT_EQ(helper().getProdutoFotosByProduto(id).first().codFoto, 10);
}

TEST_F(DatabaseProdutosTest, UpdateAddsTheBoxFractionColumnWhenAFileLacksIt) {
    const qint64 id = produto("Café");
    // The product is read while the column is missing, so reading must cope with that. The update
    // then has to restore the column before it can store 12.
    db->execute("ALTER TABLE produtos DROP COLUMN fracao_qtde");
    Produto p = *helper().getProduto(id);
    p.fracaoQtde = 12;
    p.codigo = "CF";
    EXPECT_EQ(helper().updateProduto(p), 1);
    EXPECT_EQ(helper().getProduto(id)->fracaoQtde, 12.0);
    EXPECT_EQ(helper().getProduto(id)->codigo, "CF");

    p.id.reset();
    EXPECT_EQ(helper().updateProduto(p), 0) << "a product without id changes nothing";
}

TEST_F(DatabaseProdutosTest, DeleteRemovesEverythingHangingOffTheProduct) {
    const qint64 id = produto("Café");
    // The second product gets the same dependent rows, so a deletion that ignored the product id
    // would leave 0 instead of 1.
    const qint64 outro = produto("Chá");
    const qint64 tabela = row("tabelas_preco", {{"nome", "T"}});
    for (qint64 p : {id, outro}) {
        row("produtos_fotos", {{"id_produto", p}});
        row("produto_embalagens", {{"id_produto", p}, {"embalagem", 6}});
        row("produtos_tabelas_preco", {{"id_produto", p}, {"id_tabela_preco", tabela}, {"preco", 1}});
        row("produtos_estoque", {{"id_produto", p}, {"cod_filial", 1}});
    }
    // The result counts products, not dependent rows, so it is 1 here and 0 when the same id is
    // deleted again.
    EXPECT_EQ(helper().deleteProduto(id), 1);
    for (const char *table :
         {"produtos", "produtos_fotos", "produto_embalagens", "produtos_tabelas_preco", "produtos_estoque"})
        EXPECT_EQ(count(table), 1) << table << ": only the other product's row is left";
    EXPECT_EQ(helper().deleteProduto(id), 0);
}

// A product that an order still uses cannot go; it must keep its photos, prices and stock too.
// So must a product whose own delete fails for any other reason.
TEST_F(DatabaseProdutosTest, RefusedDeleteKeepsPhotosPricesAndStock) {
    const qint64 id = produto("Café");
    const qint64 tabela = row("tabelas_preco", {{"nome", "T"}});
    row("produtos_fotos", {{"id_produto", id}});
    row("produto_embalagens", {{"id_produto", id}, {"embalagem", 6}});
    row("produtos_tabelas_preco", {{"id_produto", id}, {"id_tabela_preco", tabela}, {"preco", 1}});
    row("produtos_estoque", {{"id_produto", id}, {"cod_filial", 1}});

    // One product with one row in each dependent table was created, so a count of 1 everywhere
    // means nothing was lost. It runs after both refusals, and the text passed in tells which one
    // failed.
    const auto expectAllKept = [&](const char *why) {
        for (const char *table : {"produtos", "produtos_fotos", "produto_embalagens",
                                  "produtos_tabelas_preco", "produtos_estoque"})
            EXPECT_EQ(count(table), 1) << table << " (" << why << ")";
    };

    // An order line needs an order, and an order needs a seller, a store and a client, so all of
    // them are created before the line that blocks the deletion.
    const qint64 vendedor = row("vendedores", {{"nome", "V"}});
    const qint64 loja = row("lojas", {{"nome", "L"}});
    const qint64 cliente = row("clientes", {{"razao_social", "C"}});
    const qint64 pedido = row(
        "pedidos",
        {{"id_vendedor", vendedor}, {"id_loja", loja}, {"id_cliente", cliente}, {"data_pedido", kCriacao}});
    row("pedidos_itens", {{"id_pedido", pedido},
                          {"id_produto", id},
                          {"quantidade", 1},
                          {"preco_unitario", 1},
                          {"valor_total", 1}});
    // Caught by hand because the kind of error matters: callers can tell a product in use from
    // other failures through isConstraintViolation. If nothing is thrown, the explicit failure
    // reports it.
    try {
        helper().deleteProduto(id);
        ADD_FAILURE() << "a product on an order item was deleted";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.isConstraintViolation()) << e.what();
    }
    expectAllKept("order item");

    // Removes the first obstacle, so that the trigger alone causes the next refusal.
    db->execute("DELETE FROM pedidos_itens");
    // Fires when the product row itself is about to go. Any photos, packagings, prices or stock
    // removed before that point must come back when the call fails.
    db->execute(
        "CREATE TEMP TRIGGER recusa BEFORE DELETE ON produtos BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    EXPECT_THROW(helper().deleteProduto(id), DatabaseError);
    expectAllKept("trigger");
}

} // namespace
