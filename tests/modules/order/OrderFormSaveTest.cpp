/*
 * Drives an order form through opening, checking, saving and finalising against a seeded database,
 * then reads the rows back with plain SQL to see what was stored. Each test opens a form through
 * the shared fixture, which wires it to one application state, a hand-moved clock and a generator
 * with a fixed seed, so dates and order codes can be predicted. Messages and saved orders pile up
 * in lists on the fixture. Failures are staged with SQL triggers, direct updates or a change from
 * another thread, and the tests then check what stayed in the database and in the form.
 */
#include "modules/order/OrderFormController.h"
#include "modules/order/PedidoGravacao.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/TriggerClock.h"
#include "support/order/OrderSeed.h"
#include "support/sync/ConcurrentSave.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Tipo = OrderFormController::TipoMensagem;
using Campo = PedidoValoresTextos::Campo;

// The members are public because the case tables hold lambdas that reach them through an
// OrderFormSaveTest reference. Inside a TEST_F body, which is a derived class, protected members
// could not be used that way.
class OrderFormSaveTest : public testing::Test {
public:
    // The orders' seed data must exist before the lookups below. The user goes in before the
    // seller because the application state refuses a seller who belongs to another user. One test
    // also calls this by hand after replacing the seed.
    void SetUp() override {
        seed.prepararPedidos();
        appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), false);
        appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
        appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
    }

    // Opens a form, loads it and keeps it in the fixture. The assignment destroys the form opened
    // before, so a reference from an earlier call must not be used after the next one.
    OrderFormController &abrir(OrderFormController::Argumentos args = {}) {
        // Fills in a client only when the caller gave neither an order nor a client, so a plain
        // abrir() is a new order for cliente2.
        if (!args.pedido && !args.clienteInicial)
            args.clienteInicial = cliente(seed.cliente2);
        // Replaces any onSaved the caller passed; saved orders end up in salvos.
        args.onSaved = [this](const Pedido &p) { salvos.append(p); };
        controller =
            std::make_unique<OrderFormController>(std::move(args), appState, OrderSeed::helper(), clock);
        // The generator belongs to the fixture, so forms opened one after another go on with the
        // same sequence of draws.
        controller->setGeradorCodigo(&gerador);
        // Connected before carregarDados so that messages sent while loading are recorded too.
        // Only the text is kept here; the kind is dropped.
        QObject::connect(controller.get(), &OrderFormController::mensagem,
                         [this](const QString &t, Tipo, int) { mensagens.append(t); });
        controller->carregarDados();
        return *controller;
    }
    // Dereferences the lookup result unchecked, so the id must be one that is stored.
    Cliente cliente(qint64 id) const { return *OrderSeed::helper().getCliente(id); }
    // Builds an item from quantity and price, with extras such as a discount or notes taken from
    // the last argument. The product, quantity and price in extra are overwritten.
    PedidoItem item(double quantidade, double preco, PedidoItem extra = {}) const {
        extra.idProduto = seed.produtoUnidade;
        extra.quantidade = quantidade;
        extra.precoUnitario = preco;
        // Comes last because the total is worked out from the fields set above and the discount in
        // extra: item(1, 4) with R$ 1 off gives 3.
        extra.valorTotal =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(extra));
        return extra;
    }
    // An id without a row gives an empty map instead of failing; the removed-order case relies on
    // that.
    QVariantMap linha(qint64 id) {
        return seed.db().query("SELECT * FROM pedidos WHERE id = ?", {id}).value(0);
    }
    // The table name is pasted into the SQL because a placeholder can stand for a value but not
    // for a table. Pass literals only.
    int contar(const char *tabela) {
        return seed.db()
            .query(QStringLiteral("SELECT count(*) AS n FROM %1").arg(QString::fromLatin1(tabela)))
            .value(0)
            .value("n")
            .toInt();
    }

    // Declaration order matters: appState is built from preferences and clock, so both come before
    // it. The form comes after the state, clock and generator it works with and is therefore
    // destroyed before them.
    OrderSeed seed;
    InMemoryPreferenceStore preferences;
    // The times expected in the tests, such as 09:30 and 09:31, follow from this start.
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(9, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    // The code clash test repeats this seed to foresee the draws; change both together.
    QRandomGenerator gerador{7};
    std::unique_ptr<OrderFormController> controller;
    QStringList mensagens;
    // Stays empty for forms opened with abrir; only the test that connects its own form fills it.
    QList<Tipo> tipos;
    QList<Pedido> salvos;
};

