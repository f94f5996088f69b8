/*
 * Drives the order item editor as a user would: opens it on a seeded product, types into fields
 * and clicks buttons found by object name, then checks the labels, the message history and the
 * item carried by the `salvo` signal. The fixture owns the open dialog and keeps a copy of the
 * last item it emitted, which stays empty until a save succeeds. Tests that save several times
 * therefore clear that copy between rounds, or an earlier save would pass for the current one.
 * Quantities and prices are typed in units, boxes or packagings, while the saved item is checked
 * in base units.
 */
#include "modules/order/screens/ItemEditorDialog.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "support/order/OrderSeed.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ItemEditorDialogTest : public testing::Test {
protected:
    // The message history is shared by all tests in the process; without this, `ultimaMensagem`
    // could return a message left by an earlier test.
    void SetUp() override { MessageBar::clearHistory(); }

    // Opens the editor for `item` of `idProduto` without a price table.
    void abrir(qint64 idProduto, PedidoItem item, std::optional<TabelaPreco> tabela = std::nullopt) {
        // Overwrites whatever product the item had, so callers give only the quantities and prices
        // they care about.
        item.idProduto = idProduto;
        // The id must exist in the seed, as the result is dereferenced unchecked. The product is
        // kept in the fixture because the dialog outlives this call.
        produto = *OrderSeed::helper().getProduto(idProduto);
        // The new editor is built before `reset` destroys the previous one. 42 is the order id,
        // which the saved item has to bring back in `idPedido`.
        dialog.reset(ItemEditorDialog::abrir(nullptr, OrderSeed::helper(), produto, item, tabela, 42));
        // The `unique_ptr` is the sole owner: a dialog that deleted itself on closing would be
        // deleted twice, and tests still read its fields and result after it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        // Copies the item, so it can be checked after the signal has returned. The connection ends
        // with the dialog, so reopening leaves no second listener.
        QObject::connect(dialog.get(), &ItemEditorDialog::salvo, [this](const PedidoItem &i) { salvo = i; });
    }
    // The name must belong to an existing line edit: `findChild` returns null otherwise, and
    // callers dereference the result.
    QLineEdit *edit(const char *nome) const {
        return dialog->findChild<QLineEdit *>(QString::fromLatin1(nome));
    }
    QString texto(const char *nome) const {
        return dialog->findChild<QLabel *>(QString::fromLatin1(nome))->text();
    }
    // Asks for visibility relative to the dialog, so the answer depends on the widget and its
    // parents inside it and not on whether the dialog itself is still open.
    bool visivel(const char *nome) const {
        return dialog->findChild<QWidget *>(QString::fromLatin1(nome))->isVisibleTo(dialog.get());
    }
    // Looks up the common button base class, so push buttons and tool buttons both match.
    // `click()` runs the connected slots before returning, so the effect can be checked on the
    // next line.
    void clicar(const QString &nome) const { dialog->findChild<QAbstractButton *>(nome)->click(); }
    // Replaces the content through key events instead of `setText`, so the editor reacts to each
    // character as it does for a user, including the comma that some fields turn into a point. An
    // empty text just leaves the field cleared.
    void digitar(const char *nome, const QString &texto) const {
        QLineEdit *e = edit(nome);
        e->selectAll();
        e->del();
        QTest::keyClicks(e, texto);
    }
    // Gives an empty string when nothing was shown since `SetUp`, so a missing message fails the
    // comparison instead of reading past the list.
    QString ultimaMensagem() const {
        const auto h = MessageBar::history();
        return h.isEmpty() ? QString() : h.last().text;
    }

    // Members are destroyed in reverse order: the dialog goes before the product and the seed it
    // was opened with.
    OrderSeed seed;
    Produto produto;
    std::unique_ptr<ItemEditorDialog> dialog;
    std::optional<PedidoItem> salvo;
};

