/*
 * Exercises the product list page against a seeded database, with the list queries held back so
 * that loading, full, empty and failed states can each be looked at. A test seeds rows, opens the
 * page through abrir, lets the queries run with consultas.liberarTodas and then looks widgets up
 * by object name. Card details travel through a second executor, by default an immediate one, so
 * their results are polled for. The last test takes the real way in from the home screen and waits
 * for results instead of releasing queries by hand.
 */
#include "modules/product/screens/ProductListPage.h"
#include "modules/product/ProductListController.h"
#include "modules/product/widgets/CarrosselTabela.h"
#include "modules/product/widgets/ProdutoCard.h"
#include "screens/HomePageFixture.h"
#include "support/ManualExecutor.h"
#include "support/Screenshots.h"
#include "support/order/OrderSeed.h"
#include "widgets/ToggleSwitch.h"

#include <QAction>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Selects a store with code 12 before the page is built, because abrir hands appState to the
// page's constructor. Tests that need another store, or none, change appState before they call
// abrir.
class ProductListPageTest : public testing::Test {
protected:
    void SetUp() override {
        loja = seed.row("lojas", {{"nome", "Centro"}, {"codigo", "12"}});
        appState.setLoja(OrderSeed::helper().getAllLojas().first());
    }
    // Builds a new page and shows it. The first list query stays in consultas until the test
    // releases it, while the details run at once unless another executor is passed. A second call
    // destroys the page of the first, so references and card pointers taken from that one are dead
    // afterwards.
    ProductListPage &abrir(worker::Executor detalhes = ManualExecutor::imediato()) {
        page = std::make_unique<ProductListPage>(OrderSeed::helper(), appState, consultas.executor(),
                                                 std::move(detalhes));
        // A fixed phone-like size keeps the scroll range and the rendered pictures the same on
        // each run.
        page->resize(480, 800);
        page->show();
        return *page;
    }
    // Asks for visibility relative to the page, so the answer does not depend on the state of the
    // page's own window. A name that is not found also gives false: an EXPECT_FALSE holds both for
    // a hidden widget and for one that was never created.
    bool visivel(const char *nome) const {
        auto *w = page->findChild<QWidget *>(QString::fromLatin1(nome));
        return w && w->isVisibleTo(page.get());
    }
    // Names run "Item 000", "Item 001" and so on. The zero padding to three digits makes text
    // order equal to numeric order.
    void produtos(int n) {
        for (int i = 0; i < n; ++i)
            seed.produto(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')));
    }

    OrderSeed seed;
    qint64 loja = 0;
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(14, 30, 12))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    // Holds the list queries back. pendentes tells how many wait and liberarTodas runs them, which
    // is what lets a test see the page between asking and receiving.
    ManualExecutor consultas;
    // Declared last so that it is destroyed first: the page was built from appState and consultas,
    // which have to outlive it.
    std::unique_ptr<ProductListPage> page;
};

// One page goes through its states in sequence, each step starting from what the previous one
// left, so the order of the blocks matters.
TEST_F(ProductListPageTest, StatesOfTheList) {
    produtos(58); // 60 with the seed's two
    ProductListPage &p = abrir();
    EXPECT_TRUE(visivel("filtroEstoque"));
    EXPECT_FALSE(visivel("avisoSemLoja"));
    EXPECT_FALSE(visivel("listaProdutos")) << "a spinner while the first page loads";
    consultas.liberarTodas();
    EXPECT_TRUE(visivel("listaProdutos"));
    EXPECT_EQ(p.cards().size(), 60);
    // A first page of exactly 60 rows does not tell whether more follow, so the spinner stays
    // under the list. Only the next query, which finds nothing, settles it.
    EXPECT_TRUE(visivel("spinnerMais"));
    // Reaching the maximum of the scroll bar is what queues the next page; nothing else in the
    // test asks for it.
    p.lista()->verticalScrollBar()->setValue(p.lista()->verticalScrollBar()->maximum());
    ASSERT_EQ(consultas.pendentes(), 1) << "the end of the list asks for the next page";
    consultas.liberarTodas();
    EXPECT_FALSE(visivel("spinnerMais")) << "an empty page ends the list";

    // The term matches no product, so the list gets empty with a filter active. That combination
    // shows the hint about adjusting the filters next to the empty text.
    p.findChild<QLineEdit *>("txtBusca")->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(p.findChild<QAction *>("acaoLimparBusca")->isVisible());
    consultas.liberarTodas();
    EXPECT_TRUE(visivel("lblVazio"));
    EXPECT_TRUE(visivel("lblAjustarFiltros"));
    p.findChild<QAction *>("acaoLimparBusca")->trigger();
    EXPECT_EQ(p.controller().busca(), QString());
    // Renaming the table makes the product query fail without losing rows, and renaming it back
    // undoes the failure. Nothing is released between clearing the term and this line, so whatever
    // is waiting meets the missing table.
    seed.db().execute(QStringLiteral("ALTER TABLE produtos RENAME TO produtos_fora"));
    p.recarregar();
    consultas.liberarTodas();
    EXPECT_FALSE(visivel("listaProdutos"));
    // An ASSERT, because the next line dereferences the label and visivel has already proved that
    // it exists.
    ASSERT_TRUE(visivel("lblErro")) << "a failed query ends the spinner with the error";
    EXPECT_TRUE(p.findChild<QLabel *>("lblErro")->text().startsWith("Erro ao carregar: "));
    seed.db().execute(QStringLiteral("ALTER TABLE produtos_fora RENAME TO produtos"));
    // The switch starts a new query from the error state without a call to recarregar. It counts
    // as a filter by itself, so the hint shows although the search term is empty.
    p.findChild<ToggleSwitch *>("swSomenteComEstoque")->click();
    consultas.liberarTodas();
    EXPECT_TRUE(visivel("lblVazio")) << "no product has stock";
    EXPECT_TRUE(visivel("lblAjustarFiltros"));
}

