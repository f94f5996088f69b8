// The money of an order the seller takes with the order form, through a whole upload run against
// the fake ERP: what the payload carries adds up to the cent, item by item up to the order's
// total, and is what the seller reads (the form's summary, the stored row the order list and the
// document print).

#include "modules/order/OrderFormController.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoValoresTextos.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncUploadsRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace uploadsrun;
using Campo = PedidoValoresTextos::Campo;

// Money compared as whole cents: two amounts the seller reads alike are equal.
qint64 centavos(double valor) {
    return std::llround(valor * 100);
}
qint64 centavos(const QJsonObject &objeto, const char *chave) {
    return centavos(objeto.value(QLatin1String(chave)).toDouble());
}

class SyncPedidoValoresRun : public SyncUploadsRun {
public:
    SyncPedidoValoresRun() {
        sql("UPDATE formas_pagamento SET tenant_cnpj = ?", {ErpClientRig::cnpjDigits()});
        sql("UPDATE condicoes_pagamento SET tenant_cnpj = ?", {ErpClientRig::cnpjDigits()});
        appState.setUsuarioLogado(db.getUsuarioByUsuario(QStringLiteral("ana")), false);
        appState.setLoja(db.getLoja(seed.loja));
        appState.setVendedor(db.getVendedor(seed.vendedor));
        for (int i = 0; i < 3; ++i)
            produtos.append(seed.produto(QStringLiteral("Bala %1").arg(i + 1),
                                         {{"codigo", QStringLiteral("BL%1").arg(i + 1)},
                                          {"unidade", "UN"},
                                          {"preco", 0.335},
                                          {"id_produto_hadrel", 910 + i}}));
    }

    struct Linha {
        double quantidade = 1;
        std::optional<double> descontoPercentual{};
        std::optional<double> acrescimoPercentual{};
    };
    struct Digitado {
        QList<Linha> linhas;
        QList<std::pair<Campo, QString>> valores; // typed as the seller types them
    };
    struct Tomado {
        qint64 id = 0;
        PedidoCalculosHelper::ResumoPedido resumo; // what the form's summary shows
    };

    // The seller takes the order with the order form (one product of R$ 0,335 per line, the
    // line's adjustments as the item editor sets them), paid in cash, saves and finalises it.
    Tomado tomar(const Digitado &pedido) {
        OrderFormController form({.clienteInicial = db.getCliente(seed.cliente1)}, appState, db, rig.clock);
        QStringList mensagens;
        QObject::connect(&form, &OrderFormController::mensagem,
                         [&](const QString &texto, auto, int) { mensagens << texto; });
        form.carregarDados();
        for (const FormaPagamento &forma : form.formasPagamentoDisponiveis())
            if (forma.id == seed.formaDinheiro)
                form.selecionarFormaPagamento(forma);
        EXPECT_EQ(form.formaPagamentoSelecionada()->id, seed.formaDinheiro);
        for (int i = 0; i < pedido.linhas.size(); ++i) {
            const Linha &linha = pedido.linhas[i];
            form.adicionarOuAtualizarProduto(*db.getProduto(produtos[i]), linha.quantidade, 0.335, false,
                                             std::nullopt);
            PedidoItem item = form.itens()[i];
            item.descontoPercentual = linha.descontoPercentual;
            item.acrescimoPercentual = linha.acrescimoPercentual;
            item.valorTotal =
                PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(item));
            form.substituirItem(i, item);
        }
        for (const auto &[campo, texto] : pedido.valores)
            form.valores().setTexto(campo, texto);
        Tomado tomado;
        tomado.resumo = PedidoCalculosHelper::calcularResumo(form.itens(), form.valores().ajustes());
        EXPECT_EQ(form.verificarAntesDeSalvar(), OrderFormController::Verificacao::ok)
            << mensagens.join('\n').toStdString();
        const std::optional<qint64> id = form.salvarPedido();
        EXPECT_TRUE(id) << mensagens.join('\n').toStdString();
        tomado.id = id.value_or(0);
        EXPECT_TRUE(form.finalizarPedidoSalvo(tomado.id));
        return tomado;
    }

    // The body of the run's one create.
    QJsonObject enviar() {
        rig.erp.http().clearLog();
        rodar();
        const QList<QJsonObject> criados = pedidosCriados();
        EXPECT_EQ(criados.size(), 1);
        return criados.value(0);
    }

    InMemoryPreferenceStore preferences;
    AppStateProvider appState{preferences, db, rig.clock};
    QList<qint64> produtos;
};

