/*
 * Drives the product picker against a real order controller and checks prices, quantities, search,
 * loading, row reuse and rendering. The fixture gives the page callbacks that lead to the
 * controller; what a row sends is noted in chamadas on its way there, so a test can compare the
 * call with the item the order made of it. A row counts in units, boxes or a chosen packaging,
 * while the price it sends is per unit and the order holds units. The page reads the products when
 * it is opened, so a test seeds them first, and a held-back executor makes the loading phase
 * visible.
 */
#include "modules/order/screens/SelecionarProdutoPage.h"
#include "modules/order/OrderFormController.h"
#include "modules/order/widgets/ProdutoPickerRow.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/ManualExecutor.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "support/order/OrderSeed.h"
#include "widgets/Animations.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Drives the picker over a real order state, as the order form wires it.
class SelecionarProdutoPageTest : public testing::Test {
protected:
    // The order of the steps counts: prepararPedidos() comes before the shop and the seller are
    // looked up by their seeded ids, and the application state has its user, shop and seller
    // before the controller loads its data.
    void SetUp() override {
        Animations::setEnabled(false);
        seed.prepararPedidos();
        appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), false);
        appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
        appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
        controller.carregarDados();
    }

    // The products are read at once unless the test holds the read back with its own executor.
    SelecionarProdutoPage &abrir(std::optional<TabelaPreco> tabela = std::nullopt,
                                 worker::Executor executor = ManualExecutor::imediato()) {
        // Without a table the rows show the products' base prices.
        SelecionarProdutoPage::Pedido pedido;
        pedido.tabelaPreco = tabela;
        pedido.onAdicionarProduto = [this](const Produto &p, double q, double u, bool caixa,
                                           const std::optional<ProdutoEmbalagem> &e) {
            // The call is noted before the controller acts on it, so the arguments are kept as the
            // row sent them. Dereferencing the id requires a product that has been stored.
            chamadas.append({*p.id, q, u, caixa, e.has_value()});
            controller.adicionarOuAtualizarProduto(p, q, u, caixa, e);
        };
        pedido.onRemoverProduto = [this](const Produto &p) { controller.removerProduto(p); };
        // The ids are gathered from the controller at the moment of the call, so the page sees
        // additions and removals made after it was opened.
        pedido.idsProdutosNoPedido = [this] {
            QList<qint64> ids;
            for (const PedidoItem &i : controller.itens())
                ids << i.idProduto;
            return ids;
        };
        pedido.buscarItemDoPedido = [this](qint64 id) { return controller.buscarItemDoPedido(id); };
        // Opening again replaces the page, while controller and chamadas carry over. A test that
        // opens it in a loop must clear chamadas itself.
        page = std::make_unique<SelecionarProdutoPage>(OrderSeed::helper(), pedido, std::move(executor));
        page->resize(600, 1000);
        page->show();
        // Lets the pending layout and show events run, so the list has its size before a test asks
        // for rows.
        QApplication::processEvents();
        return *page;
    }
    // Asking for a product outside the view brings its row into view, and that may hand an
    // existing row on to it. Do not hold on to the pointer across a call for another product.
    ProdutoPickerRow *linha(qint64 id) const { return page->linha(id); }
    QLineEdit *campo(qint64 id, const char *nome) const {
        return linha(id)->findChild<QLineEdit *>(QString::fromLatin1(nome));
    }
    QString texto(qint64 id, const char *nome) const {
        return linha(id)->findChild<QLabel *>(QString::fromLatin1(nome))->text();
    }
    // Judged relative to the row, so a label counts as visible when nothing inside the row hides
    // it, whether or not the page itself is on the screen.
    bool visivel(qint64 id, const char *nome) const {
        return linha(id)->findChild<QWidget *>(QString::fromLatin1(nome))->isVisibleTo(linha(id));
    }
    // Sends real key events, so a text of several letters arrives as several edits: typing 36
    // passes through 3. An empty text would send no key and leave the field as it was.
    void digitar(qint64 id, const char *nome, const QString &t) const {
        QLineEdit *e = campo(id, nome);
        e->selectAll(); // typing replaces the selection in one edit
        QTest::keyClicks(e, t);
    }
    void clicar(qint64 id, const char *nome) const {
        linha(id)->findChild<QAbstractButton *>(QString::fromLatin1(nome))->click();
    }

    // One call as the row made it: quantidade counts units, boxes or packages as the row does, and
    // preco is per unit in each case.
    struct Chamada {
        qint64 produto;
        double quantidade;
        double preco;
        bool caixa;
        bool embalagem;
    };
    // The order of these members matters. The application state is built from preferences and
    // clock, and the controller from the application state; the page comes after the controller,
    // so it is destroyed before the object its callbacks lead to.
    OrderSeed seed;
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(9, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    OrderFormController controller{{}, appState, OrderSeed::helper(), clock};
    std::unique_ptr<SelecionarProdutoPage> page;
    QList<Chamada> chamadas;
};