TEST_F(ItemEditorDialogTest, OpensInBoxModeOnlyForWholeBoxesAndKeepsAnUntouchedQuantity) {
    // The product has 12 units to a box at 2.50 each, so 24 opens as 2 boxes at 12 × 2.50 =
    // 30.0000, while 25 and 2.5 are no whole boxes and stay in units. The 13-digit quantity checks
    // that large values are written out in full, not rounded or in exponent form.
    const struct {
        double quantidade;
        bool caixa;
        const char *qtd;
        const char *preco;
        const char *rotulo;
    } cases[] = {{24, true, "2", "30.0000", "Quantidade (Caixas):"},
                 {25, false, "25", "2.5000", "Quantidade (UN):"},
                 {2.5, false, "2.5", "2.5000", "Quantidade (UN):"},
                 {1234567890123, false, "1234567890123", "2.5000", "Quantidade (UN):"}};
    for (const auto &c : cases) {
        salvo.reset();
        abrir(seed.produtoCaixa, {.quantidade = c.quantidade, .precoUnitario = 2.5});
        EXPECT_EQ(dialog->modoCaixa(), c.caixa) << c.quantidade;
        EXPECT_EQ(edit("txtQuantidade")->text(), c.qtd);
        EXPECT_EQ(edit("txtPreco")->text(), c.preco);
        EXPECT_EQ(texto("lblQuantidade"), QString::fromUtf8(c.rotulo));
        clicar("btnSalvar");
        ASSERT_TRUE(salvo) << c.quantidade;
        // Compared exactly, not within a tolerance: the trip from units to text and back, 2 boxes
        // × 12 = 24, must not alter the number.
        EXPECT_EQ(salvo->quantidade, c.quantidade) << "saving without changes stores the same units";
        // The price per box, 30.00, has to be brought back to 2.50 a unit before it is compared
        // with the suggested price; otherwise an untouched box item would be stored as negotiated.
        EXPECT_FALSE(salvo->precoNegociado);
        EXPECT_EQ(salvo->idPedido, 42);
    }
    abrir(seed.produtoCaixa, {.quantidade = 24, .precoUnitario = 2.5});
    EXPECT_EQ(texto("lblInfo"), "1 caixa = 12 UN");
    EXPECT_EQ(texto("lblTotalUnidades"), "Total: 24.0 UN");
    EXPECT_EQ(texto("lblPrecoSugerido"), "Preço sugerido: R$ 2.50");
    EXPECT_EQ(texto("lblProduto"), QString::fromUtf8("Produto: Óleo de Soja 900ml"));
}

TEST_F(ItemEditorDialogTest, RefusesBadQuantitiesAndPricesAndKeepsWhatWasTyped) {
    // Each row has one bad field beside a good one, so the message shows which of the two was
    // refused. A quantity must be above 0, while a price only has to be not negative.
    const struct {
        const char *qtd;
        const char *preco;
        const char *mensagem;
    } cases[] = {{"1,5", "2.5", "Quantidade inválida"}, {"0", "2.5", "Quantidade inválida"},
                 {"-3", "2.5", "Quantidade inválida"},  {"abc", "2.5", "Quantidade inválida"},
                 {"", "2.5", "Quantidade inválida"},    {"2", "-1", "Preço inválido"},
                 {"2", "abc", "Preço inválido"}};
    // One dialog serves all rows, so a refusal also has to leave the editor usable for the next
    // attempt.
    abrir(seed.produtoUnidade, {.quantidade = 1, .precoUnitario = 25.9});
    for (const auto &c : cases) {
        digitar("txtQuantidade", QString::fromUtf8(c.qtd));
        digitar("txtPreco", QString::fromUtf8(c.preco));
        clicar("btnSalvar");
        EXPECT_FALSE(salvo) << c.qtd << " " << c.preco;
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(MessageHistory::last().durationMs, 4000);
        EXPECT_EQ(edit("txtQuantidade")->text(), QString::fromUtf8(c.qtd))
            << "the quantity field turns no comma";
    }
    digitar("txtQuantidade", "2");
    // Unlike the quantity field, the price field turns a typed comma into a point.
    digitar("txtPreco", "12,5");
    EXPECT_EQ(edit("txtPreco")->text(), "12.5");
    digitar("txtPreco", "0");
    clicar("btnSalvar");
    ASSERT_TRUE(salvo);
    // The field is optional: a stored 0.0 means a negotiated price of zero, which differs from
    // having no negotiated price.
    EXPECT_EQ(salvo->precoNegociado, 0.0) << "a price of 0 is accepted";
    EXPECT_EQ(salvo->valorTotal, 0.0);
}