TEST_F(OrderFormSaveTest, NewOrderRowColumnByColumnAndItsResave) {
    const qint64 rota =
        seed.row("rotas", {{"nome", "Rota 1"}, {"id_vendedor", seed.vendedor}, {"id_loja", seed.loja}});
    OrderFormController &c = abrir({.clienteInicial = cliente(seed.cliente2), .idRota = rota});
    // The lines are worth 2 × 25.90 = 51.80 and 4 − 1 = 3.
    c.setItens({item(2, 25.9, {.observacoes = QString("sem cebola")}), item(1, 4, {.descontoValor = 1})});
    c.valores().setTexto(Campo::frete, "5");
    // The outer spaces are there to show that the stored notes are trimmed.
    c.setObservacoes("  entregar cedo  ");
    ASSERT_EQ(c.verificarAntesDeSalvar(), OrderFormController::Verificacao::ok);
    const std::optional<qint64> id = c.salvarPedido();
    ASSERT_TRUE(id);
    EXPECT_FALSE(c.salvando());
    EXPECT_EQ(mensagens.last(), "Pedido salvo com sucesso!");
    ASSERT_EQ(salvos.size(), 1);
    EXPECT_EQ(salvos[0].id, id);

    const QVariantMap r = linha(*id);
    // Matched by pattern because the last four characters are drawn; the digits in front are fixed
    // for the seeded seller and clock.
    EXPECT_TRUE(QRegularExpression("^5011006[A-Z0-9]{4}$").match(r["codigo"].toString()).hasMatch())
        << r["codigo"].toString().toStdString();
    EXPECT_EQ(r["status"], "rascunho");
    // A first save leaves the sync time null, while the save over the stored row further down
    // fills it in.
    EXPECT_TRUE(r["ultima_sincronizacao"].isNull());
    EXPECT_EQ(r["sincronizado"], 0);
    EXPECT_EQ(r["alterado_via_erp"], 0);
    EXPECT_TRUE(r["erro_envio"].isNull());
    EXPECT_EQ(r["cliente_snapshot"], QString::fromUtf8("123.456.789-01 · Padaria Sol"));
    EXPECT_EQ(r["cod_filial"], 2);
    EXPECT_EQ(r["id_rota"], rota);
    EXPECT_EQ(r["id_loja"], seed.loja);
    EXPECT_EQ(r["id_vendedor"], seed.vendedor);
    // The test chose no price list, payment form or condition, so these three show what the form
    // filled in by itself.
    EXPECT_EQ(r["id_tabela_preco"], seed.tabela10);
    EXPECT_EQ(r["id_forma"], seed.formaBoleto);
    EXPECT_EQ(r["id_condicao"], seed.condicao3060);
    EXPECT_EQ(r["tipo"], "VENDA");
    EXPECT_EQ(r["observacoes"], "entregar cedo");
    EXPECT_EQ(r["data_pedido"], "2024-06-10T09:30:00.000");
    // 2 × 25.90 + (4 − 1) + freight 5
    EXPECT_DOUBLE_EQ(r["subtotal"].toDouble(), 55.8);
    // The subtotal is gross, 51.80 + 4 = 55.80, and the item's R$ 1 off appears here. The total is
    // then 55.80 − 1 + 5 = 59.80.
    EXPECT_DOUBLE_EQ(r["desconto"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(r["frete"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(r["valor_total"].toDouble(), 59.8);
    const DbRows itens =
        seed.db().query("SELECT * FROM pedidos_itens WHERE id_pedido = ? ORDER BY id", {*id});
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0]["observacoes"], "sem cebola");
    EXPECT_DOUBLE_EQ(itens[1]["valor_total"].toDouble(), 3);
    // The freight was typed for the order, and no share of it is written to the item.
    EXPECT_TRUE(itens[0]["valor_frete"].isNull());

    // Saved again from the stored row: the code stays, the sync time is now.
    clock.advanceMs(60'000);
    // This destroys the first form, so c is dead from here on; r is a copy of the row and stays
    // usable.
    OrderFormController &denovo = abrir({.pedido = *OrderSeed::helper().getPedido(*id)});
    EXPECT_EQ(denovo.itens().size(), 2);
    // Getting the same id back shows the stored order was updated, not inserted a second time.
    ASSERT_EQ(denovo.salvarPedido(), id);
    EXPECT_EQ(linha(*id)["codigo"], r["codigo"]);
    EXPECT_EQ(linha(*id)["ultima_sincronizacao"], "2024-06-10T09:31:00.000");
    EXPECT_EQ(linha(*id)["id_rota"], rota) << "kept without a route in the arguments";
    // Still two: the save replaced the stored items and did not add to them.
    EXPECT_EQ(contar("pedidos_itens"), 2);
}

// The status a save writes, and whether it marks the order changed since a run may have sent it
// (anything but a draft the ERP never knew; a mark stays until a run clears it).
TEST_F(OrderFormSaveTest, StatusWrittenByASave) {
    // Each case gives the columns that differ in the stored row, the status expected after a save,
    // and the expected alterado_apos_envio.
    const struct {
        QVariantMap armazenado;
        const char *status;
        int alteradoAposEnvio;
    } cases[] = {
        {{{"status", "erro_sync"}, {"erro_envio", "falhou"}}, "erro_sync", 1},
        {{{"status", "rascunho"}, {"id_ped_venda_hadrel", 900}}, "finalizado", 1},
        {{{"status", "sincronizado"}}, "finalizado", 1},
        // Its change is not on the server yet: ready to be sent, as any finished order.
        {{{"status", "enviado"}}, "finalizado", 1},
        {{{"status", "finalizado"}}, "finalizado", 1},
        {{{"status", "rascunho"}}, "rascunho", 0},
        {{{"status", "rascunho"}, {"cod_ped_venda_hadrel", "PV9"}}, "rascunho", 1},
        {{{"status", "rascunho"}, {"alterado_apos_envio", 1}}, "rascunho", 1},
    };
    for (const auto &caso : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonObject::fromVariantMap(caso.armazenado)).toJson().toStdString());
        QVariantMap values = caso.armazenado;
        // The common columns share no key with the cases, so nothing a case sets is overwritten.
        // sincronizado starts at 1 so that the 0 found after the save must come from the save.
        values.insert({{"id_vendedor", seed.vendedor},
                       {"id_loja", seed.loja},
                       {"id_cliente", seed.cliente2},
                       {"data_pedido", "2024-06-01T09:15:00.000"},
                       {"sincronizado", 1},
                       {"id_forma", seed.formaBoleto},
                       {"id_condicao", seed.condicao3060}});
        const qint64 id = seed.row("pedidos", values);
        OrderFormController &c = abrir({.pedido = *OrderSeed::helper().getPedido(id)});
        // The seeded row has no items, so the order gets one here.
        c.setItens({item(1, 10)});
        ASSERT_EQ(c.salvarPedido(), id) << mensagens.join('\n').toStdString();
        const QVariantMap r = linha(id);
        EXPECT_EQ(r["status"], caso.status);
        EXPECT_EQ(r["sincronizado"], 0);
        // Matters for the erro_sync case: its status stays, but the text of the old failure is
        // cleared.
        EXPECT_TRUE(r["erro_envio"].isNull());
        EXPECT_EQ(r["alterado_apos_envio"], caso.alteradoAposEnvio);
    }
}

TEST_F(OrderFormSaveTest, MoneyColumnsFollowTheTotalsPrecedence) {
    // The amounts expected for lines that are worth 200 gross in each case. With 20 already off
    // the item, an order discount of 100 % is cut to the 180 left: 20 + 180 = 200 is stored, and
    // 180 of 200 gives 90 %. With R$ 500 off and 3 of freight the limit is 200 + 3 = 203, which is
    // 101.5 %.
    const struct {
        const char *name;
        QList<std::pair<Campo, QString>> textos;
        PedidoItem item;
        // desconto adds up the discounts of items and order, while descontoPercentual covers the
        // order's own only. With 3 off the item and 10 off the order they are 13 and 5 (10 of
        // 200), not 6.5.
        double desconto, descontoPercentual, acrescimo, acrescimoPercentual, total;
    } cases[] = {
        {"R$ 10 only on 200", {{Campo::descontoValor, "10"}}, item(2, 100), 10, 5, 0, 0, 190},
        {"5 % only on 200", {{Campo::descontoPercentual, "5"}}, item(2, 100), 10, 5, 0, 0, 190},
        // Both filled: the R$ wins for the total, and the stored discount follows it, its
        // percentage too (what 20 is of 200), so the two agree.
        {"both texts",
         {{Campo::descontoPercentual, "5"}, {Campo::descontoValor, "20"}},
         item(2, 100),
         20,
         10,
         0,
         0,
         180},
        {"items 3 + order 10",
         {{Campo::descontoValor, "10"}},
         item(2, 100, {.descontoValor = 3}),
         13,
         5,
         0,
         0,
         187},
        {"an increase and freight",
         {{Campo::acrescimoPercentual, "5"}, {Campo::frete, "15"}},
         item(2, 100),
         0,
         0,
         10,
         5,
         225},
        // A discount lowered to keep the total at 0 is stored as applied, its percentage too.
        {"order 100 % after 20 off the item: lowered, total zero",
         {{Campo::descontoPercentual, "100"}},
         item(2, 100, {.descontoValor = 20}),
         200,
         90,
         0,
         0,
         0},
        {"R$ 500 on 200 with 3 of freight: takes the freight, total zero",
         {{Campo::descontoValor, "500"}, {Campo::frete, "3"}},
         item(2, 100),
         203,
         101.5,
         0,
         0,
         0},
        {"R$ 201 on 200 with 5 of freight: all of it, total 4",
         {{Campo::descontoValor, "201"}, {Campo::frete, "5"}},
         item(2, 100),
         201,
         100.5,
         0,
         0,
         4},
        {"an unreadable % takes the percentage of the amount",
         {{Campo::descontoPercentual, "abc"}, {Campo::descontoValor, "10"}},
         item(2, 100),
         10,
         5,
         0,
         0,
         190},
    };
    for (const auto &caso : cases) {
        SCOPED_TRACE(caso.name);
        OrderFormController &c = abrir();
        c.setItens({caso.item});
        for (const auto &[campo, texto] : caso.textos)
            c.valores().setTexto(campo, texto);
        // Saves without calling verificarAntesDeSalvar first, so the amounts are tested apart from
        // the checks on typed text.
        const std::optional<qint64> id = c.salvarPedido();
        ASSERT_TRUE(id);
        const QVariantMap r = linha(*id);
        // 200 also for the cases with an item discount, since the subtotal is taken before
        // discounts.
        EXPECT_DOUBLE_EQ(r["subtotal"].toDouble(), 200);
        EXPECT_DOUBLE_EQ(r["desconto"].toDouble(), caso.desconto);
        EXPECT_DOUBLE_EQ(r["desconto_percentual"].toDouble(), caso.descontoPercentual);
        EXPECT_DOUBLE_EQ(r["acrescimo"].toDouble(), caso.acrescimo);
        EXPECT_DOUBLE_EQ(r["acrescimo_percentual"].toDouble(), caso.acrescimoPercentual);
        // For the increase case: 200 + 5 % of 200 + 15 of freight = 225.
        EXPECT_DOUBLE_EQ(r["valor_total"].toDouble(), caso.total);
    }
}

// A bonus order is stored without a payment form, and a cash sale without a condition, although
// other sales are refused when the condition is missing.
TEST_F(OrderFormSaveTest, PaymentRulesForBonusAndCash) {
    OrderFormController &c = abrir();
    c.setItens({item(1, 10)});
    c.selecionarTipoPedido(TipoPedido::bonificacao);
    const std::optional<qint64> bonus = c.salvarPedido();
    ASSERT_TRUE(bonus);
    EXPECT_TRUE(linha(*bonus)["id_forma"].isNull());
    EXPECT_EQ(linha(*bonus)["tipo"], "BONIFICACAO");

    // Opening for cliente1 makes the form start with "Dinheiro", which the assertion below
    // confirms before the save relies on it.
    OrderFormController &d = abrir({.clienteInicial = cliente(seed.cliente1)});
    d.setItens({item(1, 10)});
    ASSERT_EQ(d.formaPagamentoSelecionada()->descricao, "Dinheiro");
    const std::optional<qint64> dinheiro = d.salvarPedido();
    ASSERT_TRUE(dinheiro) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(linha(*dinheiro)["id_condicao"].isNull());
}

// Covers two layers of refusal: the check made before saving, which returns a reason, and
// salvarPedido itself, which fails with a message when called directly.
TEST_F(OrderFormSaveTest, RefusedSavesWriteNothingAndSayWhy) {
    using V = OrderFormController::Verificacao;
    {
        // A client whose id has no row counts as no client chosen.
        OrderFormController &c = abrir({.clienteInicial = Cliente{.id = 424242}});
        EXPECT_EQ(c.verificarAntesDeSalvar(), V::semCliente);
        EXPECT_EQ(mensagens.last(), "Selecione um cliente");
    }
    {
        // Both flags are set at once to fix the order of the checks: the block is reported first,
        // and the pending debt only once the block is lifted.
        seed.db().execute("UPDATE clientes SET bloqueado = 1, tem_pendencia_financeira = 1 WHERE id = ?",
                          {seed.cliente2});
        OrderFormController &c = abrir();
        EXPECT_EQ(c.verificarAntesDeSalvar(), V::clienteBloqueado);
        seed.db().execute("UPDATE clientes SET bloqueado = 0 WHERE id = ?", {seed.cliente2});
        // Opened again because abrir reads the client from the database at that moment; the
        // earlier form was given the blocked one.
        OrderFormController &d = abrir();
        EXPECT_EQ(d.verificarAntesDeSalvar(), V::pendenciaFinanceira);
        // Passing true skips only the pending debt, so the next check, for missing items, answers.
        EXPECT_EQ(d.verificarAntesDeSalvar(true), V::semItens) << "after \"Continuar\" the checks go on";
        EXPECT_EQ(mensagens.last(), "Adicione pelo menos um item ao pedido");
        seed.db().execute("UPDATE clientes SET tem_pendencia_financeira = 0");
    }

    const struct {
        const char *name;
        std::function<void(OrderFormSaveTest &)> preparar;
        const char *mensagem;
        // Says whether the preparation runs before the form opens or behind the back of an open
        // form. The latter shows that the save looks at the state as it is then, not as it was on
        // opening.
        bool antesDeAbrir = false;
    } cases[] = {
        {"staff without sellers",
         [](OrderFormSaveTest &t) {
             t.appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), true);
             t.seed.db().execute("UPDATE vendedores SET id_pessoa = NULL, codigo = NULL");
         },
         "Usuario staff nao pode criar pedido sem vendedor local. Sincronize os vendedores antes de fazer "
         "pedidos.",
         true},
        {"another user's seller",
         [](OrderFormSaveTest &t) {
             const qint64 outro = t.seed.row("vendedores", {{"nome", "Bia"}, {"id_pessoa", 777}});
             // The refused seller does not leave the previous one in place: the state ends up with
             // none, which is why the save asks for a seller.
             t.appState.setVendedor(OrderSeed::helper().getVendedor(outro));
             EXPECT_FALSE(t.appState.vendedor()) << "the application state refuses another user's seller";
         },
         "Selecione o vendedor do pedido."},
        {"a store code that is not a number",
         [](OrderFormSaveTest &t) {
             t.seed.db().execute("UPDATE lojas SET codigo = 'abc'");
             // The store is set again because the state was given it before the code changed.
             t.appState.setLoja(OrderSeed::helper().getLoja(t.seed.loja));
         },
         "A loja selecionada não tem código de filial (Hadrel). Sincronize as lojas antes de salvar o "
         "pedido."},
        {"a form deleted before the save",
         [](OrderFormSaveTest &t) { t.seed.db().execute("DELETE FROM formas_pagamento WHERE id_forma = 2"); },
         "Forma de pagamento selecionada nao existe mais no banco local. Selecione a forma novamente."},
        {"a sale without condition",
         [](OrderFormSaveTest &t) { t.controller->selecionarCondicaoPagamento(std::nullopt); },
         "Condição de pagamento é obrigatória para pedidos de venda"},
    };
    for (const auto &caso : cases) {
        SCOPED_TRACE(caso.name);
        if (caso.antesDeAbrir)
            caso.preparar(*this);
        // The reference is not kept; the lines below go through the fixture's controller.
        abrir().setItens({item(1, 10)});
        if (!caso.antesDeAbrir)
            caso.preparar(*this);
        EXPECT_FALSE(controller->salvarPedido());
        EXPECT_EQ(mensagens.last().toStdString(),
                  ("Erro ao salvar pedido: Exception: " + QString::fromUtf8(caso.mensagem)).toStdString());
        // The busy flag must drop after a failure too.
        EXPECT_FALSE(controller->salvando());
        EXPECT_EQ(controller->itens().size(), 1) << "edits stay";
        EXPECT_EQ(contar("pedidos"), 0);
        // The next case starts from a freshly seeded database.
        controller.reset();
        // The form is dropped before the seed is replaced, so none outlives the database it was
        // opened on. SetUp then seeds the orders again and restores the user, store and seller
        // that a case may have changed.
        seed = OrderSeed();
        SetUp();
    }
}