TEST_F(SelecionarProdutoPageTest, PricesFollowTheTableAndTheRowsLabels) {
    const qint64 semPreco = seed.produto("Sem Preço");
    const qint64 cem = seed.produto("Cem", {{"preco", 100.0}});
    const qint64 zerado = seed.produto("Zerado", {{"preco", 40.0}});
    seed.precoTabela(zerado, seed.tabela10, 0);
    // With the table, a product lacking its own row gets the base price plus 10 %: 100 becomes
    // 110. A row with price 0 is a real price and wins, so the product with base 40 shows 0 and
    // not 44.
    const struct {
        qint64 produto;
        bool comTabela;
        const char *preco;
    } cases[] = {
        {seed.produtoUnidade, false, "25.9000"},
        {semPreco, false, "0.0000"},
        {zerado, true, "0.0000"},
        {cem, true, "110.0000"},
        {seed.produtoCaixa, true, "2.7500"},
    };
    for (const auto &caso : cases) {
        abrir(caso.comTabela ? OrderSeed::helper().getTabelaPreco(seed.tabela10) : std::nullopt);
        EXPECT_EQ(campo(caso.produto, "txtPreco")->text(), caso.preco) << caso.produto;
    }

    abrir();
    // In box mode the price field shows the price of the whole box: 12 x 2.50 = 30. A product
    // without a multiple keeps its unit labels.
    page->findChild<QPushButton *>("segCaixa")->click();
    EXPECT_EQ(campo(seed.produtoCaixa, "txtPreco")->text(), "30.0000");
    EXPECT_EQ(texto(seed.produtoCaixa, "lblQuantidade"), "Quantidade (Caixas)");
    EXPECT_EQ(texto(seed.produtoCaixa, "lblPreco"), QString::fromUtf8("Preço (Caixa)"));
    EXPECT_EQ(texto(semPreco, "lblQuantidade"), "Quantidade (UN)");
    EXPECT_TRUE(visivel(semPreco, "lblMultiplo"));
    EXPECT_EQ(texto(semPreco, "lblPreco"), QString::fromUtf8("Preço (Unitário)"));
    EXPECT_TRUE(visivel(semPreco, "lblSemCaixa"));
    EXPECT_EQ(page->findChild<QLabel *>("infoModo")->text(),
              QString::fromUtf8("Modo Caixa: Produtos com múltiplo serão adicionados por caixa. Produtos sem "
                                "múltiplo serão adicionados por unidade."));

    digitar(seed.produtoCaixa, "txtQtd", "2");
    clicar(seed.produtoCaixa, "btnAddRemove");
    ASSERT_EQ(chamadas.size(), 1);
    // The row sends 2 boxes at 30 / 12 = 2.50 a unit. The controller turns them into 24 units, and
    // 24 x 2.50 gives the total of 60.
    EXPECT_EQ(chamadas[0].quantidade, 2);
    EXPECT_EQ(chamadas[0].preco, 2.5);
    EXPECT_TRUE(chamadas[0].caixa);
    EXPECT_EQ(controller.itens()[0].quantidade, 24);
    EXPECT_EQ(controller.itens()[0].valorTotal, 60);
    EXPECT_EQ(linha(seed.produtoCaixa)->findChild<QPushButton *>("btnAddRemove")->text(),
              "REMOVER DO PEDIDO");
    // Product without a box in box mode goes by unit.
    clicar(semPreco, "btnAddRemove");
    EXPECT_EQ(controller.itens()[1].quantidade, 1);
}