TEST_F(ItemEditorDialogTest, NegotiatedPriceDiscountsAndIncreasesFollowTheModes) {
    // Base is 2 units × price. With a 50 % discount and R$ 3 increase on 2 × 10, the discount
    // comes first: 20 − 10 + 3 = 13; the other order would give 11.50. The typed 25.90004 differs
    // from 25.9 by less than the four decimals shown, so it counts as the suggested price and the
    // total stays 51.80.
    const struct {
        const char *name;
        const char *preco;
        int modoDesconto; // 0 none, 1 %, 2 R$
        const char *desconto;
        int modoAcrescimo;
        const char *acrescimo;
        std::optional<double> negociado;
        std::optional<double> dp, dv, ap, av;
        double total;
    } cases[] = {
        {"same as suggested", "25.90004", 0, "", 0, "", std::nullopt, {}, {}, {}, {}, 51.8},
        {"other price", "24", 0, "", 0, "", 24.0, {}, {}, {}, {}, 48},
        {"100 %", "25.9", 1, "100", 0, "", std::nullopt, 100.0, {}, {}, {}, 0},
        {"R$ of the whole base, as shown", "25.9", 2, "51.80", 0, "", std::nullopt, {}, 51.8, {}, {}, 0},
        {"increase %", "10", 0, "", 1, "10", 10.0, {}, {}, 10.0, {}, 22},
        {"increase R$ and discount %", "10", 1, "50", 2, "3", 10.0, 50.0, {}, {}, 3.0, 13},
        {"0 is no discount", "10", 1, "0", 2, "0", 10.0, {}, {}, {}, {}, 20},
    };
    // Indexed by the mode numbers of the table, 0 none, 1 percentage, 2 R$; the order here and in
    // the next array has to match them.
    const char *desc[] = {"segDescontoNenhum", "segDescontoPercentual", "segDescontoValor"};
    const char *acr[] = {"segAcrescimoNenhum", "segAcrescimoPercentual", "segAcrescimoValor"};
    for (const auto &c : cases) {
        salvo.reset();
        abrir(seed.produtoUnidade, {.quantidade = 2, .precoUnitario = 25.9});
        digitar("txtPreco", c.preco);
        clicar(desc[c.modoDesconto]);
        // Mode 0 has no field to type into.
        if (c.modoDesconto)
            digitar(c.modoDesconto == 1 ? "txtDescontoPercentual" : "txtDescontoValor", c.desconto);
        clicar(acr[c.modoAcrescimo]);
        if (c.modoAcrescimo)
            digitar(c.modoAcrescimo == 1 ? "txtAcrescimoPercentual" : "txtAcrescimoValor", c.acrescimo);
        clicar("btnSalvar");
        ASSERT_TRUE(salvo) << c.name;
        EXPECT_EQ(salvo->precoUnitario, 25.9) << c.name << ": the editor never changes the unit price";
        EXPECT_EQ(salvo->precoNegociado, c.negociado) << c.name;
        // Optionals are compared, so an adjustment typed as 0 must be stored as absent and not as
        // 0.0.
        EXPECT_EQ(salvo->descontoPercentual, c.dp) << c.name;
        EXPECT_EQ(salvo->descontoValor, c.dv) << c.name;
        EXPECT_EQ(salvo->acrescimoPercentual, c.ap) << c.name;
        EXPECT_EQ(salvo->acrescimoValor, c.av) << c.name;
        // The total comes from floating-point products and percentages, so only this one is
        // compared with a tolerance.
        EXPECT_NEAR(salvo->valorTotal, c.total, 1e-9) << c.name;
    }
}