TEST_F(ProductListPageTest, WithoutAStoreANoticeTakesTheSwitchsPlace) {
    // Undoes the selection made in SetUp and has to come before abrir, so that the page opens
    // without a store.
    appState.setLoja(std::nullopt);
    // The rows that belong to products go before the products themselves, so the script also works
    // where foreign keys are enforced.
    seed.db().executeScript(
        QStringLiteral("DELETE FROM produto_embalagens; DELETE FROM produtos_tabelas_preco;"
                       " DELETE FROM produtos_fotos; DELETE FROM produtos;"));
    ProductListPage &p = abrir();
    EXPECT_TRUE(visivel("avisoSemLoja"));
    EXPECT_FALSE(visivel("filtroEstoque"));
    consultas.liberarTodas();
    EXPECT_TRUE(visivel("lblVazio"));
    EXPECT_FALSE(visivel("lblAjustarFiltros")) << "no term and no switch";
    Screenshots::renderLightAndDark(p, QStringLiteral("product-list-no-store"));
    // ElementsAre wants exactly these texts in this order, so a leftover spinner text, hint or
    // switch label would fail here.
    EXPECT_THAT(Screenshots::shownTexts(p),
                testing::ElementsAre("Produtos", "Buscar por código de barras ou descrição",
                                     "Selecione uma loja na tela principal para ver estoque",
                                     "Nenhum produto encontrado"));
}

// Details are remembered per product and store. Filtering and clearing the filter brings the same
// products back and must not read again, while recarregar must forget what was read.
TEST_F(ProductListPageTest, DetailsAreReadOncePerProductAndStore) {
    int leituras = 0;
    // This executor counts its calls and runs work and then done on the calling thread, so a
    // counted read has also delivered its result by the time the call returns.
    ProductListPage &p =
        abrir([&leituras](QObject *, std::function<void()> work, std::function<void()> done) {
            ++leituras;
            work();
            done();
        });
    consultas.liberarTodas();
    // Polled, since releasing the list query does not promise that the detail reads have already
    // been asked for. Two products give two reads.
    QTRY_COMPARE_WITH_TIMEOUT(leituras, 2, 60000);
    for (ProdutoCard *card : p.cards())
        EXPECT_TRUE(card->temDetalhes());
    p.findChild<QLineEdit *>("txtBusca")->setText(QStringLiteral("Arroz"));
    consultas.liberarTodas();
    p.findChild<QLineEdit *>("txtBusca")->clear();
    consultas.liberarTodas();
    // Gives a surplus read the chance to start before the count is checked; without it the check
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(leituras, 2) << "the same products and store again";
    ASSERT_EQ(p.cards().size(), 2);
    EXPECT_TRUE(p.cards()[0]->temDetalhes());
    p.recarregar();
    consultas.liberarTodas();
    // The reload reads both products again: 2 reads before and 2 now make 4.
    QTRY_COMPARE_WITH_TIMEOUT(leituras, 4, 60000);
}

