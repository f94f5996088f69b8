/*
 * Drives the order form's controller against a seeded database: opening new and stored orders,
 * choosing client, table, form and condition, changing items, and finding records again after rows
 * were deleted. The fixture seeds the data, selects user, store and seller in the app state, then
 * builds a controller whose messages it collects. Tests change rows either before the load, to
 * shape what is offered, or after it, to make the controller's selections stale. One plain test
 * covers the payment list helpers, which need no database.
 */
#include "modules/order/OrderFormController.h"
#include "modules/order/PagamentoListas.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "shared/errors/PlainError.h"
#include "support/order/OrderSeed.h"

#include <gtest/gtest.h>

namespace {

using Tipo = OrderFormController::TipoMensagem;

struct Mensagem {
    QString texto;
    Tipo tipo;
    int duracaoMs;
};

// The members' order matters: appState is built from preferences and clock, so both stand above
// it, and the controller, which is handed appState and clock, comes later and is therefore
// destroyed before them.
class OrderFormControllerTest : public testing::Test {
protected:
    void SetUp() override {
        // The rows must exist before the app state is filled, since user, store and seller are
        // read back from the database.
        seed.prepararPedidos();
        appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), false);
        appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
        appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
    }

    // Each call replaces the previous controller, so a reference returned by an earlier call is
    // dangling afterwards. The collected messages are not cleared and run on across calls.
    OrderFormController &abrir(OrderFormController::Argumentos args = {}) {
        controller =
            std::make_unique<OrderFormController>(std::move(args), appState, OrderSeed::helper(), clock);
        // Connected before the load, because warnings about a stored order are sent while
        // carregarDados runs and would otherwise be lost.
        QObject::connect(controller.get(), &OrderFormController::mensagem,
                         [this](const QString &t, Tipo tipo, int ms) {
                             mensagens.append({t, tipo, ms});
                         });
        controller->carregarDados();
        return *controller;
    }
    Cliente cliente(qint64 id) const { return *OrderSeed::helper().getCliente(id); }
    // Inserts an order and fills in only the columns the caller left out, so a test names just the
    // values it cares about. Without an id_cliente the order belongs to cliente2, the client with
    // restricted authorisations.
    qint64 pedidoRow(QVariantMap values) {
        for (const auto &[k, v] :
             std::initializer_list<std::pair<QString, QVariant>>{{"id_vendedor", seed.vendedor},
                                                                 {"id_loja", seed.loja},
                                                                 {"id_cliente", seed.cliente2},
                                                                 {"data_pedido", "2024-06-01T09:15:00.000"},
                                                                 {"status", "rascunho"}})
            if (!values.contains(k))
                values.insert(k, v);
        return seed.row("pedidos", values);
    }
    // Dereferences the result directly, so the id must belong to a stored order.
    Pedido pedido(qint64 id) const { return *OrderSeed::helper().getPedido(id); }
    static QStringList nomes(const QList<FormaPagamento> &l) {
        QStringList n;
        for (const auto &f : l)
            n << f.descricao;
        return n;
    }

    OrderSeed seed;
    InMemoryPreferenceStore preferences;
    // A fixed clock lets the date of a new order be compared exactly.
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(9, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    std::unique_ptr<OrderFormController> controller;
    QList<Mensagem> mensagens;
};