// A value field left showing what the totals would not use stops the save with its reason, so
// the order never goes out without the discount the seller sees. One refusal per field: each row
// fails when the save skips its field's check.
TEST_F(OrderFormSaveTest, AValueTheTotalsWouldNotUseStopsTheSave) {
    using V = OrderFormController::Verificacao;
    // The limits themselves pass: 100 % is accepted while 100.5 and 150 are refused. A decimal
    // comma, as in "1,5", is not read as a number. A negative discount or increase is refused, but
    // a negative freight is allowed.
    const struct {
        Campo campo;
        const char *texto;
        const char *mensagem; // none: saved
    } cases[] = {
        {Campo::frete, "abc", "Frete inválido: digite um número, como 12.50."},
        {Campo::seguro, "1,5", "Seguro inválido: digite um número, como 12.50."},
        {Campo::outrasDespesas, "x", "Outras despesas inválidas: digite um número, como 12.50."},
        {Campo::descontoPercentual, "150", "O desconto não pode passar de 100%."},
        {Campo::descontoValor, "-5", "O desconto não pode ser negativo."},
        {Campo::acrescimoPercentual, "100.5", "O acréscimo não pode passar de 100%."},
        {Campo::acrescimoValor, "-5", "O acréscimo não pode ser negativo."},
        {Campo::frete, "-3", nullptr}, // an expense below 0 lowers the total as shown
        {Campo::descontoPercentual, "100", nullptr},
        {Campo::acrescimoPercentual, "100", nullptr},
    };
    for (const auto &caso : cases) {
        SCOPED_TRACE(caso.texto);
        OrderFormController &c = abrir();
        c.setItens({item(2, 100)});
        c.valores().setTexto(caso.campo, QString::fromUtf8(caso.texto));
        if (!caso.mensagem) {
            EXPECT_EQ(c.verificarAntesDeSalvar(), V::ok);
            continue;
        }
        EXPECT_EQ(c.verificarAntesDeSalvar(), V::valorRecusado);
        EXPECT_EQ(mensagens.last(), QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(c.valores().texto(caso.campo), QString::fromUtf8(caso.texto)) << "the text stays as typed";
    }
    // Only the check is called in this test, so the accepted values leave no order behind either.
    EXPECT_EQ(contar("pedidos"), 0);
}

// An item whose quantity went down under its R$ discount shows the discount its total takes, on
// the card and in the totals; that is what is stored, so the ERP receives the same.
TEST_F(OrderFormSaveTest, AnItemDiscountAboveItsWorthIsStoredAsApplied) {
    OrderFormController &c = abrir();
    // The first item is worth 27.90, so its R$ 100 discount is cut to 27.90 and its total is 0.
    // The second keeps its 5 off 20, giving 15.
    c.setItens({item(1, 27.9, {.descontoValor = 100}), item(2, 10, {.descontoValor = 5})});
    const std::optional<qint64> id = c.salvarPedido();
    ASSERT_TRUE(id);
    const DbRows itens = seed.db().query(
        "SELECT desconto_valor, valor_total FROM pedidos_itens WHERE id_pedido = ? ORDER BY id", {*id});
    ASSERT_EQ(itens.size(), 2);
    EXPECT_DOUBLE_EQ(itens[0]["desconto_valor"].toDouble(), 27.9);
    EXPECT_DOUBLE_EQ(itens[0]["valor_total"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(itens[1]["desconto_valor"].toDouble(), 5);
    // Adds the discounts as applied, 27.90 + 5 = 32.90; with the amount typed for the first item
    // it would be 105.
    EXPECT_DOUBLE_EQ(linha(*id)["desconto"].toDouble(), 32.9);
    EXPECT_DOUBLE_EQ(linha(*id)["valor_total"].toDouble(), 15);
}

// An order an earlier version saved kept its amounts as computed (an item of R$ 0,335 less 10 %
// at 0.3015). Opened, it shows its own discount as it was typed and each item at the cent; the
// summary, the amounts the upload sends for it and a save of it without change all agree.
TEST_F(OrderFormSaveTest, AnOrderAnEarlierVersionSavedOpensAsTypedAndSavesAsItIsSent) {
    const qint64 bala = seed.produto("Bala", {{"codigo", "BL1"}, {"preco", 0.335}});
    // Unrounded amounts for three items of 0.335: the subtotal is 3 × 0.335 = 1.005 and the
    // discount 3 × 0.0335 = 0.1005 plus the order's own 0.05. The percentage covers only that
    // 0.05.
    const qint64 id = seed.row("pedidos", {{"codigo", "V1"},
                                           {"id_vendedor", seed.vendedor},
                                           {"id_loja", seed.loja},
                                           {"id_cliente", seed.cliente2},
                                           {"id_tabela_preco", seed.tabela10},
                                           {"id_forma", seed.formaBoleto},
                                           {"id_condicao", seed.condicao3060},
                                           {"data_pedido", "2024-06-01T09:15:00.000"},
                                           {"subtotal", 1.005},
                                           {"desconto", 0.1005 + 0.05},
                                           {"desconto_percentual", 0.05 / 1.005 * 100},
                                           {"frete", 0.25},
                                           {"valor_total", 1.005 - 0.1505 + 0.25},
                                           {"status", "rascunho"}});
    for (const qint64 produto : {seed.produtoUnidade, seed.produtoCaixa, bala})
        OrderSeed::helper().insertPedidoItem({.idPedido = id,
                                              .idProduto = produto,
                                              .quantidade = 1,
                                              .precoUnitario = 0.335,
                                              .descontoPercentual = 10,
                                              .valorTotal = 0.335 - 0.0335});
    const Pedido armazenado = *OrderSeed::helper().getPedido(id);
    // Worked out from the stored rows before the form opens, so it is an independent yardstick for
    // the summary and the save.
    const auto enviados =
        PedidoCalculosHelper::valoresEnviados(armazenado, OrderSeed::helper().getPedidoItensByPedido(id));

    OrderFormController &c = abrir({.pedido = armazenado});
    // The stored 0.1505 less the items' unrounded 0.1005 gives 0.05. Taking off the items'
    // discounts at the cent, 3 × 0.03 = 0.09, would leave 0.0605 and show 0.06.
    EXPECT_EQ(c.valores().texto(Campo::descontoValor).toStdString(), "0.05")
        << "as typed, not what rounding left";
    ASSERT_EQ(c.itens().size(), 3);
    for (const PedidoItem &i : c.itens())
        EXPECT_EQ(i.valorTotal, 0.31);
    const auto resumo = PedidoCalculosHelper::calcularResumo(c.itens(), c.valores().ajustes());
    // At the cent each item is 0.34 less 0.03, so 0.31. Three of them give 1.02 − 0.09, and with
    // the order's 0.05 off and 0.25 of freight the total is 1.13.
    EXPECT_DOUBLE_EQ(resumo.total, 1.02 - 0.09 - 0.05 + 0.25);
    EXPECT_EQ(enviados.valorTotal, resumo.total);
    EXPECT_EQ(enviados.itens, QList<double>({0.31, 0.31, 0.31}));
    // The item totals moved from 0.3015 to 0.31 on opening, and that must not count as an edit.
    EXPECT_FALSE(c.temAlteracoesNaoSalvas()) << "opening changes nothing the seller did";

    ASSERT_TRUE(c.salvarPedido());
    const Pedido salvo = *OrderSeed::helper().getPedido(id);
    // Compared exactly, not with a tolerance: the amounts saved and the amounts sent must be the
    // same doubles.
    EXPECT_EQ(salvo.valorTotal, enviados.valorTotal);
    EXPECT_EQ(salvo.subtotal, enviados.subtotal);
    EXPECT_EQ(salvo.desconto, enviados.desconto);
    // Computes the sent amounts once more from the saved rows, to show that rounding a second time
    // moves nothing.
    const auto denovo =
        PedidoCalculosHelper::valoresEnviados(salvo, OrderSeed::helper().getPedidoItensByPedido(id));
    EXPECT_EQ(denovo.itens, enviados.itens);
    EXPECT_EQ(denovo.valorTotal, enviados.valorTotal);
    EXPECT_EQ(denovo.desconto, enviados.desconto);
}

TEST_F(OrderFormSaveTest, AFailingWriteLeavesNothingHalfSaved) {
    // The trigger lets an order's first item in and fails on the second, so the save breaks with
    // rows already written. In SQLite, RAISE(ABORT) undoes only the failing statement; the zero
    // counts below therefore need the whole save to be rolled back.
    seed.db().executeScript("CREATE TRIGGER falha_item BEFORE INSERT ON pedidos_itens "
                            "WHEN (SELECT count(*) FROM pedidos_itens WHERE id_pedido = NEW.id_pedido) >= 1 "
                            "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END;");
    OrderFormController &c = abrir();
    c.setItens({item(1, 10), item(2, 20)});
    EXPECT_FALSE(c.salvarPedido());
    EXPECT_TRUE(mensagens.last().startsWith("Erro ao salvar pedido: ")) << mensagens.last().toStdString();
    EXPECT_TRUE(mensagens.last().contains("disco cheio"));
    EXPECT_EQ(contar("pedidos"), 0);
    EXPECT_EQ(contar("pedidos_itens"), 0);
    EXPECT_EQ(c.itens().size(), 2);

    // A stored order keeps its row and its items as they were.
    seed.db().executeScript("DROP TRIGGER falha_item;");
    // The same form is used again after its failure, now with one item, which the trigger would
    // have let through anyway.
    c.setItens({item(1, 10)});
    const qint64 id = *c.salvarPedido();
    // Put back so that saving over the stored order fails halfway as well; the two new items below
    // are what sets it off.
    seed.db().executeScript("CREATE TRIGGER falha_item BEFORE INSERT ON pedidos_itens "
                            "WHEN (SELECT count(*) FROM pedidos_itens WHERE id_pedido = NEW.id_pedido) >= 1 "
                            "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END;");
    OrderFormController &d = abrir({.pedido = *OrderSeed::helper().getPedido(id)});
    d.setItens({item(3, 10), item(4, 10)});
    d.setObservacoes("mudou");
    EXPECT_FALSE(d.salvarPedido());
    // The first save had no notes, so null here means the change to the order's row was undone
    // along with the items.
    EXPECT_TRUE(linha(id)["observacoes"].isNull());
    const DbRows itens = seed.db().query("SELECT quantidade FROM pedidos_itens WHERE id_pedido = ?", {id});
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0]["quantidade"].toDouble(), 1);
}

TEST_F(OrderFormSaveTest, ACodeClashWritesNothingAndTheNextSaveDrawsAnother) {
    // Same seed as the fixture's generator, so both give the same sequence as long as nothing else
    // draws from either.
    QRandomGenerator previsto{7}; // the draws the save will make
    // Stores an order under the very code the save is about to draw. The clock must not move in
    // between, because the time goes into the code as well.
    const QString codigo = Pedido::gerarCodigo(OrderSeed::kPessoaVendedor, clock.now(), previsto);
    seed.row("pedidos", {{"codigo", codigo},
                         {"id_vendedor", seed.vendedor},
                         {"id_loja", seed.loja},
                         {"id_cliente", seed.cliente1},
                         {"data_pedido", "2024-06-01T09:15:00.000"}});
    OrderFormController &c = abrir();
    c.setItens({item(1, 10)});
    EXPECT_FALSE(c.salvarPedido());
    EXPECT_TRUE(mensagens.last().startsWith("Erro ao salvar pedido: ")) << mensagens.last().toStdString();
    // The one order counted is the seeded one.
    EXPECT_EQ(contar("pedidos"), 1);
    EXPECT_EQ(contar("pedidos_itens"), 0);
    const std::optional<qint64> id = c.salvarPedido();
    ASSERT_TRUE(id) << "a new code is drawn";
    // The second draw from previsto matches the second save, so each attempt took exactly one code
    // from the generator.
    EXPECT_EQ(linha(*id)["codigo"], Pedido::gerarCodigo(OrderSeed::kPessoaVendedor, clock.now(), previsto));
}

TEST_F(OrderFormSaveTest, FinalisingMarksTheSavedOrderAndAFailureIsToldInRed) {
    OrderFormController &c = abrir();
    c.setItens({item(1, 10)});
    const qint64 id = *c.salvarPedido();
    std::optional<Pedido> finalizado;
    // The signal hands over the order, so its status can be checked as listeners receive it and
    // not only in the row.
    QObject::connect(&c, &OrderFormController::finalizado, [&](const Pedido &p) { finalizado = p; });
    EXPECT_TRUE(c.finalizarPedidoSalvo(id));
    EXPECT_EQ(linha(id)["status"], "finalizado");
    EXPECT_EQ(linha(id)["sincronizado"], 0);
    ASSERT_TRUE(finalizado);
    EXPECT_EQ(finalizado->status, "finalizado");

    // Back to draft, so that the second finalisation has a status to change and the last assertion
    // can tell whether it did.
    seed.db().execute("UPDATE pedidos SET status = 'rascunho'");
    // Fires only on the write that sets finalizado; other updates to the order still pass.
    seed.db().executeScript(
        "CREATE TRIGGER falha_fim BEFORE UPDATE ON pedidos WHEN NEW.status = 'finalizado' "
        "BEGIN SELECT RAISE(ABORT, 'somente leitura'); END;");
    EXPECT_FALSE(c.finalizarPedidoSalvo(id));
    EXPECT_TRUE(mensagens.last().startsWith("Erro ao finalizar pedido: somente leitura"))
        << mensagens.last().toStdString();
    EXPECT_EQ(linha(id)["status"], "rascunho");
}

// "Finalizar" after the form's save: between the moment the finalisation reads the time and its
// write, the order is changed under it from another thread, as a run or another screen would. The
// finalisation is judged on the order as stored in the transaction that writes it: refused in its
// words, in orange, nothing finalised, and the change stands.
TEST_F(OrderFormSaveTest, FinalisingIsJudgedInTheTransactionThatWritesIt) {
    const struct {
        const char *nome;
        const char *mudanca;
        const char *recusa;
        bool removido;
    } casos[] = {
        {"cancelled on this computer",
         "UPDATE pedidos SET status = 'cancelado', sincronizado = 0 WHERE id = ?",
         "Pedido não finalizado: este pedido foi cancelado neste computador; o cancelamento vai para o "
         "Hadrel "
         "na próxima sincronização.",
         false},
        {"removed", "DELETE FROM pedidos WHERE id = ?",
         "Pedido não finalizado: este pedido não está mais neste computador.", true},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Takes its time from the fixture's clock and can run a callback on the next reading,
        // which is how the change gets between the reading and the write.
        TriggerClock relogio(clock);
        // Built by hand and not with abrir because it needs this clock and a connection that
        // records the kind of each message. No generator is set, so its order codes are not
        // predictable.
        OrderFormController c({.clienteInicial = cliente(seed.cliente2)}, appState, OrderSeed::helper(),
                              relogio);
        QObject::connect(&c, &OrderFormController::mensagem, [this](const QString &t, Tipo tipo, int) {
            mensagens.append(t);
            tipos.append(tipo);
        });
        c.carregarDados();
        c.setItens({item(1, 10)});
        const std::optional<qint64> id = c.salvarPedido();
        ASSERT_TRUE(id);
        bool finalizado = false;
        QObject::connect(&c, &OrderFormController::finalizado, [&] { finalizado = true; });
        ConcurrentSave outro(seed.db());
        // Armed only after the save, which reads the time too and would otherwise use up the
        // callback. The change itself runs on another thread.
        relogio.atNextReading(
            [&] { outro.start([&] { seed.db().execute(QString::fromUtf8(caso.mudanca), {*id}); }); });
        // Drops the messages of the save, since the lists are compared whole below.
        mensagens.clear();
        tipos.clear();

        EXPECT_FALSE(c.finalizarPedidoSalvo(*id));
        // Waits for the other thread to finish before the row is read.
        outro.join();
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(caso.recusa)}) << "only the refusal is told";
        EXPECT_EQ(tipos, QList<Tipo>{Tipo::aviso});
        EXPECT_FALSE(finalizado);
        // Empty when the order was removed, which shows the finalisation did not insert it again.
        const QVariantMap depois = linha(*id);
        if (caso.removido) {
            EXPECT_TRUE(depois.isEmpty()) << "nothing written back";
            continue;
        }
        EXPECT_EQ(depois["status"], "cancelado") << "the change stands";
        EXPECT_EQ(depois["sincronizado"], 0);
    }
}