TEST_F(SelecionarProdutoPageTest, FieldsTakeWhatMakesSenseAndRefuseTheRest) {
    abrir();
    const qint64 id = seed.produtoUnidade;
    // Gives an empty text while the warning is hidden, so a reason left over in a hidden label
    // does not count.
    const auto aviso = [&] { return visivel(id, "lblAviso") ? texto(id, "lblAviso") : QString(); };
    const QString quantidadeRecusada = QString::fromUtf8("A quantidade deve ser maior que zero.");
    const QString precoRecusado = QString::fromUtf8("Preço inválido: digite um número, como 12.50.");
    digitar(id, "txtPreco", "12,5");
    // The comma turns into a point while typing, but the text is not padded to four decimals.
    EXPECT_EQ(campo(id, "txtPreco")->text(), "12.5");
    EXPECT_EQ(*linha(id)->precoUnitario(), 12.5);
    EXPECT_EQ(aviso(), QString());
    digitar(id, "txtQtd", "1");
    // 1 is the lowest quantity the minus button reaches.
    clicar(id, "btnMenos");
    EXPECT_EQ(campo(id, "txtQtd")->text(), "1");
    // Letters do not become a quantity. The row still stands at 1, so plus leads to 2.
    digitar(id, "txtQtd", "abc");
    clicar(id, "btnMais");
    EXPECT_EQ(campo(id, "txtQtd")->text(), "2");

    // A quantity of 0 or less and a price that is no number are refused with the reason in red;
    // adding then sends nothing, not even the last good price.
    const struct {
        const char *campo;
        const char *texto;
        QString motivo;
    } recusas[] = {
        {"txtQtd", "0", quantidadeRecusada},
        {"txtQtd", "-5", quantidadeRecusada},
        {"txtPreco", "-1", precoRecusado},
        {"txtPreco", "abc", precoRecusado},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.texto);
        // Both fields get good values first, so the reason shown can come only from the one text
        // refused next.
        digitar(id, "txtQtd", "2");
        digitar(id, "txtPreco", "12.5");
        digitar(id, r.campo, r.texto);
        EXPECT_EQ(aviso(), r.motivo);
        clicar(id, "btnAddRemove");
        // The add button must neither clear the reason nor send the row, although the row still
        // holds 12.5 as its last good price.
        EXPECT_EQ(aviso(), r.motivo);
        EXPECT_TRUE(controller.itens().isEmpty());
        EXPECT_FALSE(linha(id)->noPedido());
        EXPECT_EQ(*linha(id)->precoUnitario(), 12.5) << "a refused price changes nothing";
    }
    EXPECT_TRUE(linha(id)
                    ->findChild<QLabel *>("lblAviso")
                    ->styleSheet()
                    .contains(AppTheme::current().colors.error.name()))
        << "in red";
    for (const auto &r : Screenshots::renderLightAndDark(*page, "picker-preco-recusado"))
        EXPECT_TRUE(r.image.rect().contains(linha(id)->findChild<QLabel *>("lblAviso")->geometry()))
            << (r.dark ? "dark" : "light");
    digitar(id, "txtPreco", "12.5");
    EXPECT_EQ(aviso(), QString()) << "a good value clears the reason";
    digitar(id, "txtQtd", "3");
    clicar(id, "btnAddRemove");
    ASSERT_EQ(controller.itens().size(), 1);
    // For a product already in the order an edit goes to the order at once, without the button. A
    // refused text must therefore be stopped in the row, or the item would drop to 0.
    digitar(id, "txtQtd", "0");
    EXPECT_EQ(controller.itens()[0].quantidade, 3) << "the order keeps its quantity";
    EXPECT_EQ(campo(id, "txtQtd")->text(), "0") << "the field keeps the text";
    EXPECT_EQ(aviso(), quantidadeRecusada);
    // Ten digits go through in full, with the order following as they are typed.
    digitar(id, "txtQtd", "1234567890");
    EXPECT_EQ(controller.itens()[0].quantidade, 1234567890.0);
    // The same button removes a product that is in the order.
    clicar(id, "btnAddRemove");
    EXPECT_TRUE(controller.itens().isEmpty());
}

