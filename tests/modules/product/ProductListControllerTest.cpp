/*
 * Checks how the product list loads pages, searches, filters by stock and recovers from a failed
 * query, against a seeded database. Loads queue up in a ManualExecutor and run only when a test
 * releases them, so states in mid-load can be inspected and answers can arrive out of order. A
 * test therefore starts a load, checks the pending state, releases it and then reads the products.
 */
#include "modules/product/ProductListController.h"
#include "support/ManualExecutor.h"
#include "support/order/OrderSeed.h"

#include <gtest/gtest.h>

namespace {

// Holds one controller at a time, along with the store it is told about and the executor that
// keeps its loads waiting.
class ProductListControllerTest : public testing::Test {
protected:
    // `total` products in all, the seed's two included, named so that they sort by number.
    void produtos(int total) {
        // Counting starts at 2 because the seed brings two products: produtos(12) adds Item 002 to
        // Item 011. The zero padding makes text order equal number order.
        for (int i = 2; i < total; ++i)
            seed.produto(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')));
    }
    void estoque(qint64 produto, qint64 filial, double saldo) {
        seed.row("produtos_estoque",
                 {{"id_produto", produto}, {"cod_filial", filial}, {"saldo_atual", saldo}});
    }
    // Replaces the previous controller and queues a first load, which still has to be released. A
    // reference from an earlier call is no longer valid after this. The store comes from a
    // function that reads the loja member, so set loja before calling.
    ProductListController &abrir() {
        controller = std::make_unique<ProductListController>(
            OrderSeed::helper(), [this] { return loja; }, executor.executor());
        controller->carregarProdutos();
        return *controller;
    }
    QStringList descricoes() const {
        QStringList nomes;
        for (const Produto &p : controller->produtos())
            nomes << p.descricao;
        return nomes;
    }

    OrderSeed seed;
    ManualExecutor executor;
    std::optional<Loja> loja;
    std::unique_ptr<ProductListController> controller;
};

// A page holds 60 products. Fewer than that means the end, so no further load is queued. Exactly
// 60 can't tell, so one more page is asked for, and its being empty ends the list.
TEST_F(ProductListControllerTest, PagesOfSixtyUntilAShortOrEmptyPage) {
    produtos(12);
    ProductListController &c = abrir();
    EXPECT_TRUE(c.carregando());
    executor.liberarTodas();
    EXPECT_EQ(c.produtos().size(), 12);
    EXPECT_FALSE(c.temMais());
    c.carregarProximaPagina();
    EXPECT_EQ(executor.pendentes(), 0) << "a short page is the last";

    seed.db().update(QStringLiteral("DELETE FROM produtos WHERE descricao LIKE 'Item%'"));
    produtos(60);
    c.carregarProdutos();
    executor.liberarTodas();
    EXPECT_EQ(c.produtos().size(), 60);
    EXPECT_TRUE(c.temMais());
    c.carregarProximaPagina();
    c.carregarProximaPagina();
    EXPECT_EQ(executor.pendentes(), 1) << "never two next-page loads at once";
    EXPECT_TRUE(c.carregandoMais());
    executor.liberarTodas();
    EXPECT_EQ(c.produtos().size(), 60);
    EXPECT_FALSE(c.temMais());
    EXPECT_FALSE(c.carregandoMais());
    // The empty second page still counts as loaded.
    EXPECT_EQ(c.pagina(), 2);
}

TEST_F(ProductListControllerTest, OnlyTheNewestGenerationIsApplied) {
    produtos(130);
    seed.produto(QStringLiteral("Arroz Integral"));
    ProductListController &c = abrir();
    executor.liberarTodas();
    ASSERT_TRUE(c.temMais());

    // A next page in flight, then three keystrokes; the answers come back newest first.
    c.carregarProximaPagina();
    c.setBusca(QStringLiteral("A"));
    c.setBusca(QStringLiteral("Ar"));
    c.setBusca(QStringLiteral("Arr"));
    // One next page and one first page for each of the three terms: changing the term queues a
    // load at once and doesn't cancel those waiting.
    ASSERT_EQ(executor.pendentes(), 4);
    // Index 3 is the last one queued, the load for "Arr". The older ones are released after it and
    // must not replace its result or append to it.
    executor.liberar(3);
    EXPECT_EQ(descricoes(), (QStringList{"Arroz Integral", "Arroz Tipo 1 5kg"}));
    executor.liberarTodas();
    EXPECT_EQ(descricoes(), (QStringList{"Arroz Integral", "Arroz Tipo 1 5kg"}))
        << "older first pages and the old next page are dropped";
    EXPECT_EQ(c.pagina(), 1);
}

// Two spaces match only the name that has two in a row. A trimmed term would be empty and would
// bring the seed's products too.
TEST_F(ProductListControllerTest, ATermOfSpacesIsSearchedAsTyped) {
    seed.produto(QStringLiteral("Feijao  Preto"));
    ProductListController &c = abrir();
    c.setBusca(QStringLiteral("  "));
    executor.liberarTodas();
    EXPECT_EQ(descricoes(), QStringList{"Feijao  Preto"});
}

// Five products exist: the seed's two and these three. Code 12 leaves only the one with a balance
// above 0 in that branch. With the code "A1" or with none there is no branch to filter by, so the
// switch has no effect and all five are listed.
TEST_F(ProductListControllerTest, StockSwitchFiltersByTheStoresCodeReadAsANumber) {
    const qint64 a = seed.produto(QStringLiteral("A com estoque"));
    const qint64 b = seed.produto(QStringLiteral("B zerado"));
    const qint64 d = seed.produto(QStringLiteral("D em outra filial"));
    estoque(a, 12, 5);
    estoque(b, 12, 0);
    estoque(d, 13, 9);
    struct Caso {
        std::optional<QString> codigo;
        qsizetype esperado;
    };
    for (const Caso &caso :
         {Caso{QStringLiteral("12"), 1}, Caso{QStringLiteral("A1"), 5}, Caso{std::nullopt, 5}}) {
        loja = Loja{.id = 1, .nome = QStringLiteral("Centro"), .codigo = caso.codigo};
        ProductListController &c = abrir();
        // The load from abrir() is still waiting, unfiltered; the filtered one queued here is
        // newer and decides the result.
        c.setSomenteComEstoque(true);
        executor.liberarTodas();
        EXPECT_EQ(c.produtos().size(), caso.esperado) << caso.codigo.value_or("none").toStdString();
    }
    EXPECT_EQ(descricoes().size(), 5);
    loja = Loja{.id = 1, .nome = QStringLiteral("Centro"), .codigo = QStringLiteral("12")};
    abrir().setSomenteComEstoque(true);
    executor.liberarTodas();
    EXPECT_EQ(descricoes(), QStringList{"A com estoque"});
}

// Spaces around the number are accepted, but letters, decimals and an empty code give no branch,
// as does having no store at all.
TEST_F(ProductListControllerTest, BranchCodeOfAStore) {
    struct Caso {
        std::optional<QString> codigo;
        std::optional<qint64> esperado;
    };
    for (const Caso &caso : {Caso{QStringLiteral("12"), 12}, Caso{QStringLiteral(" 7 "), 7},
                             Caso{QStringLiteral("A1"), std::nullopt}, Caso{QStringLiteral(""), std::nullopt},
                             Caso{QStringLiteral("1.5"), std::nullopt}, Caso{std::nullopt, std::nullopt}})
        EXPECT_EQ(ProductListController::codFilial(Loja{.codigo = caso.codigo}), caso.esperado)
            << caso.codigo.value_or("none").toStdString();
    EXPECT_EQ(ProductListController::codFilial(std::nullopt), std::nullopt);
}

TEST_F(ProductListControllerTest, AFailedQueryEndsTheLoadingAndTheNextOneTriesAgain) {
    ProductListController &c = abrir();
    executor.liberarTodas();
    // Renaming the table makes the next query fail for real, with no need for a fake database.
    seed.db().execute(QStringLiteral("ALTER TABLE produtos RENAME TO produtos_fora"));
    c.setBusca(QStringLiteral("Arroz"));
    executor.liberarTodas();
    EXPECT_FALSE(c.carregando());
    EXPECT_TRUE(c.produtos().isEmpty());
    EXPECT_TRUE(c.erro().startsWith(QStringLiteral("Erro ao carregar: "))) << c.erro().toStdString();
    EXPECT_FALSE(c.temMais());

    seed.db().execute(QStringLiteral("ALTER TABLE produtos_fora RENAME TO produtos"));
    // The term "Arroz" is still set, so the retry lists only its match, and the earlier error text
    // must be gone.
    c.carregarProdutos();
    executor.liberarTodas();
    EXPECT_EQ(descricoes(), QStringList{"Arroz Tipo 1 5kg"});
    EXPECT_TRUE(c.erro().isEmpty());
}

} // namespace