TEST_F(OrderFormControllerTest, NewOrderOffersTheStoreClientsAndStartsWithTheDefaults) {
    OrderFormController &c = abrir();
    EXPECT_FALSE(c.carregando());
    ASSERT_EQ(c.clientes().size(), 2);
    EXPECT_FALSE(c.clienteSelecionado());
    EXPECT_EQ(c.vendedorSelecionado()->id, seed.vendedor);
    EXPECT_EQ(c.dataPedido(), clock.now());
    EXPECT_EQ(nomes(c.formasPagamentoDisponiveis()),
              QStringList({"Dinheiro", QString::fromUtf8("Boleto Bancário")}));

    // A client without authorisations gets everything; the first form is cash, so no condition.
    c.selecionarCliente(cliente(seed.cliente1));
    EXPECT_EQ(c.tabelaPrecoSelecionada()->id, seed.tabela10);
    EXPECT_EQ(c.formaPagamentoSelecionada()->id, seed.formaDinheiro);
    EXPECT_FALSE(c.condicaoPagamentoSelecionada());
    // Index 1 is the bank slip, as the list compared above shows. Unlike cash it needs a
    // condition, so choosing it also fills that selection.
    c.selecionarFormaPagamento(c.formasPagamentoDisponiveis()[1]);
    EXPECT_EQ(c.condicaoPagamentoSelecionada()->id, seed.condicao3060)
        << "another form takes the first condition";

    // The authorised client: only its form, condition and table.
    c.selecionarCliente(cliente(seed.cliente2));
    EXPECT_EQ(nomes(c.formasPagamentoDisponiveis()), QStringList({QString::fromUtf8("Boleto Bancário")}));
    ASSERT_EQ(c.condicoesPagamentoDisponiveis().size(), 1);
    EXPECT_EQ(c.formaPagamentoSelecionada()->id, seed.formaBoleto);
    EXPECT_EQ(c.condicaoPagamentoSelecionada()->id, seed.condicao3060);

    // A bonification is not paid for, so both payment selections are emptied rather than kept
    // hidden.
    c.selecionarTipoPedido(TipoPedido::bonificacao);
    EXPECT_FALSE(c.formaPagamentoSelecionada());
    EXPECT_FALSE(c.condicaoPagamentoSelecionada());
    // No type at all counts as a sale, and returning to a sale picks the form and condition again
    // from the client's lists.
    c.selecionarTipoPedido(std::nullopt);
    EXPECT_EQ(c.tipoPedido(), TipoPedido::venda);
    EXPECT_EQ(c.formaPagamentoSelecionada()->id, seed.formaBoleto) << "venda restores the defaults";
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(OrderFormControllerTest, ClientListFallsBackAndAPreselectedClientMustBeOffered) {
    // This client gets no link to the store, so it exists in the database but is missing from the
    // two clients offered.
    const qint64 outro = seed.cliente("Zeta Comércio");
    OrderFormController &c = abrir({.clienteInicial = cliente(outro)});
    EXPECT_FALSE(c.clienteSelecionado()) << "a preselected client outside the store's list";
    // A preselected client that is not offered is dropped in silence, whereas the client of a
    // stored order in the same position raises a warning.
    EXPECT_TRUE(mensagens.isEmpty());

    // With no active link left the store's list would be empty, so the controller offers all three
    // clients and the same preselection now succeeds.
    seed.db().execute("UPDATE clientes_lojas SET ativo = 0");
    abrir({.clienteInicial = cliente(outro)});
    EXPECT_EQ(controller->clientes().size(), 3) << "every link inactive: all clients";
    EXPECT_EQ(controller->clienteSelecionado()->id, outro);
    EXPECT_EQ(controller->formaPagamentoSelecionada()->id, seed.formaDinheiro);
}

TEST_F(OrderFormControllerTest, StoredOrderBringsItsValuesBack) {
    // The order's discount of 15.00 includes the 5.00 given on the item below. The form shows only
    // the part that belongs to the order: 15 - 5 = 10.
    const qint64 id = pedidoRow({{"id_tabela_preco", seed.tabela10},
                                 {"id_forma", seed.formaBoleto},
                                 {"id_condicao", seed.condicao3060},
                                 {"frete", 12.5},
                                 {"seguro", 0.0},
                                 {"desconto", 15.0},
                                 {"desconto_percentual", 0.0},
                                 {"acrescimo_percentual", 3.0},
                                 {"observacoes", "Entregar cedo"},
                                 {"tipo", "VENDA"}});
    seed.row("pedidos_itens", {{"id_pedido", id},
                               {"id_produto", seed.produtoUnidade},
                               {"quantidade", 2},
                               {"preco_unitario", 25.9},
                               {"desconto_valor", 5.0},
                               {"valor_total", 46.8}});
    using C = PedidoValoresTextos::Campo;
    OrderFormController &c = abrir({.pedido = pedido(id)});
    EXPECT_EQ(c.clienteSelecionado()->id, seed.cliente2);
    EXPECT_EQ(c.tabelaPrecoSelecionada()->id, seed.tabela10);
    EXPECT_EQ(c.formaPagamentoSelecionada()->id, seed.formaBoleto);
    EXPECT_EQ(c.condicaoPagamentoSelecionada()->id, seed.condicao3060);
    ASSERT_EQ(c.itens().size(), 1);
    EXPECT_EQ(c.valores().texto(C::frete), "12.50");
    EXPECT_EQ(c.valores().texto(C::seguro), "") << "0 leaves the field empty";
    EXPECT_EQ(c.valores().texto(C::descontoPercentual), "");
    EXPECT_EQ(c.valores().texto(C::descontoValor), "10.00") << "desconto less the items' own";
    EXPECT_EQ(c.valores().texto(C::acrescimoPercentual), "3.00");
    EXPECT_EQ(c.observacoes(), "Entregar cedo");
    EXPECT_EQ(c.dataPedido(), QDateTime(QDate(2024, 6, 1), QTime(9, 15)));
    EXPECT_EQ(c.vendedorSelecionado()->id, seed.vendedor);

    // Now 5 - 5 leaves nothing, and a zero is shown as an empty field, not as "0.00".
    seed.db().execute("UPDATE pedidos SET desconto = 5 WHERE id = ?", {id});
    EXPECT_EQ(abrir({.pedido = pedido(id)}).valores().texto(C::descontoValor), "")
        << "equal to the items' own";
}

TEST_F(OrderFormControllerTest, StoredOrderReferencesThatMovedOrWentAway) {
    // A seller without an id_pessoa is left out of the list of sellers, which makes it the case of
    // a stored reference that has to be added back.
    const qint64 naoAssina = seed.row("vendedores", {{"nome", "Sem Pessoa"}});
    const qint64 tabelaNaoAutorizada = seed.row("tabelas_preco", {{"nome", "Especial"}});
    // This one does have an id_pessoa, so it would be listed if its row were still there; it is
    // deleted when its case runs.
    const qint64 apagado = seed.row("vendedores", {{"nome", "Apagado"}, {"id_pessoa", 9}});
    const qint64 soAutorizada = 77; // known only through the client's authorisation
    // A form of the branch the client is not authorised for, whose ERP id is not a local id.
    seed.row("formas_pagamento", {{"id_forma", 40}, {"descricao", QString::fromUtf8("Cartão")}});
    seed.row("clientes_formas_pagamento",
             {{"id_cliente", seed.cliente2}, {"id_forma", soAutorizada}, {"desc_forma", "Pix"}});
    const struct {
        const char *name;
        QVariantMap values;
        std::optional<qint64> idForma; // an id the row's foreign key would refuse
        std::function<void(OrderFormControllerTest &, OrderFormController &)> check;
    } cases[] = {
        {"seller that cannot sign is appended",
         {{"id_vendedor", naoAssina}},
         {},
         [naoAssina](OrderFormControllerTest &, OrderFormController &c) {
             // Appending the stored seller keeps the selection among the offered choices, so
             // opening an old order does not change its seller.
             EXPECT_EQ(c.vendedorSelecionado()->id, naoAssina);
             EXPECT_EQ(c.vendedores().last().id, naoAssina);
         }},
        {"seller row gone",
         {{"id_vendedor", apagado}},
         {},
         [](OrderFormControllerTest &, OrderFormController &c) {
             EXPECT_FALSE(c.vendedorSelecionado());
             // Only the seeded seller is listed. The one appended in the previous case came from
             // that order alone and does not carry over to a new controller.
             EXPECT_EQ(c.vendedores().size(), 1);
         }},
        {"table outside the client's list is appended",
         {{"id_tabela_preco", tabelaNaoAutorizada}},
         {},
         [tabelaNaoAutorizada](OrderFormControllerTest &, OrderFormController &c) {
             EXPECT_EQ(c.tabelaPrecoSelecionada()->id, tabelaNaoAutorizada);
             EXPECT_EQ(c.tabelasPrecoDisponiveis().last().id, tabelaNaoAutorizada);
         }},
        {"form by ERP id, not offered to the client: appended",
         {},
         40,
         [](OrderFormControllerTest &, OrderFormController &c) {
             // ASSERT_TRUE returns from this lambda only, so a missing form fails its own case and
             // the loop goes on to the next one.
             ASSERT_TRUE(c.formaPagamentoSelecionada());
             EXPECT_EQ(c.formaPagamentoSelecionada()->idForma, 40);
             // The form has a row in formas_pagamento, so it carries a local id besides the ERP id
             // it was found by.
             EXPECT_TRUE(c.formaPagamentoSelecionada()->id);
             EXPECT_TRUE(PagamentoListas::formaSelecionadaNaLista(c.formaPagamentoSelecionada(),
                                                                  c.formasPagamentoDisponiveis()));
         }},
        {"form built from the authorisations",
         {},
         soAutorizada,
         [](OrderFormControllerTest &, OrderFormController &c) {
             ASSERT_TRUE(c.formaPagamentoSelecionada());
             // Nothing but the client's authorisation knows this form, so it has a description but
             // no local id. Code that uses a selected form must allow for that.
             EXPECT_FALSE(c.formaPagamentoSelecionada()->id);
             EXPECT_EQ(c.formaPagamentoSelecionada()->descricao, "Pix");
         }},
        {"bonification keeps no form or condition",
         {{"id_forma", seed.formaBoleto}, {"id_condicao", seed.condicao3060}, {"tipo", "BONIFICACAO"}},
         {},
         [](OrderFormControllerTest &, OrderFormController &c) {
             // The row does hold a form and a condition; the type read from it overrides them.
             EXPECT_EQ(c.tipoPedido(), TipoPedido::bonificacao);
             EXPECT_FALSE(c.formaPagamentoSelecionada());
             EXPECT_FALSE(c.condicaoPagamentoSelecionada());
         }},
    };
    for (const auto &caso : cases) {
        SCOPED_TRACE(caso.name);
        const qint64 id = pedidoRow(caso.values);
        if (caso.values.value("id_vendedor") == apagado)
            seed.db().executeScript(
                "PRAGMA foreign_keys = OFF; DELETE FROM vendedores WHERE nome = 'Apagado';"
                " PRAGMA foreign_keys = ON;");
        Pedido p = pedido(id);
        // Set on the copy in memory after reading it back, so the database never sees the id.
        if (caso.idForma)
            p.idForma = caso.idForma;
        caso.check(*this, abrir({.pedido = p}));
    }
}

TEST_F(OrderFormControllerTest, StoredOrderWhoseClientIsGoneOrNotOfferedWarns) {
    const qint64 fora = seed.cliente("Fora da Loja");
    // The client still exists but has no link to the store, so the warning can give its name.
    abrir({.pedido = pedido(pedidoRow({{"id_cliente", fora}}))});
    EXPECT_FALSE(controller->clienteSelecionado());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(
        mensagens[0].texto,
        QString::fromUtf8(
            "Cliente \"Fora da Loja\" não está mais disponível. Por favor, selecione um novo cliente."));
    EXPECT_EQ(mensagens[0].tipo, Tipo::aviso);
    EXPECT_EQ(mensagens[0].duracaoMs, 5000);

    // Needed because the messages of the first load are still in the list and the size check below
    // expects one.
    mensagens.clear();
    Pedido semCliente = pedido(pedidoRow({}));
    // With no row to read a name from, the controller falls back to a message without one.
    semCliente.idCliente = 99999;
    abrir({.pedido = semCliente});
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(
        mensagens[0].texto,
        QString::fromUtf8("O cliente deste pedido não existe mais. Por favor, selecione um novo cliente."));
}

TEST(PagamentoListasTest, DeduplicationKeysBranchesAndOrder) {
    const auto forma = [](QString d, std::optional<qint64> filial, int ordem = 0,
                          std::optional<qint64> id = {}) {
        return FormaPagamento{.id = id, .codFilial = filial, .descricao = d, .ordemExibicao = ordem};
    };
    using L = PagamentoListas;
    auto r =
        L::deduplicarFormasPagamento({forma("Boleto", {}, 0, 1), forma(" boleto ", {}, 0, 2)}, std::nullopt);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].id, 1) << "case and blanks: the first stays";
    // Two copies of one form compete here. The copy of the requested branch wins over a branchless
    // one even when it comes later.
    r = L::deduplicarFormasPagamento({forma("Pix", {}, 0, 1), forma("PIX", 2, 0, 2)}, 2);
    EXPECT_EQ(r[0].id, 2) << "the branch's copy";
    r = L::deduplicarFormasPagamento({forma("Pix", 2, 0, 1), forma("PIX", {}, 0, 2)}, std::nullopt);
    EXPECT_EQ(r[0].id, 2) << "without a branch the branchless copy";
    // Both forms belong to branch 3 and branch 2 is asked for. Offering forms of another branch is
    // preferred to offering none.
    r = L::deduplicarFormasPagamento({forma("A", 3, 0, 1), forma("B", 3, 0, 2)}, 2);
    EXPECT_EQ(r.size(), 2) << "a filter leaving nothing keeps all";
    // The display order comes first and the description settles ties: C has 0, then a and b share
    // 1.
    r = L::deduplicarFormasPagamento({forma("b", {}, 1), forma("C", {}, 0), forma("a", {}, 1)}, std::nullopt);
    EXPECT_EQ(r[0].descricao, "C");
    EXPECT_EQ(r[1].descricao, "a");

    const auto cond = [](QString d, int parcelas, std::optional<qint64> idCondicao = {},
                         std::optional<qint64> id = {}) {
        return CondicaoPagamento{.id = id, .idCondicao = idCondicao, .descricao = d, .parcelas = parcelas};
    };
    // The number of instalments is part of a condition's identity when it has no id, so equal
    // descriptions with 1 and 2 instalments both stay.
    EXPECT_EQ(L::deduplicarCondicoesPagamento({cond("30 dias", 1), cond("30 dias", 2)}, std::nullopt).size(),
              2);
    // A shared idCondicao outweighs different descriptions, so A and B are one condition.
    EXPECT_EQ(L::deduplicarCondicoesPagamento({cond("A", 1, 5), cond("B", 2, 5)}, std::nullopt).size(), 1);
    EXPECT_EQ(L::chaveCondicaoPagamento(cond("", 1, {}, 9), 3), "id:9");
    // With neither an id nor a description to go by, the number passed as second argument takes
    // the place of the id, which keeps the key from being empty.
    EXPECT_EQ(L::chaveCondicaoPagamento(cond("", 1), 3), "id:3");
    EXPECT_EQ(L::chaveCondicaoPagamento(cond("30/60", 2), 0), "desc:0:30/60:2");
    const auto r2 = L::deduplicarCondicoesPagamento({cond("X", 1, 5), cond("X", 1, 5, 8)}, std::nullopt);
    EXPECT_EQ(r2[0].id, 8) << "a copy with a local id replaces one without";

    // Matching a selection in a list.
    FormaPagamento sel{.id = 3, .idForma = 7};
    // Equal local ids are not enough when the ERP ids differ: 7 against 8 is another form.
    EXPECT_FALSE(L::formaSelecionadaNaLista(sel, {FormaPagamento{.id = 3, .idForma = 8}}));
    FormaPagamento porCodigo{.codigo = QString(" bol "), .descricao = "x"};
    const QList<FormaPagamento> lista = {FormaPagamento{.codigo = QString("BOL"), .codFilial = 2},
                                         FormaPagamento{.codigo = QString("BOL")}};
    // Without ids the code decides, ignoring blanks and letter case. Both entries have that code,
    // but the first belongs to branch 2 and the selection has no branch, so the result is index 1.
    EXPECT_EQ(L::formaSelecionadaNaLista(porCodigo, lista), 1);
    EXPECT_TRUE(L::formaEmDinheiro(FormaPagamento{.descricao = "em dinheiro"}));
}

