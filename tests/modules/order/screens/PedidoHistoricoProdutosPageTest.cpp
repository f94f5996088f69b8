/*
 * Runs the page of a client's formerly ordered products against a seeded database and checks its
 * cards, its editors and what it hands to the order. The fixture writes orders straight into the
 * tables, opens the page with a callback in place of the order, and then works the widgets by
 * object name. The callback records what it receives in entregues and answers from respostas, so a
 * test can script an order that accepts, asks or refuses. Orders have to be seeded before the page
 * is opened, or be followed by a reload. Two further tests cover the static formatters and the
 * rendering in both themes.
 */
#include "modules/order/screens/PedidoHistoricoProdutosPage.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "support/order/OrderSeed.h"
#include "widgets/MessageBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The lookups return pointers into the current page, so they go stale once abrir() replaces it.
class PedidoHistoricoProdutosPageTest : public testing::Test {
protected:
    // The message history outlives a single page, so it is emptied here; otherwise a message from
    // an earlier test could satisfy or spoil a check. The seller and the shop are seeded once
    // because the orders written by pedido() refer to them.
    void SetUp() override {
        MessageBar::clearHistory();
        vendedor = seed.row("vendedores", {{"nome", "Ana"}});
        loja = seed.row("lojas", {{"nome", "Centro"}, {"codigo", "3"}});
    }
    // An order of the client on `dia` holding one line per item.
    void pedido(const QString &dia, const QList<QVariantMap> &itens) {
        const qint64 id = seed.row("pedidos", {{"id_vendedor", vendedor},
                                               {"id_loja", loja},
                                               {"id_cliente", seed.cliente1},
                                               {"data_pedido", dia + "T10:00:00.000"},
                                               {"status", "rascunho"}});
        // The loop takes a copy of the item, so the order id and the default total do not reach
        // the caller's list.
        for (QVariantMap item : itens) {
            item.insert("id_pedido", id);
            // A line without a total is stored with 0. A card that still shows an amount must
            // therefore have worked it out from quantity, price and adjustments.
            if (!item.contains("valor_total"))
                item.insert("valor_total", 0.0);
            seed.row("pedidos_itens", item);
        }
    }
    void abrir(std::optional<qint64> cliente) {
        page = std::make_unique<PedidoHistoricoProdutosPage>(
            OrderSeed::helper(), cliente, [this](const PedidoItem &i, const Produto &p) {
                // The item is appended first, so size() - 1 is the index of this very hand-over:
                // the first reads respostas[0]. Past the end of the list, value() falls back to
                // adicionado, which lets most tests leave respostas empty.
                entregues.append({i, p});
                return respostas.value(entregues.size() - 1, Entrega::adicionado);
            });
        page->resize(600, 800);
        page->show();
    }
    // Null when the product has no card, which is itself a checked result. texto(), edit() and
    // selecionar() dereference it unchecked, so call them for products that have one.
    QWidget *card(qint64 produto) const {
        return page->findChild<QWidget *>(QStringLiteral("historicoItem_%1").arg(produto));
    }
    QString texto(qint64 produto, const char *nome) const {
        return card(produto)->findChild<QLabel *>(QString::fromLatin1(nome))->text();
    }
    QLineEdit *edit(qint64 produto, const char *nome) const {
        return card(produto)->findChild<QLineEdit *>(QString::fromLatin1(nome));
    }
    // A click toggles the box, so a second call for the same product deselects it.
    void selecionar(qint64 produto) const { card(produto)->findChild<QCheckBox *>("chkSelecionar")->click(); }
    void digitar(qint64 produto, const char *nome, const QString &texto) const {
        // As one edit, so that an intermediate empty text does not count.
        QLineEdit *e = edit(produto, nome);
        // setText() does not emit textEdited, which Qt keeps for edits by the user, so the signal
        // is sent by hand afterwards.
        e->setText(texto);
        emit e->textEdited(texto);
    }

    OrderSeed seed;
    qint64 vendedor = 0;
    qint64 loja = 0;
    using Entrega = PedidoHistoricoProdutosPage::Entrega;
    std::unique_ptr<PedidoHistoricoProdutosPage> page;
    QList<Entrega> respostas; // what the order makes of each hand-over, in order (default: added)
    QList<std::pair<PedidoItem, Produto>> entregues;
};

