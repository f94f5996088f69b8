/*
 * Drives the order's item list the way a user and its host would: items go in through setItens,
 * order values go in as texts through a shared PedidoValoresTextos or by key presses in the
 * fields, and the results are read back from labels, badges and summary lines found by object
 * name. The list reports edits, removals and value changes through callbacks, and the fixture
 * answers a removal by changing its own list and handing it back. Expected amounts are literal
 * strings, so the tests pin the arithmetic, the rounding and the wording together. Two tests also
 * render the list in light and dark and look for coloured pixels.
 */
#include "modules/order/widgets/PedidoItensListaWidget.h"
#include "modules/order/PedidoValoresTextos.h"
#include "modules/order/ProdutoCache.h"
#include "modules/order/widgets/PedidoItemCardWidget.h"
#include "modules/order/widgets/PedidoResumoWidget.h"
#include "modules/order/widgets/PedidoValoresWidget.h"
#include "support/Screenshots.h"
#include "support/order/OrderSeed.h"
#include "widgets/Animations.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Shared setup for the tests: a seeded database, the order's value texts, a product cache and a
// visible list wired to them. The itens member is the test's copy of the order, and it reaches the
// widget only when setItens is called again.
class PedidoItensListaWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        // With animations off, a panel's new state can be checked right after the click that opens
        // or closes it.
        Animations::setEnabled(false);
        // The handler removes the item from the test's list and gives the shorter list back, which
        // builds the cards anew. Index i is the zero-based position in itens, so both lists must
        // hold the same order when a remove button is clicked.
        lista.onRemoverItem = [this](int i) {
            itens.removeAt(i);
            lista.setItens(itens);
        };
        lista.onValoresChanged = [this] { ++valoresChanged; };
        lista.resize(560, 900);
        // Qt reports isVisible() as false for any child of a window that was never shown, so the
        // visibility checks need this call.
        lista.show();
    }

    // Builds an item as the order would store it: the caller's extras come first, then product,
    // quantity and price are written over them, and valorTotal is computed last because it depends
    // on those values. Changing a field of the returned item would leave valorTotal stale.
    PedidoItem item(qint64 produto, double quantidade, double preco, PedidoItem extra = {}) {
        extra.idProduto = produto;
        extra.quantidade = quantidade;
        extra.precoUnitario = preco;
        extra.valorTotal =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(extra));
        return extra;
    }
    // Cards are named by zero-based position, so card(0) is the first item although its number
    // label reads 1. The result is null when there is no card at that position.
    QWidget *card(int i) const { return lista.findChild<QWidget *>(QStringLiteral("itemCard_%1").arg(i)); }
    QString texto(QWidget *onde, const char *nome) const {
        auto *label = onde->findChild<QLabel *>(QString::fromLatin1(nome));
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString resumo(const char *linha) const { return lista.resumo()->valor(QString::fromLatin1(linha)); }
    QLineEdit *campo(const char *nome) const {
        return lista.findChild<QLineEdit *>(QString::fromLatin1(nome));
    }
    // Sends real key events, so the field reacts as it does to a user, not as to a text set by
    // code. Selecting everything first makes the new text replace the old one. An empty text has
    // no keys to send, so Backspace deletes the selection instead. The field's panel should be
    // open, since a hidden field can't take the focus.
    void digitar(const char *nome, const QString &texto) {
        QLineEdit *edit = campo(nome);
        edit->setFocus();
        edit->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, texto);
    }

    // Declaration order matters here: the seed exists before the cache asks for its helper, and
    // lista, built from valores and cache, is destroyed before both of them.
    OrderSeed seed;
    PedidoValoresTextos valores;
    ProdutoCache cache{OrderSeed::helper()};
    PedidoItensListaWidget lista{valores, cache};
    QList<PedidoItem> itens;
    int valoresChanged = 0;
};