TEST_F(ProductListPageTest, AStoreCodeThatIsNotAWholeNumberFiltersNothingAndMarksEveryCard) {
    // Each product gets stock in branches 1, 12 and 15, the numbers a lenient reading of the codes
    // below would arrive at: "12a" cut to 12, "1.5" to 1, or "1 5" joined to 15. Such a reading
    // would find a stock of 5 and the card would lose its mark.
    for (const QVariantMap &r : seed.db().query(QStringLiteral("SELECT id FROM produtos")))
        for (const int filial : {1, 12, 15})
            seed.row("produtos_estoque",
                     {{"id_produto", r.value("id")}, {"cod_filial", filial}, {"saldo_atual", 5}});
    // Only "12" is a whole number and finds its stock. For the other codes no branch can be looked
    // up, so the stock counts as none and the card is marked.
    const struct {
        const char *codigo;
        bool semEstoque;
    } casos[] = {{"12", false}, {"A1", true}, {"1.5", true}, {"12a", true}, {"1 5", true}};
    for (const auto &caso : casos)
        for (const bool somenteComEstoque : {false, true}) {
            SCOPED_TRACE(std::string(caso.codigo) + (somenteComEstoque ? ", switch on" : ", switch off"));
            // The code is changed in the table and the store read again, because the value set in
            // appState earlier still carries the previous code.
            seed.db().execute(QStringLiteral("UPDATE lojas SET codigo = ?"),
                              {QString::fromLatin1(caso.codigo)});
            appState.setLoja(OrderSeed::helper().getAllLojas().first());
            ProductListPage &p = abrir();
            if (somenteComEstoque)
                p.findChild<ToggleSwitch *>("swSomenteComEstoque")->click();
            // With the switch on, this releases the first load together with whatever the click
            // queued, so the cards below reflect the filtered query.
            consultas.liberarTodas();
            ASSERT_EQ(p.cards().size(), 2) << "every product has stock, or no branch to filter by";
            for (ProdutoCard *card : p.cards()) {
                QTRY_VERIFY_WITH_TIMEOUT(card->temDetalhes(), 60000);
                EXPECT_EQ(card->marcaSemEstoque(), caso.semEstoque);
                // Checks the widget as well as the flag. Visibility is asked relative to the card,
                // so the position in the scrolled list plays no part.
                EXPECT_EQ(card->findChild<QWidget *>("marcaSemEstoque")->isVisibleTo(card), caso.semEstoque);
            }
        }
}

TEST_F(ProductListPageTest, RendersInLightAndDark) {
    // An inline card (one store, no table prices), and one with many tables and packagings.
    seed.db().executeScript(QStringLiteral("DELETE FROM produtos_tabelas_preco; DELETE FROM tabelas_preco;"));
    // Only one of the two products gets stock in the selected store's branch 12, so one picture
    // holds both a marked and an unmarked card.
    seed.row("produtos_estoque",
             {{"id_produto", seed.produtoUnidade}, {"cod_filial", 12}, {"saldo_atual", 42.0}});
    ProductListPage &p = abrir();
    consultas.liberarTodas();
    // The size is tested first, so that the index 1 is not used while the list is still empty.
    QTRY_VERIFY_WITH_TIMEOUT(p.cards().size() == 2 && p.cards()[1]->temDetalhes(), 60000);
    // The product without stock carries the red mark on its photo; the one in stock does not.
    const QWidget *marca = p.cards()[1]->findChild<QWidget *>("marcaSemEstoque");
    // The result is one rendering for each theme. Searching for red only inside the area of the
    // mark keeps red elsewhere on the page from satisfying the check, and r.dark names the theme
    // that failed.
    for (const auto &r : Screenshots::renderLightAndDark(p, QStringLiteral("product-list-inline")))
        EXPECT_TRUE(Screenshots::anyPixel(r, p, *marca, Screenshots::isRed)) << r.dark;
    EXPECT_TRUE(marca->isVisibleTo(&p));
    EXPECT_FALSE(p.cards()[0]->findChild<QWidget *>("marcaSemEstoque")->isVisibleTo(&p));
    // IsSupersetOf ignores order and allows further texts, so labels added to the page later do
    // not break this check.
    EXPECT_THAT(Screenshots::shownTexts(p),
                testing::IsSupersetOf({"Arroz Tipo 1 5kg", "Preço e estoque", "R$ 25.90", "42.00",
                                       "Óleo de Soja 900ml", "R$ 2.50", "0.00", "Embalagens", "Caixa 6 un",
                                       "R$ 30.00", "Por caixa: 6 un"}));

    seed.row("lojas", {{"nome", "Norte"}, {"codigo", "13"}});
    seed.row("lojas", {{"nome", "Sul"}, {"codigo", "14"}});
    // Percentages run from 5 to 30. Table 2 has a percentage of 10 and also its own price of 2.60,
    // and the card is expected to show the 2.60.
    for (int i = 1; i <= 6; ++i) {
        const qint64 tabela = seed.row("tabelas_preco", {{"nome", QStringLiteral("Tabela %1").arg(i)},
                                                         {"tipo", "+"},
                                                         {"percentual", 5.0 * i},
                                                         {"ordem_exibicao", i}});
        if (i == 2)
            seed.precoTabela(seed.produtoCaixa, tabela, 2.6);
    }
    // One packaging with a price and one without, so the rendering covers both kinds of row.
    seed.embalagem(seed.produtoCaixa, 12, 28.8, QStringLiteral("Fardo 12"));
    seed.embalagem(seed.produtoCaixa, 24, std::nullopt);
    // Needed because the details already read for these products would otherwise be used again,
    // without the new stores, tables and packagings.
    p.recarregar();
    consultas.liberarTodas();
    QTRY_VERIFY_WITH_TIMEOUT(p.cards().size() == 2 && p.cards()[1]->temDetalhes(), 60000);
    auto *precos = p.cards()[1]->findChild<CarrosselTabela *>(QStringLiteral("tabela_Preços"));
    ASSERT_NE(precos, nullptr);
    // The layout depends on the width the table receives, which is settled by the event loop after
    // the cards are built. The price columns are expected not to fit a page 480 px wide.
    QTRY_VERIFY_WITH_TIMEOUT(precos->layoutAtual().rola, 60000);
    Screenshots::renderLightAndDark(p, QStringLiteral("product-list-tables"));
    EXPECT_THAT(Screenshots::shownTexts(*p.cards()[1]),
                testing::IsSupersetOf({"Preços", "Revenda", "Tabela 2", "R$ 2.50", "R$ 2.60", "Estoque",
                                       "Centro", "Norte", "Sul"}));

    p.findChild<QLineEdit *>("txtBusca")->setText(QStringLiteral("nada disso"));
    consultas.liberarTodas();
    Screenshots::renderLightAndDark(p, QStringLiteral("product-list-empty"));
    // The exact list also proves that no text of an earlier card is left on the page.
    EXPECT_THAT(Screenshots::shownTexts(p),
                testing::ElementsAre("Produtos", "Buscar por código de barras ou descrição", "nada disso",
                                     "Mostrar apenas produtos com estoque", "Nenhum produto encontrado",
                                     "Tente ajustar os filtros"));
}