TEST_F(PedidoHistoricoProdutosPageTest, EmptyStatesAndTheFiftyLatestProducts) {
    abrir(std::nullopt);
    EXPECT_EQ(page->findChild<QLabel *>("lblMensagem")->text(), "Selecione um cliente para ver o histórico");
    page->setIdCliente(seed.cliente1);
    EXPECT_EQ(page->findChild<QLabel *>("lblMensagem")->text(), "Nenhum produto pedido anteriormente");

    // One order a day from 1 January 2024, so Produto 54, on 24 February, is the latest. With 55
    // products the limit of 50 has to leave five out.
    for (int i = 0; i < 55; ++i) {
        const qint64 p = seed.produto(QStringLiteral("Produto %1").arg(i));
        pedido(QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate),
               {{{"id_produto", p}, {"quantidade", 1}, {"preco_unitario", 1.0}}});
    }
    // The page read the history when the client was set, before these orders existed, so it must
    // read again.
    page->recarregar();
    int cards = 0;
    for (QWidget *w : page->findChildren<QWidget *>())
        cards += w->objectName().startsWith("historicoItem_") ? 1 : 0;
    EXPECT_EQ(cards, 50);
    EXPECT_EQ(page->findChild<QLabel *>("lblDescricao")->text(), "Produto 54") << "latest first";
}