// Both conditions must hold for the button to be enabled. When both fail, the tooltip names the
// cancelled order, so editing is checked ahead of the clients.
TEST_F(PedidoItensListaWidgetTest, AddButtonFollowsEditingAndClients) {
    const struct {
        bool podeEditar;
        bool temClientes;
        const char *tooltip;
        bool enabled;
    } cases[] = {{true, true, "Adicionar Item", true},
                 {true, false, "É necessário vincular clientes à loja", false},
                 {false, true, "Pedido cancelado - não é possível editar", false},
                 {false, false, "Pedido cancelado - não é possível editar", false}};
    auto *botao = lista.findChild<QToolButton *>("btnAdicionarItem");
    for (const auto &c : cases) {
        lista.setPodeEditar(c.podeEditar);
        lista.setTemClientes(c.temClientes);
        EXPECT_EQ(botao->toolTip(), QString::fromUtf8(c.tooltip));
        EXPECT_EQ(botao->isEnabled(), c.enabled) << c.tooltip;
    }
}

TEST_F(PedidoItensListaWidgetTest, EmptyOrderShowsZeroSubtotalAndTheExpenses) {
    EXPECT_TRUE(lista.findChild<QLabel *>("semItens")->isVisible());
    EXPECT_EQ(lista.findChild<QLabel *>("semItens")->text(), "Nenhum item adicionado");
    EXPECT_EQ(resumo("subtotal"), "R$ 0.00");
    EXPECT_EQ(resumo("total"), "R$ 0.00");
    // Only the shared texts are changed here, with no call on the list, so the summary must follow
    // valores by itself.
    valores.setTexto(PedidoValoresTextos::Campo::frete, "12.5");
    EXPECT_EQ(resumo("frete"), "+ R$ 12.50");
    EXPECT_EQ(resumo("total"), "R$ 12.50");

    // An order discount comes off the expenses too, as far as the total stays at 0 or above.
    using Campo = PedidoValoresTextos::Campo;
    // The freight of 12.5 set above is replaced by 10. Expenses are 10 + 2.5 + 1 = 13.50, and
    // 13.50 - 3 + 2 gives the 12.50 expected below.
    for (const auto &[campo, texto] : {std::pair{Campo::frete, "10"},
                                       {Campo::seguro, "2.5"},
                                       {Campo::outrasDespesas, "1"},
                                       {Campo::descontoValor, "3"},
                                       {Campo::acrescimoValor, "2"}})
        valores.setTexto(campo, QString::fromLatin1(texto));
    EXPECT_EQ(resumo("descontoPedido"), "- R$ 3.00");
    EXPECT_EQ(resumo("acrescimoPedido"), "+ R$ 2.00");
    EXPECT_EQ(resumo("total"), "R$ 12.50");
}

// Covers three kinds of card: a negotiated price, an item with both a discount and an increase,
// and a product id that the database doesn't hold.
TEST_F(PedidoItensListaWidgetTest, CardsShowPricesBadgesAndMissingProducts) {
    itens = {
        item(seed.produtoUnidade, 2, 10, {.precoNegociado = 12.3456}),
        item(seed.produtoCaixa, 2, 10, {.descontoPercentual = 10, .descontoValor = 5, .acrescimoValor = 3}),
        item(9999, 1, 4.5, {.observacoes = QString("sem gelo")})};
    lista.setItens(itens);
    EXPECT_FALSE(lista.findChild<QLabel *>("semItens")->isVisible());

    QWidget *negociado = card(0);
    EXPECT_EQ(texto(negociado, "nomeProduto"), "Arroz Tipo 1 5kg");
    EXPECT_EQ(texto(negociado, "quantidade"), "Qtd: 2.00");
    // The negotiated 12.3456 is shown in place of the unit price of 10, with four decimals where
    // totals have two, and in a heavier font.
    EXPECT_EQ(texto(negociado, "preco"), "Preço: R$ 12.3456");
    EXPECT_TRUE(negociado->findChild<QLabel *>("preco")->styleSheet().contains("font-weight: 600"));
    EXPECT_TRUE(negociado->findChild<QLabel *>("foto")->property("temFoto").toBool());
    EXPECT_EQ(texto(negociado, "numeroItem"), "1");

    QWidget *ajustado = card(1);
    EXPECT_EQ(texto(ajustado->findChild<QWidget *>("badgeDesconto"), "texto"), "Desconto: 10.00% (- R$ 2.00)")
        << "the percentage form wins when both are set";
    EXPECT_EQ(texto(ajustado->findChild<QWidget *>("badgeAcrescimo"), "texto"), "Acréscimo: + R$ 3.00");
    // The base is 2 x 10 = 20. The 10% takes off 2, the R$ 5 is not used, and the increase adds 3,
    // which gives 21.
    EXPECT_EQ(texto(ajustado, "total"), "R$ 21.00");
    EXPECT_EQ(texto(ajustado->findChild<QWidget *>("imagemProduto"), "foto"), QString::fromUtf8("Ó"));

    QWidget *semProduto = card(2);
    EXPECT_EQ(texto(semProduto, "nomeProduto"), "Produto #9999");
    // For an unknown product, imagemProduto is itself a label with the item's number, while on the
    // card before it is a container with a foto label inside.
    EXPECT_EQ(texto(semProduto, "imagemProduto"), "3");
    // Editing needs the product, which can't be found, so that button is disabled. Removal needs
    // only the position and stays possible, or such an item could never leave the order.
    EXPECT_FALSE(semProduto->findChild<QToolButton *>("btnEditarItem")->isEnabled());
    EXPECT_TRUE(semProduto->findChild<QToolButton *>("btnRemoverItem")->isEnabled());
    EXPECT_EQ(texto(semProduto, "observacoes"), "sem gelo");

    // Cards already on screen must react too: the buttons are gone from them, not just disabled,
    // hence the null pointers.
    lista.setPodeEditar(false);
    EXPECT_EQ(card(0)->findChild<QToolButton *>("btnEditarItem"), nullptr);
    EXPECT_EQ(card(0)->findChild<QToolButton *>("btnRemoverItem"), nullptr);
}