// Covers how a client's tables are matched and what a change of table does to items already in the
// order, including one whose product can no longer be read.
TEST_F(OrderFormControllerTest, TablesAuthorisedByDescriptionAndAChangeOfTableReprices) {
    // Authorised only by a description in another letter case: not offered.
    seed.db().execute("UPDATE clientes_tabelas_preco SET id_tabela = 999, desc_tabela = 'TABELA VAREJO'");
    OrderFormController &c = abrir();
    c.selecionarCliente(cliente(seed.cliente2));
    EXPECT_TRUE(c.tabelasPrecoDisponiveis().isEmpty());
    EXPECT_FALSE(c.tabelaPrecoSelecionada());

    const qint64 apagado = seed.produto("Apagado", {{"preco", 4.0}});
    c.setItens({{.idProduto = seed.produtoUnidade,
                 .quantidade = 2,
                 .precoUnitario = 25.9,
                 .precoNegociado = 20.0,
                 .descontoPercentual = 10,
                 .valorTotal = 36},
                {.idProduto = seed.produtoCaixa, .quantidade = 12, .precoUnitario = 2.5, .valorTotal = 30},
                {.idProduto = apagado, .quantidade = 1, .precoUnitario = 4, .valorTotal = 4}});
    // Deleted after the items are set, so the order holds an item for which no new price can be
    // looked up.
    seed.db().execute("DELETE FROM produtos WHERE id = ?", {apagado});
    c.selecionarTabelaPreco(OrderSeed::helper().getTabelaPreco(seed.tabela10));
    const QList<PedidoItem> &itens = c.itens();
    // The table's price is the item's 25.90 plus 10 %, rounded to cents: 28.49.
    EXPECT_EQ(itens[0].precoUnitario, 28.49);
    EXPECT_EQ(itens[0].precoNegociado, 28.49) << "a negotiated price gives way to the table's";
    EXPECT_EQ(itens[0].descontoPercentual, 10);
    EXPECT_DOUBLE_EQ(itens[0].valorTotal, 51.28) << "56.98 less 10 % (5.70)";
    EXPECT_EQ(itens[1].precoUnitario, 2.75) << "the table's own row";
    // The quantity is already in units, 12 times 2.75, and is not multiplied by the box size
    // again.
    EXPECT_DOUBLE_EQ(itens[1].valorTotal, 33);
    EXPECT_EQ(itens[2].valorTotal, 4) << "an item whose product is gone stays";
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.last().texto, QString::fromUtf8("Itens recalculados com a nova tabela de preço."));
    EXPECT_EQ(mensagens.last().tipo, Tipo::sucesso);
    EXPECT_EQ(mensagens.last().duracaoMs, 2000);

    // Changing the client keeps the items' prices.
    c.selecionarCliente(cliente(seed.cliente1));
    // The items still carry the prices from the table chosen above, so prices move when the user
    // picks a table, not when a change of client alters the selection.
    EXPECT_EQ(c.itens()[0].precoUnitario, 28.49);
}

