/*
 * Tests the product card and its scrolling table by themselves, from values written in the test,
 * with no database or page around them. A card is built from a product and an optional store,
 * receives its details through setDetalhes, and is then read back through the object names of its
 * tables and labels. The last test covers the table alone: first the arithmetic of column width
 * and arrows, then the same numbers on a shown widget.
 */
#include "modules/product/widgets/ProdutoCard.h"
#include "modules/product/widgets/CarrosselTabela.h"
#include "support/Screenshots.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The store code is text, while stock rows carry a number. Code "12" belongs to the rows with
// codFilial 12, and the tests below rely on that match.
const Loja kCentro{.id = 1, .nome = "Centro", .codigo = "12"};
const Loja kNorte{.id = 2, .nome = "Norte", .codigo = "13"};

// Returns null when the card has no table with this title, which callers use as the sign that the
// table was left out.
CarrosselTabela *tabela(QWidget &card, const QString &titulo) {
    return card.findChild<CarrosselTabela *>(QStringLiteral("tabela_") + titulo);
}

// Headings from left to right. Each index below colunas() must have its label, since the lookup is
// dereferenced directly.
QStringList cabecalhos(CarrosselTabela *t) {
    QStringList textos;
    for (int i = 0; i < t->colunas(); ++i)
        textos << t->findChild<QLabel *>(QStringLiteral("cabecalho_%1").arg(i))->text();
    return textos;
}

// Collects the texts of all labels with this name at any depth below w, which must not be null.
QStringList textos(QWidget *w, const char *nome) {
    QStringList lista;
    for (QLabel *l : w->findChildren<QLabel *>(QString::fromLatin1(nome)))
        lista << l->text();
    return lista;
}

TEST(ProdutoCardTest, TablesFollowThePriceTheTablePricesAndTheStores) {
    // What the card is given, followed by what it must show.
    struct Caso {
        const char *nome;
        std::optional<double> preco;
        QList<Loja> lojas;
        QList<ProdutoCardDetalhes::Preco> precos;
        QStringList tabelaPrecos; // headings of "Preços"; empty: no such table
        // True when price and stock share a single table; the underscore avoids the C++ keyword.
        bool inline_;
        // 0 stands for no separate stock table.
        int colunasEstoque;
    };
    // Price and stock share one table only when there is a price, a single store and no table
    // price. Otherwise the stock table has one column per store, and the prices table has
    // "Revenda" if the product has a price, followed by the table prices. With a price of 5.0 and
    // one table price, the headings are "Revenda" and "Varejo", beside one stock column.
    const Caso casos[] = {
        {"one store: price and stock together", 5.0, {kCentro}, {}, {}, true, 0},
        {"two stores: separate tables", 5.0, {kCentro, kNorte}, {}, {"Revenda"}, false, 2},
        {"table prices follow the resale price",
         5.0,
         {kCentro},
         {{"Varejo", 5.5}},
         {"Revenda", "Varejo"},
         false,
         1},
        {"no price: no resale column", std::nullopt, {kCentro}, {{"Tabela 9", 4.0}}, {"Tabela 9"}, false, 1},
        {"no price, no table prices: no prices table", std::nullopt, {kCentro}, {}, {}, false, 1},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ProdutoCard card(Produto{.id = 1, .descricao = "Arroz", .preco = caso.preco}, kCentro);
        card.setDetalhes({.lojas = caso.lojas, .precosTabelas = caso.precos});
        EXPECT_EQ(tabela(card, "Preço e estoque") != nullptr, caso.inline_);
        CarrosselTabela *precos = tabela(card, "Preços");
        // An absent table is turned into an empty list, so that one comparison covers both a
        // missing table and wrong headings.
        EXPECT_EQ(precos ? cabecalhos(precos) : QStringList{}, caso.tabelaPrecos);
        CarrosselTabela *estoque = tabela(card, "Estoque");
        EXPECT_EQ(estoque ? estoque->colunas() : 0, caso.colunasEstoque);
    }
}