// A badge must state the amount that really enters the item's total. A percentage from 0 to 100
// wins over the R$ value, one above 100 is skipped in favour of the R$ value, and a discount in R$
// is cut to the base. With 150% and R$ 30 on a base of 20, the badge says R$ 20.00. An increase in
// R$ has no such limit, so 30 on the same base stays 30.
TEST_F(PedidoItensListaWidgetTest, BadgesShowWhatTheItemTotalApplies) {
    const struct {
        PedidoItem extra;
        const char *desconto;
        const char *acrescimo;
    } cases[] = {
        {{.descontoPercentual = 10, .descontoValor = 5}, "Desconto: 10.00% (- R$ 2.00)", ""},
        {{.descontoPercentual = 150, .descontoValor = 5}, "Desconto: - R$ 5.00", ""},
        {{.descontoPercentual = 150, .descontoValor = 30}, "Desconto: - R$ 20.00", ""},
        {{.descontoPercentual = 150}, "", ""},
        {{.descontoValor = 25}, "Desconto: - R$ 20.00", ""},
        {{.acrescimoPercentual = 10, .acrescimoValor = 5}, "", "Acréscimo: 10.00% (+ R$ 2.00)"},
        {{.acrescimoPercentual = 150, .acrescimoValor = 3}, "", "Acréscimo: + R$ 3.00"},
        {{.acrescimoValor = 30}, "", "Acréscimo: + R$ 30.00"},
    };
    for (const auto &c : cases) {
        const PedidoItem i = item(seed.produtoUnidade, 2, 10, c.extra); // base 20.00
        SCOPED_TRACE(PedidoItemCardWidget::textoBadgeDesconto(i).toStdString() + " | " +
                     PedidoItemCardWidget::textoBadgeAcrescimo(i).toStdString());
        EXPECT_EQ(PedidoItemCardWidget::textoBadgeDesconto(i), QString::fromUtf8(c.desconto));
        EXPECT_EQ(PedidoItemCardWidget::textoBadgeAcrescimo(i), QString::fromUtf8(c.acrescimo));
    }
    // The card shows no badge where the total applies none.
    itens = {item(seed.produtoUnidade, 2, 10, {.descontoPercentual = 150})};
    lista.setItens(itens);
    EXPECT_EQ(card(0)->findChild<QWidget *>("badgeDesconto"), nullptr);
}