// A discount or increase the item's total would not use as typed is kept as typed, said to be
// refused in red under its field, and stops "Salvar" rather than being stored or dropped.
TEST_F(ItemEditorDialogTest, AnAdjustmentTheTotalWouldNotUseIsRefusedInRed) {
    // The item is worth 2 × 10 = R$ 20.00 in these rows, which is what the R$ 100 discount
    // exceeds. That row must stay last: the checks after the loop go on with its dialog, its
    // refused value and its message.
    const struct {
        const char *segmento;
        const char *campo;
        const char *texto;
        const char *motivo;
    } cases[] = {
        {"segDescontoValor", "txtDescontoValor", "-5", "O desconto não pode ser negativo."},
        {"segDescontoPercentual", "txtDescontoPercentual", "150", "O desconto não pode passar de 100%."},
        {"segDescontoPercentual", "txtDescontoPercentual", "abc",
         "Desconto inválido: digite um número, como 12.50."},
        {"segAcrescimoPercentual", "txtAcrescimoPercentual", "-10", "O acréscimo não pode ser negativo."},
        {"segAcrescimoValor", "txtAcrescimoValor", "2,5,",
         "Acréscimo inválido: digite um número, como 12.50."},
        {"segDescontoValor", "txtDescontoValor", "100",
         "O desconto não pode passar do valor do item (R$ 20.00)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.texto);
        abrir(seed.produtoUnidade, {.quantidade = 2, .precoUnitario = 10});
        clicar(c.segmento);
        digitar(c.campo, QString::fromUtf8(c.texto));
        // The label with the reason is named after its field plus "ErroTexto".
        const auto *linha =
            dialog->findChild<QLabel *>(QString::fromLatin1(c.campo) + QStringLiteral("ErroTexto"));
        ASSERT_NE(linha, nullptr);
        EXPECT_TRUE(linha->isVisibleTo(dialog.get()));
        EXPECT_EQ(linha->text(), QString::fromUtf8(c.motivo));
        // While the value is refused the preview builds no total on it, nor a capped one.
        EXPECT_EQ(texto("previewSubtotal"), "R$ 20.00");
        // A dash stands for the total, so a refused value can't be mistaken for a total of zero.
        EXPECT_EQ(texto("previewTotal"), QString::fromUtf8("R$ —"));
        EXPECT_FALSE(visivel("previewDesconto") || visivel("previewAcrescimo"));
        clicar("btnSalvar");
        EXPECT_FALSE(salvo);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.motivo));
        EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
        // Adjustment fields turn commas into points while typing, so "2,5," is shown as "2.5.",
        // which is still no number.
        EXPECT_EQ(edit(c.campo)->text(), QString::fromUtf8(c.texto).replace(u',', u'.')) << "kept as typed";
    }

    // The reason shows in red and, after "Salvar", above the buttons: never over them.
    dialog->resize(520, 760);
    // Maps a widget's rectangle into dialog coordinates; widgets with different parents can't be
    // compared by their own geometry.
    const auto emDialogo = [this](const QWidget *w) {
        return QRect(w->mapTo(dialog.get(), QPoint()), w->size());
    };
    // The bar is the one raised by the last refused "Salvar" in the loop.
    const QWidget *barra = MessageBar::current(dialog.get());
    ASSERT_NE(barra, nullptr);
    for (const char *botao : {"btnSalvar", "btnCancelar"})
        EXPECT_FALSE(emDialogo(barra).intersects(emDialogo(dialog->findChild<QWidget *>(botao)))) << botao;
    // The same label is read again below, after the quantity changes, to see its text follow.
    const QLabel *vermelha = dialog->findChild<QLabel *>("txtDescontoValorErroTexto");
    for (const auto &r : Screenshots::renderLightAndDark(*dialog, "item-editor-recusado"))
        EXPECT_TRUE(Screenshots::anyPixel(r, *dialog, *vermelha, Screenshots::isRed)) << r.dark;

    // The item's worth follows the quantity and the price as they are typed.
    digitar("txtQuantidade", "4");
    EXPECT_EQ(vermelha->text(), QString::fromUtf8("O desconto não pode passar do valor do item (R$ 40.00)."));
    // The worth becomes 4 × 25 = 100, and a discount equal to it is accepted: the limit is
    // inclusive and the total drops to 0.
    digitar("txtPreco", "25");
    EXPECT_FALSE(visivel("txtDescontoValorErro"));
    EXPECT_EQ(texto("previewDesconto"), "- R$ 100.00");
    EXPECT_EQ(texto("previewTotal"), "R$ 0.00") << "a total again once the value is used";
    clicar("btnSalvar");
    ASSERT_TRUE(salvo);
    EXPECT_EQ(salvo->descontoValor, 100);
    EXPECT_EQ(salvo->valorTotal, 0);
}