TEST_F(OrderFormControllerTest, RevalidationAndResolversNameWhatWentAway) {
    OrderFormController &c = abrir();
    // No client has been chosen yet, and an order without one cannot be checked.
    EXPECT_THROW(c.revalidarReferenciasPedido(), PlainError);

    // A condition the client is not offered does not survive the revalidation.
    c.selecionarCliente(cliente(seed.cliente2));
    // The setter takes the condition although the client is not authorised for it; the check
    // against the offered list happens in the revalidation.
    c.selecionarCondicaoPagamento(OrderSeed::helper().getCondicaoPagamento(seed.condicaoVista));
    c.revalidarReferenciasPedido();
    EXPECT_FALSE(c.condicaoPagamentoSelecionada());
    EXPECT_EQ(c.formaPagamentoSelecionada()->id, seed.formaBoleto);

    c.selecionarCliente(cliente(seed.cliente1));
    // Picks the bank slip so that a condition is selected too. With cash there would be none, and
    // the first case below would have nothing to miss.
    c.selecionarFormaPagamento(c.formasPagamentoDisponiveis()[1]);
    // The deletions add up from case to case. Each case expects the newest loss to be named
    // although the earlier ones remain, so the client is reported ahead of the table, the table
    // ahead of the form and the form ahead of the condition. Reordering the cases would break
    // them.
    const struct {
        const char *sql;
        const char *mensagem;
    } cases[] = {
        {"DELETE FROM condicoes_pagamento WHERE id_condicao = 10",
         "Condicao de pagamento selecionada nao existe mais no banco local. Selecione a condicao novamente."},
        {"DELETE FROM formas_pagamento WHERE id_forma = 2",
         "Forma de pagamento selecionada nao existe mais no banco local. Selecione a forma novamente."},
        {"DELETE FROM produtos_tabelas_preco; DELETE FROM tabelas_preco",
         "Tabela de preco selecionada nao existe mais no banco local. Selecione a tabela novamente."},
        {"DELETE FROM clientes_lojas; DELETE FROM clientes WHERE id = 1",
         "Cliente selecionado nao existe mais no banco local. Sincronize e tente novamente."},
    };
    for (const auto &caso : cases) {
        seed.db().executeScript(QString::fromLatin1(caso.sql));
        try {
            c.revalidarReferenciasPedido();
            // Reached only when the revalidation did not throw, which would otherwise let the case
            // pass unnoticed.
            ADD_FAILURE() << caso.sql;
        } catch (const PlainError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(caso.mensagem));
        }
    }
}