TEST_F(OrderFormSaveTest, UnsavedChangesRules) {
    // A stored order with an item, notes and freight: loading it leaves the form clean, and
    // only a change the user makes to something a save writes counts.
    const qint64 id = seed.row("pedidos", {{"id_vendedor", seed.vendedor},
                                           {"id_loja", seed.loja},
                                           {"id_cliente", seed.cliente2},
                                           {"data_pedido", "2024-06-01T09:15:00.000"},
                                           {"id_forma", seed.formaBoleto},
                                           {"id_condicao", seed.condicao3060},
                                           {"frete", 12.5},
                                           {"observacoes", "nota"}});
    seed.row("pedidos_itens", {{"id_pedido", id},
                               {"id_produto", seed.produtoUnidade},
                               {"quantidade", 1},
                               {"preco_unitario", 1},
                               {"valor_total", 1}});
    const struct {
        const char *name;
        // The one change made to a freshly opened form; alterado says whether it must count as
        // unsaved.
        std::function<void(OrderFormController &)> mudar;
        bool alterado;
    } cases[] = {
        {"loaded, nothing changed", [](OrderFormController &) {}, false},
        {"the notes, the same once trimmed", [](OrderFormController &c) { c.setObservacoes(" nota "); },
         false},
        {"the freight, the same number",
         [](OrderFormController &c) { c.valores().setTexto(Campo::frete, "12.5"); }, false},
        {"the notes", [](OrderFormController &c) { c.setObservacoes("outra"); }, true},
        {"an item's quantity",
         [](OrderFormController &c) {
             // Works on a copy and hands it back through substituirItem.
             PedidoItem i = c.itens()[0];
             i.quantidade = 2;
             c.substituirItem(0, i);
         },
         true},
        {"an item removed", [](OrderFormController &c) { c.removerItem(0); }, true},
        {"the freight", [](OrderFormController &c) { c.valores().setTexto(Campo::frete, "9"); }, true},
        {"a discount", [](OrderFormController &c) { c.valores().setTexto(Campo::descontoValor, "1"); }, true},
        {"the date", [](OrderFormController &c) { c.setDataPedido(c.dataPedido().addDays(1)); }, true},
        {"the type", [](OrderFormController &c) { c.selecionarTipoPedido(TipoPedido::bonificacao); }, true},
        {"the payment form", [](OrderFormController &c) { c.selecionarFormaPagamento(std::nullopt); }, true},
        {"the client", [this](OrderFormController &c) { c.selecionarCliente(cliente(seed.cliente1)); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens the same stored row. None of them saves, so one case's change does not
        // reach the next.
        OrderFormController &form = abrir({.pedido = *OrderSeed::helper().getPedido(id)});
        c.mudar(form);
        EXPECT_EQ(form.temAlteracoesNaoSalvas(), c.alterado);
    }

    EXPECT_TRUE(abrir().temAlteracoesNaoSalvas()) << "a new order with a client";
    // Built directly because abrir would fill in a client, and a client alone already makes a new
    // order count as changed.
    controller = std::make_unique<OrderFormController>(OrderFormController::Argumentos{}, appState,
                                                       OrderSeed::helper(), clock);
    controller->carregarDados();
    EXPECT_FALSE(controller->temAlteracoesNaoSalvas()) << "a new empty order";
    controller->setItens({item(1, 1)});
    EXPECT_TRUE(controller->temAlteracoesNaoSalvas()) << "a new order with items";
    // Turns the stored order into a closed one known to the ERP. Such a form is read-only, so even
    // an edit to the notes leaves nothing to save.
    seed.db().execute("UPDATE pedidos SET status = 'fechado', id_ped_venda_hadrel = 5, sincronizado = 1");
    OrderFormController &fechado = abrir({.pedido = *OrderSeed::helper().getPedido(id)});
    fechado.setObservacoes("outra");
    EXPECT_FALSE(fechado.temAlteracoesNaoSalvas()) << "read-only";
}

} // namespace