TEST_F(SelecionarProdutoPageTest, SearchByDescriptionBarcodeOrCode) {
    const qint64 abc = seed.produto("Biscoito", {{"codigo_barras", "789ABC1"}});
    abrir();
    // The first term shows that outer spaces and letter case do not matter: it finds the barcode
    // 789ABC1.
    const struct {
        const char *termo;
        QList<qint64> ids;
    } cases[] = {
        {" ABC ", {abc}}, {"b200", {seed.produtoCaixa}}, {"arroz", {seed.produtoUnidade}}, {"zzz", {}}};
    for (const auto &caso : cases) {
        page->findChild<QLineEdit *>("txtBuscaProduto")->setText(QString::fromUtf8(caso.termo));
        EXPECT_EQ(page->idsFiltrados(), caso.ids) << caso.termo;
    }
    EXPECT_EQ(page->findChild<QLabel *>("produtosVazio")->text(), "Nenhum produto encontrado");

    // Typed letter by letter and deleted again (narrowing searches the previous list, deleting
    // reuses earlier lists): always what a plain scan finds.
    const QList<Produto> todos = OrderSeed::helper().getAllProdutos();
    // A missing barcode or code counts as an empty text. The term is compared as given, so it must
    // already be in lower case and without outer spaces, as the terms below are. An empty term is
    // contained in any text and so expects the whole catalogue.
    const auto esperado = [&](const QString &termo) {
        QList<qint64> ids;
        for (const Produto &p : todos)
            if (p.descricao.toLower().contains(termo) ||
                p.codigoBarras.value_or("").toLower().contains(termo) ||
                p.codigo.value_or("").toLower().contains(termo))
                ids << *p.id;
        return ids;
    };
    // The steps narrow, go back, pass through the empty term and narrow again. From 1 to b the new
    // term does not extend the old one, so the previous list is no valid starting point.
    const QStringList termos = {"o", "ol", "ole", "ol", "o", "", "1", "10", "100", "10", "1", "b", "bi"};
    for (const QString &termo : termos) {
        page->findChild<QLineEdit *>("txtBuscaProduto")->setText(termo);
        EXPECT_EQ(page->idsFiltrados(), esperado(termo)) << termo.toStdString();
    }

    // The rows that hang on a product are deleted before the products themselves. The page must
    // then be opened again, and its message is a different one: an empty catalogue is not a search
    // without hits.
    seed.db().executeScript("DELETE FROM produto_embalagens; DELETE FROM produtos_fotos; "
                            "DELETE FROM produtos_tabelas_preco; DELETE FROM produtos;");
    abrir();
    EXPECT_EQ(page->findChild<QLabel *>("produtosVazio")->text(), "Nenhum produto cadastrado");
    Screenshots::renderLightAndDark(*page, "picker-sem-produtos");
    EXPECT_THAT(Screenshots::shownTexts(*page), testing::Contains("Nenhum produto cadastrado"));
}

TEST_F(SelecionarProdutoPageTest, TheProductsAreReadOnAWorkerBehindASpinner) {
    // Looks the page up at each call, so it still works after abrir() has put another page in
    // place.
    const auto carregandoVisivel = [this] {
        return page->findChild<QWidget *>("produtosCarregando")->isVisible();
    };
    ManualExecutor executor;
    // With this executor the read stays queued until liberarTodas(), which leaves time to look at
    // the page while it loads.
    abrir(std::nullopt, executor.executor());
    EXPECT_TRUE(page->carregando());
    EXPECT_TRUE(carregandoVisivel());
    // Typed while the products load: applied once they arrive.
    page->findChild<QLineEdit *>("txtBuscaProduto")->setText("arroz");
    // Searching a list that has not arrived must not end the spinner or pass for an empty result.
    EXPECT_TRUE(carregandoVisivel());
    executor.liberarTodas();
    EXPECT_FALSE(carregandoVisivel());
    EXPECT_EQ(page->idsFiltrados(), QList<qint64>{seed.produtoUnidade});
    EXPECT_NE(linha(seed.produtoUnidade), nullptr);

    // A failed read ends the spinner and says why, in red.
    MessageBar::clearHistory();
    abrir(std::nullopt, executor.executor());
    // The table is renamed after the page has queued its read and before the read runs, so the
    // failure happens in the worker. Renaming keeps the rows, and the next part can put the table
    // back.
    seed.db().executeScript("ALTER TABLE produtos RENAME TO produtos_fora;");
    executor.liberarTodas();
    EXPECT_FALSE(page->carregando());
    EXPECT_FALSE(carregandoVisivel());
    EXPECT_TRUE(page->idsFiltrados().isEmpty());
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_TRUE(MessageHistory::last().text.startsWith("Erro ao carregar: "))
        << MessageHistory::last().text.toStdString();
    // Longer than the prefix alone, so the message does carry a cause.
    EXPECT_GT(MessageHistory::last().text.size(), QString("Erro ao carregar: ").size());
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());

    // Closed before the products arrive: the answer finds no page and is dropped.
    seed.db().executeScript("ALTER TABLE produtos_fora RENAME TO produtos;");
    MessageBar::clearHistory();
    abrir(std::nullopt, executor.executor());
    // The page is destroyed with its read still queued. Running the read afterwards must neither
    // touch the dead page nor show a message.
    page.reset();
    executor.liberarTodas();
    EXPECT_TRUE(MessageBar::history().isEmpty());
}