TEST(ProdutoCardTest, CellsStockMarksAndPackagings) {
    ProdutoCard card(Produto{.id = 1, .descricao = "Arroz", .preco = 12.5}, kCentro);
    EXPECT_TRUE(card.marcaSemEstoque()) << "before the details arrive the stock counts as 0";
    // The selected store has a stock of -3 and the other has 4. The packagings cover a whole size,
    // a fractional one, a size of zero and one without a price.
    card.setDetalhes({.lojas = {kCentro, kNorte},
                      .estoques = {{.codFilial = 12, .saldoAtual = -3}, {.codFilial = 13, .saldoAtual = 4}},
                      .embalagens = {{.codBarra = "789", .embalagem = 12, .precoPacote = 30.0},
                                     {.embalagem = 2.5, .precoPacote = 10.0},
                                     {.embalagem = 0, .precoPacote = 7.0},
                                     {.codBarra = "", .embalagem = 6}}});
    EXPECT_EQ(textos(tabela(card, "Preços"), "lblPreco"), QStringList{"R$ 12.50"});
    // Negative stock is shown as 0.00 and not as -3.00. The order of the cells follows the order
    // of lojas.
    EXPECT_EQ(textos(tabela(card, "Estoque"), "lblEstoque"), (QStringList{"0.00", "4.00"}));
    // The cell without stock is a widget with its own name, so it can be told from a cell that
    // merely shows small numbers.
    EXPECT_NE(tabela(card, "Estoque")->findChild<QWidget *>("estoqueZerado"), nullptr);
    EXPECT_TRUE(card.marcaSemEstoque()) << "negative stock in the selected store";

    struct Linha {
        QString porCaixa, pacote, unidade, barras;
    };
    // The unit price is package price over size with four decimals: 30 / 12 = 2.5000 and 10 / 2.5
    // = 4.0000. With size 0 or no price there is nothing to divide, so the unit label has no text,
    // and a missing price shows as a dash. An empty barcode is treated like an absent one. Sizes
    // are printed without trailing zeros.
    const Linha esperadas[] = {
        {"Por caixa: 12 un", "R$ 30.00", "R$ 2.5000/un", "Cód. barras: 789"},
        {"Por caixa: 2.5 un", "R$ 10.00", "R$ 4.0000/un", ""},
        {"Por caixa: 0 un", "R$ 7.00", "", ""},
        {"Por caixa: 6 un", "—", "", ""},
    };
    // Rows are numbered in the order in which the packagings were given.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QWidget *linha = card.findChild<QWidget *>(QStringLiteral("embalagem_%1").arg(i));
        ASSERT_NE(linha, nullptr);
        EXPECT_EQ(linha->findChild<QLabel *>("lblPorCaixa")->text(), esperadas[i].porCaixa);
        EXPECT_EQ(linha->findChild<QLabel *>("lblPrecoPacote")->text(), esperadas[i].pacote);
        auto *unidade = linha->findChild<QLabel *>("lblPrecoUnidade");
        // A label that was not created and one with an empty text compare alike here; either is
        // accepted.
        EXPECT_EQ(unidade ? unidade->text() : QString(), esperadas[i].unidade);
        auto *barras = linha->findChild<QLabel *>("lblCodBarra");
        EXPECT_EQ(barras ? barras->text() : QString(), esperadas[i].barras);
    }

    // Here the selected store is the one with code 13, whose stock of 4 is enough to keep the mark
    // away.
    ProdutoCard comEstoque(Produto{.id = 2, .descricao = "Feijão"}, kNorte);
    comEstoque.setDetalhes({.lojas = {kNorte}, .estoques = {{.codFilial = 13, .saldoAtual = 4}}});
    EXPECT_FALSE(comEstoque.marcaSemEstoque());
    ProdutoCard semLoja(Produto{.id = 3, .descricao = "Sal"}, std::nullopt);
    EXPECT_FALSE(semLoja.marcaSemEstoque()) << "no store, no mark";
    ProdutoCard lojaSemCodigo(Produto{.id = 3, .descricao = "Sal"},
                              Loja{.id = 5, .nome = "X", .codigo = "A"});
    // The stock of 4 belongs to another store. It must not be borrowed when the selected store's
    // code gives no number.
    lojaSemCodigo.setDetalhes({.lojas = {kNorte}, .estoques = {{.codFilial = 13, .saldoAtual = 4}}});
    EXPECT_TRUE(lojaSemCodigo.marcaSemEstoque()) << "a code that is not a number counts 0";
}