TEST_F(OrderFormControllerTest, ResolversFindTheStoreSellerAndUserAgain) {
    OrderFormController &c = abrir();
    // A copy, because the resolver changes the app's selection. The copy keeps the old store's id
    // and code for the later calls.
    const Loja selecionada = *appState.loja();
    const qint64 outra = OrderSeed::helper().insertLoja(
        {.nome = "Loja Nova", .codigo = QString(" 2 "), .dataCriacao = clock.now()});
    seed.db().execute("DELETE FROM clientes_lojas");
    seed.db().execute("DELETE FROM lojas WHERE id = ?", {seed.loja});
    EXPECT_EQ(c.resolverLojaPersistida(selecionada).id, outra);
    EXPECT_EQ(appState.loja()->id, outra) << "the app's selection follows";

    // The code no longer matches either, which leaves the number of stores to decide: one store is
    // taken without asking.
    seed.db().execute("UPDATE lojas SET codigo = '9'");
    EXPECT_EQ(c.resolverLojaPersistida(selecionada).id, outra) << "the only store left";
    // With a second store the choice would be a guess, so the same call must now fail.
    OrderSeed::helper().insertLoja({.nome = "Terceira", .dataCriacao = clock.now()});
    try {
        c.resolverLojaPersistida(selecionada);
        ADD_FAILURE();
    } catch (const PlainError &e) {
        EXPECT_EQ(e.message(),
                  "Loja selecionada nao existe mais no banco local. Sincronize e tente novamente.");
    }

    // Copied like the store above, so the seller can still be passed in after all seller rows are
    // deleted.
    const Vendedor ana = *appState.vendedor();
    EXPECT_EQ(c.resolverVendedorPersistido(ana).id, seed.vendedor);
    EXPECT_EQ(c.resolverIdPessoaUsuarioLogado(), OrderSeed::kPessoaVendedor);
    seed.db().execute("DELETE FROM vendedores");
    EXPECT_THROW(c.resolverVendedorPersistido(ana), PlainError);
}