TEST_F(PedidoItensListaWidgetTest, EditHandsOverProductAndItemAndRemovalRenumbers) {
    // Quantities run from 1 to 5 and so identify each item after a removal. Odd positions hold
    // produtoCaixa, so card 3 must hand over that product with quantity 4.
    for (int i = 0; i < 5; ++i)
        itens.append(item(i % 2 ? seed.produtoCaixa : seed.produtoUnidade, i + 1, 1));
    lista.setItens(itens);
    std::optional<std::pair<Produto, PedidoItem>> editado;
    // Starts at -1, which is no valid position, so an index that was never delivered can't pass
    // for one.
    int indiceEditado = -1;
    lista.onEditarItem = [&](int indice, const Produto &p, const PedidoItem &i) {
        editado = {p, i};
        indiceEditado = indice;
    };
    card(3)->findChild<QToolButton *>("btnEditarItem")->click();
    ASSERT_TRUE(editado);
    EXPECT_EQ(indiceEditado, 3);
    EXPECT_EQ(editado->first.id, seed.produtoCaixa);
    EXPECT_EQ(editado->second.quantidade, 4);

    card(2)->findChild<QToolButton *>("btnRemoverItem")->click();
    // The cards are replaced while the click of one of their own buttons is still being handled.
    // Running the pending events lets that replacement settle before cards are looked up by name
    // again.
    QApplication::processEvents();
    ASSERT_EQ(itens.size(), 4);
    // The item with quantity 3 stood at position 2 and is gone. The others keep their order, and
    // their numbers close up to 1 to 4.
    const double restantes[] = {1, 2, 4, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texto(card(i), "quantidade"), QStringLiteral("Qtd: %1.00").arg(restantes[i]));
        EXPECT_EQ(texto(card(i), "numeroItem"), QString::number(i + 1));
    }
    // The old fifth card must not linger under its name, or lookups by position would find a card
    // without an item.
    EXPECT_EQ(card(4), nullptr);
}

// Each case starts from items worth 100 - 5 + 3 = 98 and adds order values. An order percentage is
// taken from the subtotal of 100, not from 98: 1% is 1.00, so the tie case ends at 98 - 1 + 3 =
// 100.00. Of the two total lines only the larger side is shown, and at 6 against 6 the increases
// get it. A discount of 500 is cut to the 98 that is there to take.
TEST_F(PedidoItensListaWidgetTest, SummaryLinesFollowTheOrderRules) {
    using C = PedidoValoresTextos::Campo;
    // Subtotal 100, item discounts 5, item increases 3.
    itens = {item(seed.produtoUnidade, 10, 5, {.descontoValor = 5}),
             item(seed.produtoCaixa, 5, 10, {.acrescimoValor = 3})};
    lista.setItens(itens);
    const struct {
        const char *name;
        QList<std::pair<C, QString>> textos;
        QMap<QString, QString> linhas; // empty value: the line is hidden
    } cases[] = {
        {"R$ wins over %",
         {{C::descontoValor, "2"}, {C::descontoPercentual, "10"}},
         {{"descontoItens", "- R$ 5.00"},
          {"descontoPedido", "- R$ 2.00"},
          {"totalDescontos", "- R$ 7.00"},
          {"totalAcrescimos", ""},
          {"total", "R$ 96.00"}}},
        {"tie shows the increases",
         {{C::descontoPercentual, "1"}, {C::acrescimoValor, "3"}},
         {{"totalDescontos", ""},
          {"totalAcrescimos", "+ R$ 6.00"},
          {"acrescimoPedido", "+ R$ 3.00"},
          {"total", "R$ 100.00"}}},
        {"comma texts count as 0 or absent",
         {{C::frete, "1,5"}, {C::descontoPercentual, "10,0"}},
         {{"frete", ""},
          {"descontoPedido", ""},
          {"totalAcrescimos", ""},
          {"totalDescontos", "- R$ 5.00"},
          {"total", "R$ 98.00"}}},
        {"discount above the subtotal gives a zero total",
         {{C::descontoValor, "500"}},
         {{"descontoPedido", "- R$ 98.00"}, {"total", "R$ 0.00"}}},
        {"expenses",
         {{C::frete, "10"}, {C::seguro, "2.5"}, {C::outrasDespesas, " 1 "}},
         {{"frete", "+ R$ 10.00"},
          {"seguro", "+ R$ 2.50"},
          {"outrasDespesas", "+ R$ 1.00"},
          {"total", "R$ 111.50"}}},
    };
    for (const auto &c : cases) {
        // The texts outlive a case, so they are emptied first; otherwise the freight of one case
        // would enter the total of another.
        valores.limpar();
        for (const auto &[campo, texto] : c.textos)
            valores.setTexto(campo, texto);
        EXPECT_EQ(resumo("subtotal"), "R$ 100.00") << c.name;
        for (auto it = c.linhas.constBegin(); it != c.linhas.constEnd(); ++it) {
            // A hidden line must also read as an empty text, so visibility and value are checked
            // against the same expected string.
            EXPECT_EQ(lista.resumo()->findChild<QWidget *>("resumo_" + it.key())->isVisible(),
                      !it.value().isEmpty())
                << c.name << " " << it.key().toStdString();
            EXPECT_EQ(resumo(it.key().toLatin1().constData()), it.value())
                << c.name << " " << it.key().toStdString();
        }
    }
}