TEST_F(SelecionarProdutoPageTest, RowsAreHandedOnAsTheListScrolls) {
    // The numbers are padded to two digits, so text order and number order agree: Produto 02 comes
    // before Produto 10.
    for (int i = 0; i < 60; ++i)
        seed.produto(QStringLiteral("Produto %1").arg(i, 2, 10, QChar(u'0')));
    abrir();
    const QList<qint64> ids = page->idsFiltrados();
    // The 60 products added here and the two from the seed.
    ASSERT_EQ(ids.size(), 62);
    // Counts the row widgets that exist, hidden ones included, so it shows whether scrolling
    // creates rows or reuses them.
    const auto linhasCriadas = [this] { return page->findChildren<ProdutoPickerRow *>().size(); };
    const qsizetype antes = linhasCriadas();
    EXPECT_LT(antes, 12) << "about a screenful of rows";

    // A row in view keeps its state while the filter keeps its product in view.
    digitar(ids[1], "txtQtd", "5");
    page->findChild<QLineEdit *>("txtBuscaProduto")->setText("produto");
    page->findChild<QLineEdit *>("txtBuscaProduto")->clear();
    EXPECT_EQ(campo(ids[1], "txtQtd")->text(), "5");
    EXPECT_EQ(linha(ids[1])->quantidade(), 5);

    // Scrolled to the end and back: rows are reused, and a row that left the view starts over;
    // a field being typed in loses the focus with its product.
    page->activateWindow();
    campo(ids[1], "txtQtd")->setFocus();
    // Focus depends on the window becoming active, which the window system may grant late, so the
    // test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return campo(ids[1], "txtQtd")->hasFocus(); }, 60000));
    // Keeps the field itself and not its product. When the row is handed on, this same field
    // serves another product, and if it kept the focus, further keys would change the wrong one.
    QLineEdit *digitando = campo(ids[1], "txtQtd");
    // Goes to the middle, to the last row, back up and finally to the start, so rows are handed on
    // in both directions.
    for (const qint64 id : {ids[40], ids[61], ids[20], ids[1]}) {
        ProdutoPickerRow *l = linha(id);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->isVisible());
        EXPECT_EQ(l->produto().id, id);
        EXPECT_EQ(l->findChild<QLabel *>("lblDescricao")->text(),
                  OrderSeed::helper().getProduto(id)->descricao);
        EXPECT_FALSE(digitando->hasFocus());
    }
    // The 5 typed earlier is gone, since the product was not in the order and its row had left the
    // view.
    EXPECT_EQ(campo(ids[1], "txtQtd")->text(), "1");
    EXPECT_LE(linhasCriadas(), antes + 4);

    // The bar ends where the last product meets the bottom of the list.
    auto *barra = page->findChild<QScrollBar *>("barraProdutos");
    ASSERT_TRUE(barra->isVisible());
    // Set twice with the events processed in between, because the maximum may still move once the
    // last rows are laid out.
    barra->setValue(barra->maximum());
    QApplication::processEvents();
    barra->setValue(barra->maximum());
    ProdutoPickerRow *ultima = linha(ids.last());
    ASSERT_NE(ultima, nullptr);
    EXPECT_TRUE(ultima->isVisible());
    // In Qt bottom() is the last pixel inside the rectangle, so one is added to get the lower
    // edge. Two pixels of rounding are allowed.
    EXPECT_NEAR(ultima->geometry().bottom() + 1, ultima->parentWidget()->height(), 2);
}