TEST_F(ItemEditorDialogTest, PreviewFollowsTheValuesAndModeSwitchesClearThePartner) {
    // Opened with a stored discount, so the preview and the R$ field have to be filled before
    // anything is typed.
    abrir(seed.produtoUnidade, {.quantidade = 2, .precoUnitario = 10, .descontoValor = 3});
    EXPECT_TRUE(visivel("previewPanel"));
    EXPECT_EQ(edit("txtDescontoValor")->text(), "3.00");
    digitar("txtDescontoValor", "5");
    EXPECT_EQ(texto("previewSubtotal"), "R$ 20.00");
    EXPECT_EQ(texto("previewDesconto"), "- R$ 5.00");
    EXPECT_EQ(texto("previewTotal"), "R$ 15.00");
    // Only one kind of discount may hold a value: had the R$ 5 survived the switch, the total
    // below would not be 20 − 10 % = 18.
    clicar("segDescontoPercentual");
    EXPECT_EQ(edit("txtDescontoValor")->text(), "") << "the R$ field is cleared";
    digitar("txtDescontoPercentual", "10");
    EXPECT_EQ(texto("previewTotal"), "R$ 18.00");
    // With neither a discount nor an increase left, the preview has nothing to add and hides.
    clicar("segDescontoNenhum");
    EXPECT_EQ(edit("txtDescontoPercentual")->text(), "");
    EXPECT_FALSE(visivel("previewPanel"));
    clicar("btnMais");
    EXPECT_EQ(edit("txtQuantidade")->text(), "3");
    digitar("txtQuantidade", "1");
    clicar("btnMenos");
    EXPECT_EQ(edit("txtQuantidade")->text(), "1") << "minus stops at 1";
    // Clicking the box switch must not change the mode here, as there is no box size to convert
    // with.
    clicar("segCaixa");
    EXPECT_FALSE(dialog->modoCaixa()) << "a product without boxes stays on units";
}