// A person on the home screen: "Produtos", a search, more on scrolling, the stock switch.
class ProductListFromHomeTest : public HomePageFixture {};

// Takes the way of a user through login, home card, scrolling, typing and switch. The numbers are
// chosen so that each step leaves a different count: 60, 70, 10 and 1.
TEST_F(ProductListFromHomeTest, SearchScrollAndSwitch) {
    for (int i = 0; i < 70; ++i) {
        const qint64 id = helper().database()->insertRow(
            "produtos", {{"descricao", QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'))},
                         {"data_criacao", "2025-03-10T09:00:00.000"}});
        // Items 000, 010, 020 and so on up to 060 get stock in branch 7. Of the ten items that the
        // later search finds, only "Item 060" is among them.
        if (i % 10 == 0)
            helper().database()->insertRow("produtos_estoque", {{"id_produto", id},
                                                                {"cod_filial", 7},
                                                                {"saldo_atual", 3.0},
                                                                {"data_criacao", "2025-03-10T09:00:00.000"}});
    }
    login();
    HomePage *home = abrirHome();
    appState.setLoja(helper().getLoja(centro)); // code "007": branch 7
    card(home, "produtos")->click();
    // qobject_cast gives null when the navigator shows another kind of page, which the ASSERT
    // turns into a clean stop.
    auto *p = qobject_cast<ProductListPage *>(navigator.currentPage());
    ASSERT_NE(p, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(p->cards().size(), 60, 60000);
    QScrollBar *barra = p->lista()->verticalScrollBar();
    // The range is known only after the cards are laid out. Setting the value earlier would leave
    // the bar at 0 and the next page would not be asked for.
    QTRY_VERIFY_WITH_TIMEOUT(barra->maximum() > 0, 60000);
    barra->setValue(barra->maximum());
    QTRY_COMPARE_WITH_TIMEOUT(p->cards().size(), 70, 60000);

    // Typed key by key, so the term passes through shorter forms. "Item 0" still matches all 70
    // products; the final 6 narrows them to 060 to 069, and the wait steps over the results in
    // between.
    QTest::keyClicks(p->findChild<QLineEdit *>("txtBusca"), "Item 06");
    QTRY_COMPARE_WITH_TIMEOUT(p->cards().size(), 10, 60000);
    EXPECT_EQ(p->cards().first()->produto().descricao, "Item 060");
    p->findChild<ToggleSwitch *>("swSomenteComEstoque")->click();
    QTRY_COMPARE_WITH_TIMEOUT(p->cards().size(), 1, 60000);
    EXPECT_EQ(p->cards().first()->produto().descricao, "Item 060");
    QTRY_VERIFY_WITH_TIMEOUT(p->cards().first()->temDetalhes(), 60000);
    EXPECT_FALSE(p->cards().first()->marcaSemEstoque());

    emit p->backRequested();
    // Compares pointers: going back must show the same HomePage object and not a newly built one.
    EXPECT_EQ(navigator.currentPage(), home);
}

} // namespace
