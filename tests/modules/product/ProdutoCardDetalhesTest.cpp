/*
 * Checks the details shown on a product card: its price for each table, its stock in a store, and
 * whether price and stock fit inline. The first two tests work on values built in memory, while
 * the last loads the same structure from a seeded database. Prices are compared by position, so
 * the order of the entries is part of what is tested.
 */
#include "modules/product/ProdutoCardDetalhes.h"
#include "support/order/OrderSeed.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

struct PrecoEsperado {
    QString nome;
    double preco;
};

// Stored rows come first, in their own order, followed by a calculated price for each table that
// has no row. With a price of 10, "+" 10% gives 11, "-" 20% gives 8, and a table with no
// percentage keeps 10. Without a price above 0 nothing is calculated and only the stored rows
// remain. A row whose table is unknown is named by its id.
TEST(ProdutoCardDetalhesTest, PriceEntries) {
    const TabelaPreco mais10{.id = 1, .nome = "Varejo", .tipo = "+", .percentual = 10.0};
    const TabelaPreco menos20{.id = 2, .nome = "Atacado", .tipo = "-", .percentual = 20.0};
    const TabelaPreco semPercentual{.id = 3, .nome = "Base"};
    const QList<TabelaPreco> tabelas{mais10, menos20, semPercentual};
    struct Caso {
        const char *nome;
        std::optional<double> preco;
        QList<ProdutoTabelaPreco> linhas;
        QList<PrecoEsperado> esperado;
    };
    const Caso casos[] = {
        {"calculated for every table", 10.0, {}, {{"Varejo", 11.0}, {"Atacado", 8.0}, {"Base", 10.0}}},
        {"a stored row wins over the percentage, read first",
         10.0,
         {{.idProduto = 1, .idTabelaPreco = 2, .preco = 9.99}},
         {{"Atacado", 9.99}, {"Varejo", 11.0}, {"Base", 10.0}}},
        {"a table missing locally",
         10.0,
         {{.idProduto = 1, .idTabelaPreco = 77, .preco = 4.0}},
         {{"Tabela 77", 4.0}, {"Varejo", 11.0}, {"Atacado", 8.0}, {"Base", 10.0}}},
        {"price 0: stored rows only",
         0.0,
         {{.idProduto = 1, .idTabelaPreco = 1, .preco = 3.0}},
         {{"Varejo", 3.0}}},
        {"negative price: stored rows only", -1.0, {}, {}},
        {"no price: stored rows only",
         std::nullopt,
         {{.idProduto = 1, .idTabelaPreco = 3, .preco = 5.0}},
         {{"Base", 5.0}}},
    };
    for (const Caso &caso : casos) {
        const QList<ProdutoCardDetalhes::Preco> precos =
            ProdutoCardDetalhes::montarPrecos(Produto{.id = 1, .preco = caso.preco}, caso.linhas, tabelas);
        // Stops the test when the sizes differ, since the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(precos.size(), caso.esperado.size()) << caso.nome;
        for (qsizetype i = 0; i < precos.size(); ++i) {
            EXPECT_EQ(precos[i].nome, caso.esperado[i].nome) << caso.nome;
            EXPECT_DOUBLE_EQ(precos[i].preco, caso.esperado[i].preco) << caso.nome;
        }
    }
}

// A store finds its stock by its code read as a number. A missing row and an unusable code both
// give 0, while a negative balance is passed on as it is.
TEST(ProdutoCardDetalhesTest, StockOfAStoreAndTheInlineTable) {
    ProdutoCardDetalhes d;
    d.estoques = {{.idProduto = 1, .codFilial = 12, .saldoAtual = 7.5},
                  {.idProduto = 1, .codFilial = 13, .saldoAtual = -2}};
    EXPECT_DOUBLE_EQ(d.estoqueDaLoja(Loja{.codigo = "12"}), 7.5);
    EXPECT_DOUBLE_EQ(d.estoqueDaLoja(Loja{.codigo = "13"}), -2);
    EXPECT_DOUBLE_EQ(d.estoqueDaLoja(Loja{.codigo = "14"}), 0) << "no row";
    EXPECT_DOUBLE_EQ(d.estoqueDaLoja(Loja{.codigo = "X"}), 0) << "not a number";
    EXPECT_DOUBLE_EQ(d.estoqueDaLoja(Loja{}), 0) << "no code";

    const Produto comPreco{.id = 1, .preco = 5.0};
    d.lojas = {Loja{.id = 1, .nome = "Centro", .codigo = "12"}};
    // Inline display needs a price, a single store and no table price. The checks below break one
    // condition at a time.
    EXPECT_TRUE(d.usarPrecoEstoqueInline(comPreco));
    EXPECT_FALSE(d.usarPrecoEstoqueInline(Produto{.id = 1})) << "no price";
    d.lojas.append(Loja{.id = 2, .nome = "Norte", .codigo = "13"});
    EXPECT_FALSE(d.usarPrecoEstoqueInline(comPreco)) << "two stores";
    // Back to one store, so that the table price alone is what turns the next answer to false.
    d.lojas.removeLast();
    d.precosTabelas = {{"Varejo", 5.5}};
    EXPECT_FALSE(d.usarPrecoEstoqueInline(comPreco)) << "a table price";
}

TEST(ProdutoCardDetalhesTest, ReadsEverythingOfOneProductAndNothingWithoutAnId) {
    OrderSeed seed;
    seed.row("lojas", {{"nome", "Centro"}, {"codigo", "2"}});
    seed.row("produtos_estoque",
             {{"id_produto", seed.produtoCaixa}, {"cod_filial", 2}, {"saldo_atual", 4.0}});
    seed.fotoPadrao(seed.produtoCaixa, OrderSeed::pngSolido(QColor(Qt::blue)));
    // The product must exist in the seed, because the optional is read without a check.
    const Produto produto = *OrderSeed::helper().getProduto(seed.produtoCaixa);
    const ProdutoCardDetalhes d = ProdutoCardDetalhes::carregar(OrderSeed::helper(), produto);
    EXPECT_EQ(d.lojas.size(), 1);
    EXPECT_EQ(d.estoques.size(), 1);
    EXPECT_EQ(d.embalagens.size(), 1);
    ASSERT_EQ(d.precosTabelas.size(), 1);
    EXPECT_EQ(d.precosTabelas[0].nome, "Tabela Varejo");
    EXPECT_DOUBLE_EQ(d.precosTabelas[0].preco, 2.75);
    EXPECT_FALSE(d.foto.isEmpty());

    // The store from above is still in the database, so an empty lojas shows that a product
    // without an id stops the reading before stores are loaded.
    const ProdutoCardDetalhes nada =
        ProdutoCardDetalhes::carregar(OrderSeed::helper(), Produto{.descricao = "X"});
    EXPECT_TRUE(nada.lojas.isEmpty());
    EXPECT_TRUE(nada.precosTabelas.isEmpty());
}

} // namespace