// The card and the summary may disagree on purpose: with quantity -2 the card stops at 0.00, while
// the summary carries the -20.00 through. The huge quantity checks that amounts are written out in
// full and not with an exponent.
TEST_F(PedidoItensListaWidgetTest, OddItemsGiveSensibleNumbersInCardAndSummary) {
    const struct {
        const char *name;
        PedidoItem item;
        const char *card;
        const char *subtotal;
        const char *total;
    } cases[] = {
        {"quantity 0", item(seed.produtoUnidade, 0, 10), "R$ 0.00", "R$ 0.00", "R$ 0.00"},
        {"negative quantity", item(seed.produtoUnidade, -2, 10), "R$ 0.00", "R$ -20.00", "R$ -20.00"},
        {"huge quantity", item(seed.produtoUnidade, 1e15, 1), "R$ 1000000000000000.00",
         "R$ 1000000000000000.00", "R$ 1000000000000000.00"},
        {"150 % with R$ 5", item(seed.produtoUnidade, 2, 10, {.descontoPercentual = 150, .descontoValor = 5}),
         "R$ 15.00", "R$ 20.00", "R$ 15.00"},
        {"R$ discount above the base", item(seed.produtoUnidade, 2, 10, {.descontoValor = 25}), "R$ 0.00",
         "R$ 20.00", "R$ 0.00"},
        {"price 0", item(seed.produtoUnidade, 3, 0), "R$ 0.00", "R$ 0.00", "R$ 0.00"},
    };
    for (const auto &c : cases) {
        lista.setItens({c.item});
        EXPECT_EQ(texto(card(0), "total"), c.card) << c.name;
        EXPECT_EQ(resumo("subtotal"), c.subtotal) << c.name;
        EXPECT_EQ(resumo("total"), c.total) << c.name;
    }
}

TEST_F(PedidoItensListaWidgetTest, ValueFieldsEmptyTheirPartnerAndMarkClosedPanels) {
    auto *headerDescontos = lista.findChild<QPushButton *>("headerDescontos");
    auto *badgeDescontos = lista.findChild<QLabel *>("badgeDescontos");
    auto *badgeDespesas = lista.findChild<QLabel *>("badgeDespesas");
    EXPECT_FALSE(badgeDescontos->isVisible());
    // A closed panel's fields exist but are hidden, so they can be found before the panel is
    // opened.
    EXPECT_FALSE(campo("txtDescontoValor")->isVisible()) << "panels start closed";

    valores.setTexto(PedidoValoresTextos::Campo::descontoValor, "10");
    EXPECT_TRUE(badgeDescontos->isVisible());
    headerDescontos->click();
    EXPECT_TRUE(lista.valores()->descontosExpandido());
    EXPECT_FALSE(badgeDescontos->isVisible()) << "an open panel shows no badge";
    EXPECT_EQ(campo("txtDescontoValor")->text(), "10");

    // The counter is reset because the steps above may have raised it. The single key below
    // changes two texts, the typed one and its emptied partner, yet must be reported once.
    valoresChanged = 0;
    digitar("txtDescontoPercentual", "5");
    EXPECT_EQ(campo("txtDescontoValor")->text(), "");
    EXPECT_EQ(valores.texto(PedidoValoresTextos::Campo::descontoValor), "");
    EXPECT_EQ(valores.texto(PedidoValoresTextos::Campo::descontoPercentual), "5");
    EXPECT_EQ(valoresChanged, 1);

    digitar("txtDescontoValor", "3");
    digitar("txtDescontoValor", "");
    EXPECT_EQ(campo("txtDescontoPercentual")->text(), "") << "the % was emptied by the 3";
    // Each of these fields is filled and then emptied, so nothing is left in the panel when the
    // badge is checked after closing it.
    digitar("txtAcrescimoValor", "4");
    digitar("txtAcrescimoValor", "");
    digitar("txtAcrescimoPercentual", "2");
    digitar("txtAcrescimoPercentual", "");
    EXPECT_EQ(campo("txtAcrescimoValor")->text(), "") << "emptying a field leaves its partner as it was";

    headerDescontos->click();
    EXPECT_FALSE(badgeDescontos->isVisible()) << "every field is empty";

    lista.findChild<QPushButton *>("headerDespesas")->click();
    // Typing a comma puts a point in the field, so the freight counts as 1.50. The same text set
    // straight into valores would not count.
    digitar("txtFrete", "1,5");
    EXPECT_EQ(campo("txtFrete")->text(), "1.5");
    EXPECT_EQ(resumo("frete"), "+ R$ 1.50");
    lista.findChild<QPushButton *>("headerDespesas")->click();
    EXPECT_TRUE(badgeDespesas->isVisible());
    valores.setTexto(PedidoValoresTextos::Campo::frete, " ");
    EXPECT_TRUE(badgeDespesas->isVisible()) << "a single space counts as filled";
}