TEST_F(SelecionarProdutoPageTest, RowsReadTheOrdersItemAndKeepTheExactQuantity) {
    const Produto caixa = *OrderSeed::helper().getProduto(seed.produtoCaixa);
    // The item is in the order before the page opens, so the row has to start from the order's 24
    // units and not from its usual 1. In boxes of 12 that makes 2.
    controller.adicionarOuAtualizarProduto(caixa, 24, 2.5, false, std::nullopt);
    abrir();
    EXPECT_EQ(campo(seed.produtoCaixa, "txtQtd")->text(), "24");
    page->findChild<QPushButton *>("segCaixa")->click();
    EXPECT_EQ(campo(seed.produtoCaixa, "txtQtd")->text(), "2");

    // 7 units show as 1 box; a price edit keeps the item at 7 units.
    controller.adicionarOuAtualizarProduto(caixa, 7, 2.5, false, std::nullopt);
    // The controller was changed behind the page's back. Switching the mode to and fro makes the
    // row read the item again.
    page->findChild<QPushButton *>("segUnidade")->click();
    page->findChild<QPushButton *>("segCaixa")->click();
    EXPECT_EQ(campo(seed.produtoCaixa, "txtQtd")->text(), "1");
    // 7 / 12 is about 0.58 and shows as 1. If the row sent the number it shows, the price edit
    // would raise the item to 12 units. The typed 36 is the price of a box: 36 / 12 = 3 a unit.
    digitar(seed.produtoCaixa, "txtPreco", "36");
    EXPECT_EQ(controller.itens()[0].quantidade, 7);
    EXPECT_EQ(controller.itens()[0].precoUnitario, 3);

    // A packaging of 6 at 30 over 24 units: 4 packages at 5 per unit.
    controller.adicionarOuAtualizarProduto(caixa, 24, 2.5, false, std::nullopt);
    page->findChild<QPushButton *>("segUnidade")->click();
    auto *chip = linha(seed.produtoCaixa)->findChild<QPushButton *>("chipEmbalagem_0");
    EXPECT_EQ(chip->text(), QString::fromUtf8("Caixa 6 un · R$ 30.00"));
    // Choosing the packaging recounts and reprices the item in the order: 24 / 6 = 4 packages, and
    // 30 / 6 = 5 a unit in place of 2.50.
    chip->click();
    EXPECT_EQ(campo(seed.produtoCaixa, "txtQtd")->text(), "4");
    EXPECT_EQ(controller.itens()[0].quantidade, 24);
    EXPECT_EQ(controller.itens()[0].precoUnitario, 5);
    EXPECT_EQ(texto(seed.produtoCaixa, "lblQuantidade"), "Quantidade (caixas)");

    // A mode switch with a packaging chosen: the row keeps counting packages and sends nothing.
    const qsizetype enviadas = chamadas.size();
    // The chosen packaging outranks the mode. Counted in boxes of 12, the same item would read 2
    // at 60.00.
    for (const char *segmento : {"segCaixa", "segUnidade"}) {
        page->findChild<QPushButton *>(segmento)->click();
        EXPECT_EQ(chamadas.size(), enviadas) << segmento;
        EXPECT_EQ(campo(seed.produtoCaixa, "txtQtd")->text(), "4") << segmento;
        EXPECT_EQ(campo(seed.produtoCaixa, "txtPreco")->text(), "30.0000") << segmento;
        EXPECT_EQ(texto(seed.produtoCaixa, "lblQuantidade"), "Quantidade (caixas)") << segmento;
        EXPECT_EQ(controller.itens()[0].quantidade, 24) << segmento;
        EXPECT_EQ(controller.itens()[0].precoUnitario, 5) << segmento;
    }
}