TEST_F(PedidoHistoricoProdutosPageTest, CardsSelectionsAndEditorsFollowTheRules) {
    const qint64 apagado = seed.produto("Apagado");
    // The first line has a negotiated price below its list price and a discount of exactly 0; the
    // second has a fixed discount close to its base of 10.00, plus a percentage increase. Both
    // matter for the totals below.
    pedido("2024-05-02", {{{"id_produto", seed.produtoUnidade},
                           {"quantidade", 2.5},
                           {"preco_unitario", 10.0},
                           {"preco_negociado", 9.5},
                           {"desconto_percentual", 0.0}},
                          {{"id_produto", seed.produtoCaixa},
                           {"quantidade", 4},
                           {"preco_unitario", 2.5},
                           {"desconto_valor", 9.0},
                           {"acrescimo_percentual", 5.0}},
                          {{"id_produto", apagado}, {"quantidade", 1}, {"preco_unitario", 1.0}}});
    // The order line still refers to the product, so the foreign key check is lifted just for the
    // delete. What remains is a history line whose product is gone, and the page has to be opened
    // after that to meet it.
    seed.db().execute("PRAGMA foreign_keys = OFF");
    seed.db().execute("DELETE FROM produtos WHERE id = ?", {apagado});
    seed.db().execute("PRAGMA foreign_keys = ON");
    abrir(seed.cliente1);
    EXPECT_EQ(card(apagado), nullptr) << "a product missing from the catalogue is hidden";
    EXPECT_EQ(texto(seed.produtoUnidade, "lblData"), "02/05/2024");
    EXPECT_EQ(texto(seed.produtoUnidade, "infoQuantidade"), "2.50");
    EXPECT_EQ(texto(seed.produtoUnidade, "infoPreco"), "R$ 9.5000") << "the negotiated price shows";
    // 2.5 x 9.50 = 23.75. The list price of 10.00 would give 25.00, and the stored total is 0.
    EXPECT_EQ(texto(seed.produtoUnidade, "infoTotal"), QString::fromUtf8("R$\u00A023,75"));
    EXPECT_EQ(texto(seed.produtoUnidade, "badgeDescontoPercentual"), "Desconto: 0.0%") << "0 still shows";
    EXPECT_EQ(texto(seed.produtoCaixa, "badgeDescontoValor"), QString::fromUtf8("Desconto: R$\u00A09,00"));
    EXPECT_EQ(texto(seed.produtoCaixa, "badgeAcrescimoPercentual"), QString::fromUtf8("Acréscimo: 5.0%"));

    selecionar(seed.produtoUnidade);
    // The editor holds whole numbers, so 2.5 opens as 2, but the item keeps 2.5 until the quantity
    // is really edited.
    EXPECT_EQ(edit(seed.produtoUnidade, "txtQuantidade")->text(), "2");
    EXPECT_EQ(edit(seed.produtoUnidade, "txtPreco")->text(), "9.5000");
    EXPECT_EQ(page->findChild<QPushButton *>("btnAdicionarSelecionados")->text(), "Adicionar 1 produto(s)");
    digitar(seed.produtoUnidade, "txtQuantidade", "0");
    EXPECT_EQ(edit(seed.produtoUnidade, "txtQuantidade")->text(), "0") << "0 is ignored, the text stays";
    EXPECT_EQ(texto(seed.produtoUnidade, "infoQuantidade"), "2.50");
    digitar(seed.produtoUnidade, "txtQuantidade", "");
    EXPECT_EQ(edit(seed.produtoUnidade, "txtQuantidade")->text(), "2")
        << "emptying restores the whole quantity";
    // The step counts from the whole quantity: 2 - 1 = 1, where 2.5 - 1 would have shown 1.50.
    card(seed.produtoUnidade)->findChild<QToolButton *>("btnMenos")->click();
    EXPECT_EQ(texto(seed.produtoUnidade, "infoQuantidade"), "1.00");
    card(seed.produtoUnidade)->findChild<QToolButton *>("btnMenos")->click();
    EXPECT_EQ(texto(seed.produtoUnidade, "infoQuantidade"), "1.00") << "minus at 1 does nothing";
    digitar(seed.produtoUnidade, "txtPreco", "12,5");
    // The comma is read as a decimal sign, but the text is brought to four decimals only when
    // editing ends. Setting the text from code does not raise that signal either.
    emit edit(seed.produtoUnidade, "txtPreco")->editingFinished();
    EXPECT_EQ(edit(seed.produtoUnidade, "txtPreco")->text(), "12.5000");
    EXPECT_EQ(texto(seed.produtoUnidade, "infoPreco"), "R$ 12.5000");

    // Deselecting drops the edits; selecting again starts from the stored row.
    selecionar(seed.produtoUnidade);
    selecionar(seed.produtoUnidade);
    EXPECT_EQ(edit(seed.produtoUnidade, "txtPreco")->text(), "9.5000");

    selecionar(seed.produtoCaixa);
    // Three steps take the quantity from 4 to 1, so the base falls from 10.00 to 2.50. The
    // discount of 9.00 is cut to 2.50, and 5 % of the base, 0.125, is left and rounds to 0.13.
    card(seed.produtoCaixa)->findChild<QToolButton *>("btnMenos")->click();
    card(seed.produtoCaixa)->findChild<QToolButton *>("btnMenos")->click();
    card(seed.produtoCaixa)->findChild<QToolButton *>("btnMenos")->click();
    EXPECT_EQ(texto(seed.produtoCaixa, "infoTotal"), QString::fromUtf8("R$\u00A00,13"))
        << "the R$ discount is capped at the lowered base; only the 5 % increase is left";

    page->findChild<QPushButton *>("btnAdicionarSelecionados")->click();
    ASSERT_EQ(entregues.size(), 2);
    // The first product was deselected and selected again, yet it still comes before the second,
    // which was chosen later.
    EXPECT_EQ(entregues[0].first.idProduto, seed.produtoUnidade) << "in selection order";
    EXPECT_EQ(entregues[0].first.quantidade, 2.5) << "an untouched quantity keeps its decimals";
    EXPECT_EQ(entregues[0].first.precoNegociado, 9.5);
    // The copy carries neither the old order's id nor the old line's id, so it can become a new
    // line of another order.
    EXPECT_EQ(entregues[0].first.idPedido, 0);
    EXPECT_FALSE(entregues[0].first.id);
    EXPECT_EQ(entregues[1].first.quantidade, 1);
    EXPECT_EQ(entregues[1].first.valorTotal, 0.13) << "as its card shows it";
    EXPECT_EQ(entregues[1].second.descricao, QString::fromUtf8("Óleo de Soja 900ml"));
    EXPECT_EQ(MessageHistory::last().text, "2 produto(s) adicionado(s) ao pedido");
    EXPECT_EQ(MessageHistory::last().durationMs, 2000);
    EXPECT_FALSE(page->findChild<QPushButton *>("btnAdicionarSelecionados")->isVisible());
    EXPECT_FALSE(card(seed.produtoUnidade)->findChild<QCheckBox *>("chkSelecionar")->isChecked());
}