// A negative discount or a percentage over 100 is kept as typed and said to be refused, in red
// at the foot of its panel, open or closed; the summary goes on without it.
TEST_F(PedidoItensListaWidgetTest, AValueTheTotalsDoNotUseIsRefusedInRed) {
    itens = {item(seed.produtoUnidade, 2, 50)};
    lista.setItens(itens);
    auto *erroDescontos = lista.findChild<QWidget *>("erroDescontos");
    auto *erroDespesas = lista.findChild<QWidget *>("erroDespesas");
    ASSERT_NE(erroDescontos, nullptr);
    ASSERT_NE(erroDespesas, nullptr);
    EXPECT_FALSE(erroDescontos->isVisible());
    lista.findChild<QPushButton *>("headerDescontos")->click();
    lista.findChild<QPushButton *>("headerDespesas")->click();
    // One refused value of each kind: negative, above 100% and not a number. The item is worth 2 x
    // 50 = 100, and the total must stay there. The two refusals of the discount panel share one
    // label, a line for each.
    digitar("txtDescontoValor", "-5");
    digitar("txtAcrescimoPercentual", "150");
    digitar("txtFrete", "abc");
    EXPECT_EQ(campo("txtDescontoValor")->text(), "-5") << "kept as typed";
    EXPECT_EQ(resumo("total"), "R$ 100.00");
    EXPECT_TRUE(erroDescontos->isVisible());
    EXPECT_EQ(erroDescontos->findChild<QLabel *>("erroDescontosTexto")->text(),
              QString::fromUtf8("O desconto não pode ser negativo.\nO acréscimo não pode passar de 100%."));
    EXPECT_EQ(erroDespesas->findChild<QLabel *>("erroDespesasTexto")->text(),
              QString::fromUtf8("Frete inválido: digite um número, como 12.50."));
    // The messages make the list taller, so it takes its preferred height before rendering;
    // otherwise they could lie outside the picture.
    lista.resize(560, lista.sizeHint().height());
    for (const auto &r : Screenshots::renderLightAndDark(lista, "pedido-valores-recusados")) {
        EXPECT_TRUE(Screenshots::anyPixel(r, lista, *erroDescontos->findChild<QLabel *>("erroDescontosTexto"),
                                          Screenshots::isRed))
            << r.dark;
        EXPECT_TRUE(Screenshots::anyPixel(r, lista, *erroDespesas->findChild<QLabel *>("erroDespesasTexto"),
                                          Screenshots::isRed))
            << r.dark;
    }

    lista.findChild<QPushButton *>("headerDescontos")->click();
    EXPECT_FALSE(campo("txtDescontoValor")->isVisible());
    EXPECT_TRUE(erroDescontos->isVisible()) << "a closed panel still says what it refuses";
    // Both refused values have to go, since the error area stays for as long as either is refused.
    // The valid 5 then counts: 100 - 5 = 95.
    valores.setTexto(PedidoValoresTextos::Campo::descontoValor, "5");
    valores.setTexto(PedidoValoresTextos::Campo::acrescimoPercentual, "");
    EXPECT_FALSE(erroDescontos->isVisible()) << "gone with the value";
    EXPECT_EQ(resumo("total"), "R$ 95.00");
}