TEST_F(ItemEditorDialogTest, PackagingsAndBoxesConvertToBaseUnits) {
    // Added before the editor opens, so that its chip is among those built for the product.
    const qint64 semPreco = seed.embalagem(seed.produtoCaixa, 24, std::nullopt);
    abrir(seed.produtoCaixa, {.quantidade = 5, .precoUnitario = 2.5});
    EXPECT_EQ(
        dialog->findChild<QPushButton *>(QStringLiteral("chipEmbalagem_%1").arg(seed.embalagem6))->text(),
        QString::fromUtf8("Caixa 6 un · R$ 30.00"));
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("chipEmbalagem_%1").arg(semPreco))->text(),
              QString::fromUtf8("Caixa 24 un · R$ —"));
    clicar(QStringLiteral("chipEmbalagem_%1").arg(seed.embalagem6));
    EXPECT_EQ(edit("txtQuantidade")->text(), "1");
    // With a packaging the price field holds the price per base unit, 30.00 / 6 = 5.0000, whereas
    // box mode shows the price of the whole box.
    EXPECT_EQ(edit("txtPreco")->text(), "5.0000");
    EXPECT_EQ(texto("lblQuantidade"), "Quantidade (caixas):");
    EXPECT_EQ(texto("lblInfo"), QString::fromUtf8("1 Caixa 6 un = 6 UN · R$ 30.00"));
    EXPECT_FALSE(visivel("segCaixa")) << "the box switch hides while a packaging is chosen";
    digitar("txtQuantidade", "2");
    EXPECT_EQ(texto("lblTotalUnidades"), "Total: 12.0 UN");
    clicar("btnSalvar");
    ASSERT_TRUE(salvo);
    // 2 packagings × 6 units = 12, and 5.00 a unit differs from the suggested 2.50, so it is
    // stored as negotiated.
    EXPECT_EQ(salvo->quantidade, 12);
    EXPECT_EQ(salvo->precoNegociado, 5.0);

    salvo.reset();
    abrir(seed.produtoCaixa, {.quantidade = 5, .precoUnitario = 2.5});
    clicar(QStringLiteral("chipEmbalagem_%1").arg(semPreco));
    // A packaging without a price starts at zero instead of keeping the previous unit price, and
    // saving it untouched stores 24 units at a negotiated 0.
    EXPECT_EQ(edit("txtPreco")->text(), "0.0000");
    clicar("btnSalvar");
    ASSERT_TRUE(salvo);
    EXPECT_EQ(salvo->quantidade, 24);
    EXPECT_EQ(salvo->precoNegociado, 0.0);

    salvo.reset();
    // 36 units are 3 boxes of 12, so the editor opens in box mode; switching to units and back
    // must convert quantity and price both ways without loss.
    abrir(seed.produtoCaixa, {.quantidade = 36, .precoUnitario = 2.5});
    clicar("segUnidade");
    EXPECT_EQ(edit("txtQuantidade")->text(), "36");
    EXPECT_EQ(edit("txtPreco")->text(), "2.5000");
    clicar("segCaixa");
    EXPECT_EQ(edit("txtQuantidade")->text(), "3");
    EXPECT_EQ(edit("txtPreco")->text(), "30.0000");
    clicar("btnSalvar");
    EXPECT_EQ(salvo->quantidade, 36);
}

// A window shorter than the editor: the editor opens inside it, shrunk (its content scrolls),
// not centred over it with its top and title bar above the window's top edge.
TEST_F(ItemEditorDialogTest, OpensInsideAWindowShorterThanItself) {
    QWidget janela;
    const QRect tela = QApplication::primaryScreen()->availableGeometry();
    // At most 960 × 520, and smaller than the available screen area, so the window fits on small
    // displays too.
    janela.setGeometry(tela.left() + 40, tela.top() + 30, std::min(tela.width() - 80, 960),
                       std::min(tela.height() - 60, 520));
    janela.show();
    QApplication::processEvents();
    produto = *OrderSeed::helper().getProduto(seed.produtoUnidade);
    // Calls the factory directly because the fixture's helper passes no window. Declared after
    // `janela`, so it is destroyed first; in the other order a parent window would delete it
    // before the `unique_ptr` does.
    std::unique_ptr<ItemEditorDialog> editor(ItemEditorDialog::abrir(
        &janela, OrderSeed::helper(), produto,
        {.idProduto = seed.produtoUnidade, .quantidade = 2, .precoUnitario = 10}, std::nullopt, 42));
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    // Lets pending show, resize and move events run before the geometry is read.
    QApplication::processEvents();
    ASSERT_TRUE(editor->isVisible());
    // `frameGeometry` includes the title bar and borders, while the window's `geometry` leaves out
    // its own, so the whole editor must lie within the window's client area.
    EXPECT_TRUE(janela.geometry().contains(editor->frameGeometry()))
        << "editor " << editor->frameGeometry().top() << ".." << editor->frameGeometry().bottom()
        << " window " << janela.geometry().top() << ".." << janela.geometry().bottom();
    EXPECT_TRUE(tela.contains(editor->frameGeometry()));
    EXPECT_NEAR(editor->geometry().center().x(), janela.geometry().center().x(), 2) << "centred across";
    editor->findChild<QAbstractButton *>("btnSalvar")->click();
    EXPECT_FALSE(editor->isVisible()) << "its buttons still work";
}