TEST_F(OrderFormControllerTest, OddDataAndAFailingReadEndTheLoadSoundly) {
    seed.row("clientes_formas_pagamento",
             {{"id_cliente", seed.cliente2}, {"id_forma", 3}, {"desc_forma", ""}});
    // The branch number comes from the store's code, and "abc" is not a number, so no branch is
    // selected.
    seed.db().execute("UPDATE lojas SET codigo = 'abc'");
    seed.row("formas_pagamento", {{"id_forma", 5}, {"descricao", "Cheque"}, {"cod_filial", 4}});
    // The app state still holds the store as read before the update; it has to be set again for
    // the new code to count.
    appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
    OrderFormController &c = abrir();
    EXPECT_FALSE(c.codFilialSelecionada());
    EXPECT_EQ(c.formasPagamentoDisponiveis().size(), 3) << "no branch: every form of the tenant";

    // The second load on the same controller is made to fail partway. The loading flag must still
    // be cleared, or the form would stay in its loading state.
    controller->setFalhaAposLeituras(3);
    controller->carregarDados();
    EXPECT_FALSE(controller->carregando());
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.last().texto, "Erro ao carregar: disk I/O error");
    EXPECT_EQ(mensagens.last().tipo, Tipo::erro);
    EXPECT_EQ(controller->clientes().size(), 2) << "what was read stays";
}