TEST_F(SelecionarProdutoPageTest, AModeSwitchConvertsTheRowsOwnQuantityAndKeepsItsPrice) {
    abrir();
    const qint64 id = seed.produtoCaixa; // boxes of 12 at 2.50 a unit
    const auto segmento = [&](const char *nome) { page->findChild<QPushButton *>(nome)->click(); };
    const auto campos = [&] {
        return QStringList{campo(id, "txtQtd")->text(), campo(id, "txtPreco")->text()};
    };

    // Not in the order: the one unit it starts with is a twelfth of a box, shown rounded and
    // kept exact (no refusal); 3 boxes at a typed 31.20 a box are 36 units at 2.60, and back.
    segmento("segCaixa");
    EXPECT_EQ(campos(), (QStringList{"0", "30.0000"}));
    // 1 / 12 is about 0.083, which the field rounds to 0. A typed 0 would be refused, but this one
    // comes from the conversion, so no warning may appear and the exact fraction must survive.
    EXPECT_DOUBLE_EQ(linha(id)->quantidade(), 1.0 / 12);
    EXPECT_FALSE(visivel(id, "lblAviso"));
    digitar(id, "txtQtd", "3");
    digitar(id, "txtPreco", "31.2");
    segmento("segUnidade");
    // 3 x 12 = 36 units and 31.20 / 12 = 2.60 a unit. The total is the same before and after,
    // 93.60.
    EXPECT_EQ(campos(), (QStringList{"36", "2.6000"}));
    EXPECT_EQ(linha(id)->quantidade(), 36);
    segmento("segCaixa");
    EXPECT_EQ(campos(), (QStringList{"3", "31.2000"}));
    EXPECT_TRUE(chamadas.isEmpty()) << "a row not in the order sends nothing";
    clicar(id, "btnAddRemove");
    ASSERT_EQ(chamadas.size(), 1);
    // The row is in box mode again, so it sends 3 boxes, yet with the price of a unit.
    EXPECT_EQ(chamadas[0].quantidade, 3);
    EXPECT_DOUBLE_EQ(chamadas[0].preco, 2.6);
    EXPECT_EQ(controller.itens()[0].quantidade, 36);

    // In the order: the switch shows the order's item, its own price included, and sends nothing.
    segmento("segUnidade");
    EXPECT_EQ(campos(), (QStringList{"36", "2.6000"}));
    EXPECT_EQ(chamadas.size(), 1);
    // Typing a quantity sends the price along as well. It must be the 2.60 from the order, since
    // the catalogue's 2.50 would undo the typed price.
    digitar(id, "txtQtd", "48");
    EXPECT_DOUBLE_EQ(controller.itens()[0].precoUnitario, 2.6) << "the typed price stays in the order";
    EXPECT_EQ(controller.itens()[0].quantidade, 48);
}

TEST_F(SelecionarProdutoPageTest, ProductsWithoutTablePriceOrStockAreListedAndAdded) {
    // No row in the table and no base price: the +10 % has nothing to raise. Stock is never a
    // condition: none at all, or 0 in the store's branch.
    const qint64 semPreco = seed.produto("Sem Preço");
    const qint64 semEstoque = seed.produto("Sem Estoque", {{"preco", 8.0}});
    const qint64 zerado = seed.produto("Estoque Zerado", {{"preco", 8.0}});
    // A stock row that says 0, unlike the product before it, which has no stock row at all.
    seed.db().insertRow("produtos_estoque", {{"id_produto", zerado},
                                             {"cod_filial", 1},
                                             {"saldo_atual", 0.0},
                                             {"data_criacao", "2024-01-01T00:00:00.000"}});
    // 8.00 plus 10 % is 8.80, and a missing base price stays 0 and can still be added.
    const struct {
        qint64 produto;
        const char *preco;
        double unitario;
    } cases[] = {{semPreco, "0.0000", 0}, {semEstoque, "8.8000", 8.8}, {zerado, "8.8000", 8.8}};
    for (const auto &caso : cases) {
        // The controller keeps the items of the earlier cases, so just the record of calls starts
        // over, and the item is looked up by product instead of by position.
        chamadas.clear();
        abrir(OrderSeed::helper().getTabelaPreco(seed.tabela10));
        ASSERT_TRUE(page->idsFiltrados().contains(caso.produto)) << caso.produto;
        EXPECT_EQ(campo(caso.produto, "txtPreco")->text(), caso.preco) << caso.produto;
        digitar(caso.produto, "txtQtd", "3");
        clicar(caso.produto, "btnAddRemove");
        ASSERT_EQ(chamadas.size(), 1) << caso.produto;
        EXPECT_EQ(chamadas[0].preco, caso.unitario);
        const std::optional<PedidoItem> item = controller.buscarItemDoPedido(caso.produto);
        ASSERT_TRUE(item) << caso.produto;
        EXPECT_EQ(item->quantidade, 3);
        EXPECT_DOUBLE_EQ(item->precoUnitario, caso.unitario);
        EXPECT_DOUBLE_EQ(item->valorTotal, 3 * caso.unitario);
    }
}