TEST_F(ItemEditorDialogTest, CancelChangesNothing) {
    abrir(seed.produtoUnidade, {.quantidade = 2, .precoUnitario = 10});
    // Leaves a valid change pending, so the cancel has something to discard.
    digitar("txtQuantidade", "9");
    clicar("btnCancelar");
    EXPECT_FALSE(salvo);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ItemEditorDialogTest, RendersInLightAndDark) {
    // The preview look works out as 4 × 25.90 = 103.60, less 10 % = 10.36, plus 2.00 = 95.24. Rows
    // are matched by position with the expected texts below.
    const struct {
        const char *name;
        qint64 produto;
        PedidoItem item;
        bool embalagem;
    } looks[] = {
        {"item-editor-unidade", seed.produtoUnidade, {.quantidade = 3, .precoUnitario = 25.9}, false},
        {"item-editor-caixa", seed.produtoCaixa, {.quantidade = 24, .precoUnitario = 2.5}, false},
        {"item-editor-embalagem", seed.produtoCaixa, {.quantidade = 6, .precoUnitario = 2.5}, true},
        {"item-editor-preview",
         seed.produtoUnidade,
         {.quantidade = 4, .precoUnitario = 25.9, .descontoPercentual = 10, .acrescimoValor = 2},
         false},
    };
    // What each look shows, in the order above.
    const std::vector<std::string> textos[] = {
        {"Produto: Arroz Tipo 1 5kg", "Quantidade (UN):", "3", "25.9000", "Preço sugerido: R$ 25.90",
         "Sem Desconto", "Sem Acréscimo"},
        {"Produto: Óleo de Soja 900ml", "1 caixa = 12 UN", "Quantidade (Caixas):", "2", "Total: 24.0 UN",
         "30.0000"},
        {"1 Caixa 6 un = 6 UN · R$ 30.00", "Quantidade (caixas):", "1", "Total: 6.0 UN", "5.0000"},
        {"Desconto (%)", "10.00", "Acréscimo (R$)", "2.00", "Subtotal:", "R$ 103.60",
         "Desconto:", "- R$ 10.36", "Acréscimo:", "+ R$ 2.00", "Total:", "R$ 95.24"},
    };
    for (size_t i = 0; i < std::size(looks); ++i) {
        const auto &look = looks[i];
        abrir(look.produto, look.item);
        // 6 units are no whole box of 12, so the item opens in units; the packaging is chosen only
        // by clicking its chip.
        if (look.embalagem)
            clicar(QStringLiteral("chipEmbalagem_%1").arg(seed.embalagem6));
        dialog->resize(520, 900);
        // Null for a product that doesn't have this packaging, hence the checks before it is used.
        const QWidget *chip =
            dialog->findChild<QWidget *>(QStringLiteral("chipEmbalagem_%1").arg(seed.embalagem6));
        for (const auto &r : Screenshots::renderLightAndDark(*dialog, QString::fromLatin1(look.name))) {
            // The chosen packaging's chip is the filled one.
            if (chip && chip->isVisible()) {
                // Tested in both directions: the chip must be filled when chosen and must not be
                // when it isn't.
                EXPECT_EQ(Screenshots::isPrimary(Screenshots::fillOf(r, *dialog, *chip, 4)), look.embalagem)
                    << look.name << " " << r.dark;
            }
        }
        // A superset is enough, so other labels and buttons may appear without breaking the test.
        EXPECT_THAT(Screenshots::shownTexts(*dialog), testing::IsSupersetOf(textos[i])) << look.name;
        EXPECT_EQ(chip != nullptr && chip->isVisible(), look.produto == seed.produtoCaixa) << look.name;
    }
}

} // namespace