// Amounts worked out by hand, each to the cent as the seller reads it: an item is its base
// (quantity × unit price) less its discount plus its increase, each of them to the cent; the
// order adds up its items, less its own discount, plus its own increase and the expenses.
TEST_F(SyncPedidoValoresRun, ThePayloadAddsUpToTheCentAndIsWhatTheSellerReads) {
    const struct {
        const char *name;
        Digitado pedido;
        QList<qint64> itens; // each item's "valorTotal"
        qint64 descontoPedido, acrescimoPedido;
        qint64 subtotal, desconto, acrescimo, frete, seguro, outras, total;
        double descontoPercentual; // as typed
    } cases[] = {
        {"three items of R$ 0,335: 0,34 each, 1,02 in all",
         {.linhas = {{}, {}, {}}, .valores = {}},
         {34, 34, 34},
         0,
         0,
         102,
         0,
         0,
         0,
         0,
         0,
         102,
         0},
        {"10 % off each item (0,03 of 0,335), 5 % off the order (0,05 of 1,02), freight of 0,335",
         {.linhas = {{.descontoPercentual = 10}, {.descontoPercentual = 10}, {.descontoPercentual = 10}},
          .valores = {{Campo::descontoPercentual, "5"}, {Campo::frete, "0.335"}}},
         {31, 31, 31},
         5,
         0,
         102,
         14,
         0,
         34,
         0,
         0,
         122,
         5},
        {"two at 0,335 with 10 % more (0,07 of 0,67), R$ 0,50 more on the order, other expenses of "
         "0,125",
         {.linhas = {{.quantidade = 2, .acrescimoPercentual = 10}, {}},
          .valores = {{Campo::acrescimoValor, "0.5"}, {Campo::outrasDespesas, "0.125"}}},
         {74, 34},
         0,
         50,
         101,
         0,
         57,
         0,
         0,
         13,
         171,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM pedidos_itens");
        sql("DELETE FROM pedidos");
        const Tomado tomado = tomar(c.pedido);
        const QJsonObject payload = enviar();
        const std::string corpo = QJsonDocument(payload).toJson(QJsonDocument::Compact).toStdString();

        const QJsonArray itens = payload.value("itens").toArray();
        QList<qint64> totaisItens;
        qint64 somaItens = 0;
        for (const QJsonValue &item : itens) {
            totaisItens.append(centavos(item.toObject(), "valorTotal"));
            somaItens += totaisItens.last();
        }
        EXPECT_EQ(totaisItens, c.itens) << corpo;
        EXPECT_EQ(centavos(payload, "subtotal"), c.subtotal) << corpo;
        EXPECT_EQ(centavos(payload, "desconto"), c.desconto) << corpo;
        EXPECT_EQ(centavos(payload, "acrescimo"), c.acrescimo) << corpo;
        EXPECT_EQ(centavos(payload, "frete"), c.frete) << corpo;
        EXPECT_EQ(centavos(payload, "seguro"), c.seguro) << corpo;
        EXPECT_EQ(centavos(payload, "outrasDespesas"), c.outras) << corpo;
        EXPECT_EQ(centavos(payload, "valorTotal"), c.total) << corpo;
        EXPECT_EQ(payload.value("descontoPercentual").toDouble(), c.descontoPercentual) << corpo;

        // What an ERP that sums the items finds, and what the order's own fields say.
        const qint64 despesas =
            centavos(payload, "frete") + centavos(payload, "seguro") + centavos(payload, "outrasDespesas");
        EXPECT_EQ(somaItens - c.descontoPedido + c.acrescimoPedido + despesas,
                  centavos(payload, "valorTotal"))
            << corpo;
        EXPECT_EQ(centavos(payload, "subtotal") - centavos(payload, "desconto") +
                      centavos(payload, "acrescimo") + despesas,
                  centavos(payload, "valorTotal"))
            << corpo;

        // The form's summary, as its lines show the figures.
        EXPECT_EQ(OrderNumberText::reais(tomado.resumo.total),
                  OrderNumberText::reais(payload.value("valorTotal").toDouble()));
        EXPECT_EQ(OrderNumberText::reais(tomado.resumo.subtotal),
                  OrderNumberText::reais(payload.value("subtotal").toDouble()));
        EXPECT_EQ(centavos(tomado.resumo.descontoPedido), c.descontoPedido);
        EXPECT_EQ(centavos(tomado.resumo.acrescimoPedido), c.acrescimoPedido);

        // The stored order, which the order list's value line and the document read: the same
        // figures, and the document's items add up to the same total.
        const std::optional<Pedido> armazenado = db.getPedido(tomado.id);
        ASSERT_TRUE(armazenado);
        EXPECT_EQ(centavos(armazenado->valorTotal), centavos(payload, "valorTotal"));
        EXPECT_EQ(centavos(armazenado->subtotal), centavos(payload, "subtotal"));
        EXPECT_EQ(centavos(armazenado->desconto), centavos(payload, "desconto"));
        EXPECT_EQ(centavos(armazenado->acrescimo), centavos(payload, "acrescimo"));
        const QList<PedidoItem> itensArmazenados = db.getPedidoItensByPedido(tomado.id);
        ASSERT_EQ(itensArmazenados.size(), itens.size());
        for (int i = 0; i < itens.size(); ++i)
            EXPECT_EQ(centavos(itensArmazenados[i].valorTotal), centavos(itens[i].toObject(), "valorTotal"))
                << i;
        EXPECT_EQ(centavos(PedidoCalculosHelper::totaisDocumento(itensArmazenados).total), somaItens);
    }
}

// An order an earlier version saved kept its amounts as computed: three items of 0.335 and a
// total of 1.005. It is sent as a save would now store it, adding up as any other.
TEST_F(SyncPedidoValoresRun, AnOrderAnEarlierVersionSavedIsSentAddingUp) {
    const qint64 id = seed.pedidoFinalizado(QStringLiteral("ANT1"), rig.clock.now());
    sql("UPDATE pedidos SET id_forma = ? WHERE id = ?", {seed.formaDinheiro, id});
    sql("DELETE FROM pedidos_itens WHERE id_pedido = ?", {id});
    double total = 0;
    for (const qint64 produto : produtos) {
        db.insertPedidoItem({.idPedido = id,
                             .idProduto = produto,
                             .quantidade = 1,
                             .precoUnitario = 0.335,
                             .valorTotal = 0.335});
        total += 0.335;
    }
    sql("UPDATE pedidos SET subtotal = ?, valor_total = ? WHERE id = ?", {total, total, id});

    const QJsonObject payload = enviar();
    const std::string corpo = QJsonDocument(payload).toJson(QJsonDocument::Compact).toStdString();
    qint64 somaItens = 0;
    for (const QJsonValue &item : payload.value("itens").toArray()) {
        EXPECT_EQ(centavos(item.toObject(), "valorTotal"), 34) << corpo;
        somaItens += centavos(item.toObject(), "valorTotal");
    }
    EXPECT_EQ(centavos(payload, "subtotal"), 102) << corpo;
    EXPECT_EQ(centavos(payload, "valorTotal"), 102) << corpo;
    EXPECT_EQ(somaItens, centavos(payload, "valorTotal")) << corpo;
}

} // namespace