TEST(ProdutoCardTest, NarrowColumnsScrollWithArrows) {
    // Seven columns in 600 px would get about 86 px each, below the width of 120, so they stay at
    // 120 and the table scrolls. Five columns get exactly 600 / 5 = 120 and fit, which is the
    // boundary case.
    EXPECT_EQ(CarrosselTabela::calcularLayout(600, 7).largura, 120);
    EXPECT_TRUE(CarrosselTabela::calcularLayout(600, 7).rola);
    EXPECT_EQ(CarrosselTabela::calcularLayout(600, 5).largura, 120);
    EXPECT_FALSE(CarrosselTabela::calcularLayout(600, 5).rola);
    // Both ends have a tolerance of 0.1 px. At 0.1 the left arrow is still hidden and at 0.11 it
    // shows; on the right, 239.9 of 240 counts as the end and 239.89 does not.
    EXPECT_FALSE(CarrosselTabela::calcularSetas(0.1, 240).esquerda);
    EXPECT_TRUE(CarrosselTabela::calcularSetas(0.11, 240).esquerda);
    EXPECT_TRUE(CarrosselTabela::calcularSetas(239.89, 240).direita);
    EXPECT_FALSE(CarrosselTabela::calcularSetas(239.9, 240).direita);

    QStringList nomes;
    QList<QWidget *> celulas;
    for (int i = 0; i < 7; ++i) {
        nomes << QStringLiteral("Tabela %1").arg(i);
        celulas << new QLabel(QStringLiteral("R$ 1.00"));
    }
    CarrosselTabela t(QStringLiteral("Preços"), Qt::darkGreen, nomes, celulas);
    t.resize(602, 120); // a viewport of 600 inside the 1 px frame
    t.show();
    // An ASSERT, because the widths and scroll positions below are worked out from a viewport of
    // 600.
    ASSERT_EQ(t.rolagem()->viewport()->width(), 600);
    EXPECT_EQ(t.layoutAtual().largura, 120);
    QScrollBar *barra = t.rolagem()->horizontalScrollBar();
    // Seven columns of 120 make 840 px, and 840 - 600 leaves 240 to scroll. Polled, as the range
    // follows the layout.
    QTRY_COMPARE_WITH_TIMEOUT(barra->maximum(), 240, 60000);
    EXPECT_EQ(t.findChild<QLabel *>("cabecalho_3")->width(), 120);
    EXPECT_FALSE(t.findChild<QToolButton *>("btnSetaEsquerda")->isVisible());
    EXPECT_TRUE(t.findChild<QToolButton *>("btnSetaDireita")->isVisible());

    // One click moves by two columns, 2 * 120 = 240, which here is also the end of the range.
    t.findChild<QToolButton *>("btnSetaDireita")->click();
    EXPECT_EQ(t.animacao()->duration(), 300);
    EXPECT_EQ(t.animacao()->endValue().toInt(), 240) << "two columns, within the end";
    // Puts the animation at its last moment directly, so the test does not depend on the real 300
    // ms passing.
    t.animacao()->setCurrentTime(300);
    EXPECT_EQ(barra->value(), 240);
    EXPECT_TRUE(t.findChild<QToolButton *>("btnSetaEsquerda")->isVisible());
    EXPECT_FALSE(t.findChild<QToolButton *>("btnSetaDireita")->isVisible());
    // From 240 the same step of 240 leads back to 0.
    t.rolarEsquerda();
    EXPECT_EQ(t.animacao()->endValue().toInt(), 0);
}

} // namespace