TEST_F(OrderFormControllerTest, WithoutMasterFormsTheAuthorisationsOfAllClientsServe) {
    // With the master table empty, the list of forms has to be put together from what the clients
    // are authorised for.
    seed.db().execute("DELETE FROM formas_pagamento");
    seed.row("clientes_formas_pagamento",
             {{"id_cliente", seed.cliente1}, {"id_forma", 2}, {"desc_forma", "Boleto 2"}});
    seed.row("clientes_formas_pagamento",
             {{"id_cliente", seed.cliente1}, {"id_forma", 8}, {"desc_forma", "Pix"}});
    OrderFormController &c = abrir();
    // Clients by name (Mercado Central, Padaria Sol), rows by description; Padaria's "Boleto"
    // renames id 2 in place.
    EXPECT_EQ(nomes(c.formasPagamento()), QStringList({"Boleto", "Pix"}));
    // No row of formas_pagamento stands behind the entry, so there is no local id to give it.
    EXPECT_FALSE(c.formasPagamento()[0].id);
}

// Follows one order through the product picker, the history of last products and the removal of
// products. Each step builds on the items left by the one before, so the indices and totals depend
// on the sequence.
TEST_F(OrderFormControllerTest, PickerAndHistoryHandOversChangeTheItems) {
    OrderFormController &c = abrir();
    const Produto caixa = *OrderSeed::helper().getProduto(seed.produtoCaixa);
    const Produto unidade = *OrderSeed::helper().getProduto(seed.produtoUnidade);
    const ProdutoEmbalagem emb6 = OrderSeed::helper().getEmbalagensByProduto(seed.produtoCaixa).first();

    c.adicionarOuAtualizarProduto(caixa, 2, 2.5, true, std::nullopt);
    ASSERT_EQ(c.itens().size(), 1);
    EXPECT_EQ(c.itens()[0].quantidade, 24) << "2 boxes of 12";
    EXPECT_EQ(c.itens()[0].valorTotal, 60);
    EXPECT_EQ(c.itens()[0].idPedido, 0) << "an order never saved";
    c.adicionarOuAtualizarProduto(caixa, 3, 2.5, false, emb6);
    EXPECT_EQ(c.itens()[0].quantidade, 18) << "3 packages of 6 replace the quantity";
    // The flag asks for boxes, but this product has no box size, so the 3 is taken as units.
    c.adicionarOuAtualizarProduto(unidade, 3, 25.9, true, std::nullopt);
    EXPECT_EQ(c.itens()[1].quantidade, 3) << "no box: units";

    // Items are edited on a copy and handed back through substituirItem.
    PedidoItem negociado = c.itens()[1];
    negociado.quantidade = 10;
    negociado.precoNegociado = 20;
    negociado.descontoPercentual = 10;
    c.substituirItem(1, negociado);
    // The price passed equals the item's own unit price, so it does not count as a new price: 5
    // times the negotiated 20, less 10 %, is 90.
    c.adicionarOuAtualizarProduto(unidade, 5, 25.9, false, std::nullopt);
    EXPECT_EQ(c.itens()[1].quantidade, 5);
    EXPECT_EQ(c.itens()[1].precoNegociado, 20) << "its own price keeps the negotiated one";
    EXPECT_DOUBLE_EQ(c.itens()[1].valorTotal, 90);
    // A different price replaces both the unit and the negotiated price, while the discount stays:
    // 5 times 30 is 150, less 10 % is 135.
    c.adicionarOuAtualizarProduto(unidade, 5, 30, false, std::nullopt);
    EXPECT_EQ(c.itens()[1].precoUnitario, 30);
    EXPECT_EQ(c.itens()[1].precoNegociado, 30);
    EXPECT_DOUBLE_EQ(c.itens()[1].valorTotal, 135);

    // The last products: a new product comes as it is; one in the order is summed or replaced.
    const qint64 outro = seed.produto("Feijão", {{"preco", 8.0}});
    const Produto feijao = *OrderSeed::helper().getProduto(outro);
    // The total of 99 deliberately differs from 2 times 8, to show that it is not recalculated.
    // The id 77 belongs to the old order's row and must not be carried over.
    EXPECT_TRUE(c.adicionarItemDoHistorico(
        {.id = 77, .idProduto = outro, .quantidade = 2, .precoUnitario = 8, .valorTotal = 99}, feijao));
    EXPECT_EQ(c.itens()[2].valorTotal, 99) << "the history item's total is kept";
    EXPECT_FALSE(c.itens()[2].id);
    EXPECT_EQ(mensagens.last().texto, QString::fromUtf8("Feijão adicionado ao pedido"));
    EXPECT_EQ(mensagens.last().tipo, Tipo::sucesso);
    EXPECT_EQ(mensagens.last().duracaoMs, 2000);

    PedidoItem existente = c.itens()[1];
    existente.id = 5;
    existente.quantidade = 10;
    // Without a negotiated price the unit price becomes the base of the total, and the 10 %
    // discount set earlier remains in force.
    existente.precoNegociado.reset();
    existente.precoUnitario = 10;
    c.substituirItem(1, existente);
    const PedidoItem historico{
        .idProduto = seed.produtoUnidade, .quantidade = 5, .precoUnitario = 12, .valorTotal = 60};
    EXPECT_FALSE(c.adicionarItemDoHistorico(historico, unidade)) << "already there: the page asks";
    // Adding keeps the price and discount already in the order and takes only the quantity from
    // the history: 10 + 5 = 15.
    c.somarItemDoHistorico(historico);
    EXPECT_EQ(c.itens()[1].quantidade, 15);
    EXPECT_EQ(c.itens()[1].precoUnitario, 10);
    EXPECT_DOUBLE_EQ(c.itens()[1].valorTotal, 15 * 10 * 0.9) << "the discount on the new base";
    c.substituirPorItemDoHistorico(historico);
    // Replacing takes quantity and price from the history and drops the discount, but the item
    // keeps its own id, so it still stands for the same stored row.
    EXPECT_EQ(c.itens()[1].id, 5);
    EXPECT_EQ(c.itens()[1].quantidade, 5);
    EXPECT_EQ(c.itens()[1].precoUnitario, 12);
    EXPECT_FALSE(c.itens()[1].descontoPercentual);

    // Removal.
    QList<PedidoItem> comDois = c.itens();
    // A second row of the same product, since one removal must take out each row of that product
    // and report how many went.
    comDois.append(PedidoItem{.idProduto = outro, .quantidade = 1, .precoUnitario = 8, .valorTotal = 8});
    c.setItens(comDois);
    const struct {
        Produto produto;
        QString texto;
        int restantes;
    } remocoes[] = {
        {feijao, "2 itens removidos do pedido", 2},
        {feijao, "Nenhum item deste produto foi encontrado no pedido.", 2},
        {caixa, QString::fromUtf8("Óleo de Soja 900ml removido do pedido"), 1},
        {Produto{}, QString::fromUtf8("Não foi possível remover: produto sem identificação."), 1},
    };
    for (const auto &r : remocoes) {
        c.removerProduto(r.produto);
        EXPECT_EQ(mensagens.last().texto, r.texto);
        EXPECT_EQ(mensagens.last().tipo, Tipo::aviso);
        EXPECT_EQ(mensagens.last().duracaoMs, 4000);
        EXPECT_EQ(c.itens().size(), r.restantes);
    }
    EXPECT_EQ(c.buscarItemDoPedido(seed.produtoUnidade)->id, 5);
    EXPECT_FALSE(c.buscarItemDoPedido(seed.produtoCaixa));
}

} // namespace