TEST_F(PedidoItensListaWidgetTest, RendersInLightAndDark) {
    itens = {
        item(seed.produtoUnidade, 2, 25.9, {.precoNegociado = 24.5}),
        item(seed.produtoCaixa, 24, 2.5,
             {.descontoPercentual = 10, .acrescimoValor = 3, .observacoes = QString("Entregar na segunda")}),
        item(9999, 1, 4.5)};
    lista.setItens(itens);
    valores.setTexto(PedidoValoresTextos::Campo::frete, "15");
    valores.setTexto(PedidoValoresTextos::Campo::descontoPercentual, "5");
    lista.resize(560, lista.sizeHint().height());
    // Finds a label by its exact text among those that would show with the list. If there is none,
    // the failure is recorded and the whole list is returned, so the caller still has a valid
    // reference. The reference holds only until the cards are rebuilt.
    const auto rotulo = [this](const QString &texto) -> const QWidget & {
        for (const QLabel *l : lista.findChildren<QLabel *>())
            if (l->text() == texto && l->isVisibleTo(&lista))
                return *l;
        ADD_FAILURE() << texto.toStdString();
        return lista;
    };
    for (const auto &r : Screenshots::renderLightAndDark(lista, "pedido-itens-fechado")) {
        // A negotiated price stands out in orange; the order's discount in red.
        EXPECT_TRUE(Screenshots::anyPixel(r, lista, rotulo("Preço: R$ 24.5000"), Screenshots::isOrange))
            << r.dark;
        EXPECT_FALSE(Screenshots::anyPixel(r, lista, rotulo("Preço: R$ 2.5000"), Screenshots::isOrange))
            << r.dark;
        EXPECT_TRUE(Screenshots::anyPixel(r, lista, rotulo("- R$ 5.68"), Screenshots::isRed)) << r.dark;
    }
    // The subtotal is 2 x 24.50 + 24 x 2.50 + 4.50 = 113.50, using the negotiated price. The item
    // discount is 10% of 60 = 6.00, and the order's 5% of 113.50 is 5.675, shown as 5.68. So
    // 113.50 - 6.00 + 3.00 - 5.68 + 15.00 = 119.82.
    const std::vector<std::string> totais = {"Subtotal:",
                                             "R$ 113.50",
                                             "Desconto Itens:",
                                             "- R$ 6.00",
                                             "Desconto Pedido:",
                                             "- R$ 5.68",
                                             "Frete:",
                                             "+ R$ 15.00",
                                             "Total:",
                                             "R$ 119.82",
                                             "Desconto: 10.00% (- R$ 6.00)"};
    const auto fechado = Screenshots::shownTexts(lista);
    EXPECT_THAT(fechado, testing::IsSupersetOf(totais));
    EXPECT_THAT(fechado, testing::IsSupersetOf({"Produto #9999", "Entregar na segunda", "Preenchido"}));
    EXPECT_THAT(fechado, testing::Not(testing::Contains("Outras Despesas")));
    lista.findChild<QPushButton *>("headerDespesas")->click();
    lista.findChild<QPushButton *>("headerDescontos")->click();
    lista.resize(560, lista.sizeHint().height());
    Screenshots::renderLightAndDark(lista, "pedido-itens-valores-abertos");
    const auto abertos = Screenshots::shownTexts(lista);
    // Opening the panels must leave the amounts alone and add the field names and the typed texts
    // "15" and "5", which were hidden before.
    EXPECT_THAT(abertos, testing::IsSupersetOf(totais));
    EXPECT_THAT(abertos, testing::IsSupersetOf(
                             {"Frete", "Seguro", "Outras Despesas", "15", "Desconto", "Acréscimo", "5"}));
}

} // namespace