TEST_F(SelecionarProdutoPageTest, APackagingWithoutPackagePriceWaitsForOne) {
    seed.embalagem(seed.produtoUnidade, 5, std::nullopt, "Fardo");
    abrir();
    const qint64 id = seed.produtoUnidade;
    auto *chip = linha(id)->findChild<QPushButton *>("chipEmbalagem_0");
    EXPECT_EQ(chip->text(), QString::fromUtf8("Fardo · R$ —"));
    chip->click();
    // The field is empty and does not show 0, because 0 is a price a row accepts. An empty field
    // is how the row knows that the price is still to come.
    EXPECT_EQ(campo(id, "txtPreco")->text(), QString());
    Screenshots::renderLightAndDark(*page, "picker-embalagem-sem-preco");
    EXPECT_THAT(
        Screenshots::shownTexts(*linha(id)),
        testing::IsSupersetOf({"Preço (Fardo): R$ —/un · Pacote R$ —", "Fardo · R$ —", "Preço (Caixa)"}));
    digitar(id, "txtQtd", "2");
    // A quantity alone is not enough: the row keeps the call back and asks for the price.
    clicar(id, "btnAddRemove");
    EXPECT_TRUE(chamadas.isEmpty()) << "sent without a price";
    EXPECT_TRUE(controller.itens().isEmpty());
    EXPECT_EQ(texto(id, "lblAviso"), QString::fromUtf8("Informe o preço."));

    digitar(id, "txtPreco", "100");
    clicar(id, "btnAddRemove");
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].quantidade, 2);
    // 100 for a package of 5 units is 20 a unit, and 2 packages make 10 units in the order.
    EXPECT_EQ(chamadas[0].preco, 20) << "the package price over its 5 units";
    EXPECT_TRUE(chamadas[0].embalagem);
    ASSERT_EQ(controller.itens().size(), 1);
    EXPECT_EQ(controller.itens()[0].quantidade, 10);
}

TEST_F(SelecionarProdutoPageTest, RendersInLightAndDark) {
    // Put in the order before the page opens, so one row shows the removal button and the other
    // the add button in the same picture.
    controller.adicionarOuAtualizarProduto(*OrderSeed::helper().getProduto(seed.produtoUnidade), 3, 25.9,
                                           false, std::nullopt);
    abrir();
    // Tells whether a widget is filled with the theme's primary colour, which is how the chosen
    // segment, the chosen packaging and the add button stand out.
    const auto cheio = [&](const Screenshots::Rendered &r, const QWidget *parte) {
        return Screenshots::isPrimary(Screenshots::fillOf(r, *page, *parte, 6));
    };
    const auto botao = [this](qint64 id) { return linha(id)->findChild<QWidget *>("btnAddRemove"); };
    for (const auto &r : Screenshots::renderLightAndDark(*page, "picker-unidade")) {
        // The product already in the order offers its removal in red; the other its adding.
        EXPECT_TRUE(Screenshots::isRed(Screenshots::fillOf(r, *page, *botao(seed.produtoUnidade), 6)))
            << r.dark;
        EXPECT_TRUE(cheio(r, botao(seed.produtoCaixa))) << r.dark;
        EXPECT_TRUE(cheio(r, page->findChild<QWidget *>("segUnidade"))) << r.dark;
        EXPECT_FALSE(cheio(r, page->findChild<QWidget *>("segCaixa"))) << r.dark;
    }
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Modo Unidade: Todos os produtos serão adicionados por unidade.",
                                       "Arroz Tipo 1 5kg", "Óleo de Soja 900ml", "REMOVER DO PEDIDO",
                                       "Adicionar ao Pedido"}));
    page->findChild<QPushButton *>("segCaixa")->click();
    // The product is not in the order here, so the chip changes just the row: the price field goes
    // to the package's 30.0000.
    linha(seed.produtoCaixa)->findChild<QPushButton *>("chipEmbalagem_0")->click();
    for (const auto &r : Screenshots::renderLightAndDark(*page, "picker-caixa-embalagem")) {
        EXPECT_TRUE(cheio(r, page->findChild<QWidget *>("segCaixa"))) << r.dark;
        EXPECT_TRUE(cheio(r, linha(seed.produtoCaixa)->findChild<QWidget *>("chipEmbalagem_0"))) << r.dark;
    }
    EXPECT_THAT(
        Screenshots::shownTexts(*linha(seed.produtoCaixa)),
        testing::IsSupersetOf({"Caixa 6 un · R$ 30.00", "Quantidade (caixas)", "Preço (Caixa)", "30.0000"}));
    page->findChild<QLineEdit *>("txtBuscaProduto")->setText("zzz");
    Screenshots::renderLightAndDark(*page, "picker-vazio");
    const auto vazio = Screenshots::shownTexts(*page);
    // The search text is among the shown texts because the field is still holding it. The product
    // names must be gone, so no reused row may stay visible behind the empty message.
    EXPECT_THAT(vazio, testing::IsSupersetOf({"zzz", "Nenhum produto encontrado"}));
    EXPECT_THAT(vazio, testing::Not(testing::Contains("Arroz Tipo 1 5kg")));
}

} // namespace