// The message names only what the order took: a product already there waits for the answer to its
// question, and a refusal (the order may only be looked at) stops the hand-over and is the order's
// to tell.
TEST_F(PedidoHistoricoProdutosPageTest, TheMessageCountsOnlyWhatTheOrderTook) {
    pedido("2024-06-01",
           {{{"id_produto", seed.produtoUnidade}, {"quantidade", 1.0}, {"preco_unitario", 9.5}},
            {{"id_produto", seed.produtoCaixa}, {"quantidade", 1.0}, {"preco_unitario", 2.75}}});
    // Here entregues is how many items the callback must see, whatever it answers. In the refused
    // case it is 1, because the second item is not offered any more.
    const struct {
        const char *nome;
        QList<Entrega> respostas;
        int entregues;
        const char *mensagem; // none: no message
    } casos[] = {
        {"both added", {Entrega::adicionado, Entrega::adicionado}, 2, "2 produto(s) adicionado(s) ao pedido"},
        {"one added, one asked",
         {Entrega::perguntado, Entrega::adicionado},
         2,
         "1 produto(s) adicionado(s) ao pedido"},
        {"both asked", {Entrega::perguntado, Entrega::perguntado}, 2, nullptr},
        {"refused", {Entrega::recusado, Entrega::adicionado}, 1, nullptr},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        MessageBar::clearHistory();
        // Clearing this list also restarts the index into respostas; without it the second case
        // would read past its two answers and get the default.
        entregues.clear();
        respostas = caso.respostas;
        abrir(seed.cliente1);
        selecionar(seed.produtoUnidade);
        selecionar(seed.produtoCaixa);
        page->findChild<QPushButton *>("btnAdicionarSelecionados")->click();
        EXPECT_EQ(entregues.size(), caso.entregues);
        QStringList mensagens;
        for (const MessageBar::Shown &m : MessageBar::history())
            mensagens << m.text;
        EXPECT_EQ(mensagens, caso.mensagem ? QStringList{QString::fromUtf8(caso.mensagem)} : QStringList());
        EXPECT_FALSE(page->findChild<QPushButton *>("btnAdicionarSelecionados")->isVisible())
            << "the selections were handed over";
    }
}

// These are static functions, so neither the fixture nor a database is needed. The amount has a
// no-break space after the currency sign, a point for thousands and a comma for decimals. A text
// that is no date comes back unchanged instead of turning empty.
TEST(PedidoHistoricoProdutosFormatTest, MoneyAndDates) {
    EXPECT_EQ(PedidoHistoricoProdutosPage::formatarMoeda(1234.5), QString::fromUtf8("R$\u00A01.234,50"));
    EXPECT_EQ(PedidoHistoricoProdutosPage::formatarData(std::nullopt), "");
    EXPECT_EQ(PedidoHistoricoProdutosPage::formatarData(QString("2024-03-05T14:07:09.120")), "05/03/2024");
    EXPECT_EQ(PedidoHistoricoProdutosPage::formatarData(QString("ontem")), "ontem");
}

TEST_F(PedidoHistoricoProdutosPageTest, RendersInLightAndDark) {
    pedido("2024-05-02", {{{"id_produto", seed.produtoUnidade},
                           {"quantidade", 3},
                           {"preco_unitario", 25.9},
                           {"desconto_percentual", 5.0}},
                          {{"id_produto", seed.produtoCaixa},
                           {"quantidade", 24},
                           {"preco_unitario", 2.5},
                           {"preco_negociado", 2.4}}});
    const qint64 feijao = seed.produto("Feijão Carioca 1kg");
    pedido("2024-04-20", {{{"id_produto", feijao}, {"quantidade", 6}, {"preco_unitario", 8.49}}});
    abrir(seed.cliente1);
    selecionar(seed.produtoUnidade);
    selecionar(seed.produtoCaixa);
    // The chosen products' cards are framed in blue; the other is not.
    const auto azul = [](const QColor &c) { return c.blue() > c.red() + 60 && c.blue() > 120; };
    // The frame is sampled one pixel in from the left edge at half height. The blue test wants
    // blue well above red, so a grey or white edge does not pass for a selected card.
    for (const auto &r : Screenshots::renderLightAndDark(*page, "historico-produtos-selecao"))
        for (const auto &[produto, escolhido] :
             {std::pair{seed.produtoUnidade, true}, std::pair{seed.produtoCaixa, true},
              std::pair{feijao, false}}) {
            const QWidget &c = *card(produto);
            EXPECT_EQ(azul(Screenshots::colourAt(r, *page, c, {1, c.height() / 2})), escolhido)
                << produto << " " << r.dark;
        }
    // 24 x 2.40 = 57.60, the negotiated price again.
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Óleo de Soja 900ml", "Arroz Tipo 1 5kg", "Feijão Carioca 1kg",
                                       "Desconto: 5.0%", "R$\u00A057,60", "Adicionar 2 produto(s)"}));
    // ElementsAre demands the exact list, so without a client no other text may be showing, not
    // even the add button's.
    abrir(std::nullopt);
    Screenshots::renderLightAndDark(*page, "historico-produtos-sem-cliente");
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::ElementsAre("Selecione um cliente para ver o histórico"));
}

} // namespace
