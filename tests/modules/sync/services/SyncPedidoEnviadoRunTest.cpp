// The life of a sent order through whole order steps of synchronisation runs, against an ERP that
// takes orders in by hand and whose code look-up lists an order's header alone (no items, the
// client as its ERP person id). The seller changes the order with the order form, or saves it
// unchanged; the server's copy waits for the ERP, was taken in, was queued again after an update,
// or the ERP closed or cancelled it; the office keys the change into the copy by hand, or not; the
// ERP refuses updates of orders it took in, or not. An order is written again only to carry a
// change its copy lacks; a change the copy holds ends with no request; the ERP's state always
// reaches the order; each outcome is told in the words of its kind.

#include "support/sync/SyncPedidoEnviadoRun.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "modules/sync/services/SyncPedidosCopia.h"
#include "support/QtTestPrinters.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;
using Situacao = RegistroRecusado::Situacao;

// What the server's copy was when the seller's change reached the run.
enum class Copia { retida, tomada, reenfileirada, fechada, cancelada };
const char *const kCopias[] = {"Held", "TakenIn", "Requeued", "Closed", "Cancelled"};
void PrintTo(Copia copia, std::ostream *os) {
    *os << kCopias[static_cast<int>(copia)];
}

// The order download of that run: it decides first, or it is left out or fails, and the upload
// (and the confirmation pass after it) decide alone.
enum class Download { corre, deixado, falha };
const char *const kDownloads[] = {"", "_WithoutDownload", "_DownloadFails"};

// One thing the seller can change with the order form, how the office keys it into the server's
// copy by hand (the seller's values, as the server keeps them), and the value it moves.
struct Mudanca {
    const char *nome;
    std::function<void(SyncPedidoEnviadoRun &, OrderFormController &)> fazer;
    // Applied to the server's copy; the order as saved here gives the amounts.
    std::function<void(QJsonObject &copia, const Pedido &salvo)> digitar;
    std::function<QJsonValue(const QJsonObject &copia)> servidor;
    QJsonValue servidorEsperado;
};

void totais(QJsonObject &c, const Pedido &salvo) {
    c["subtotal"] = FinancialPrecision::roundToCents(salvo.subtotal);
    c["valorTotal"] = FinancialPrecision::roundToCents(salvo.valorTotal);
}

QJsonArray itensSem(const QJsonObject &c, qint64 produto) {
    QJsonArray itens;
    for (const QJsonValue &v : c.value("itens").toArray())
        if (v.toObject().value("idProdutoHadrel").toInteger() != produto)
            itens.append(v);
    return itens;
}

QJsonValue quantidadeDe(const QJsonObject &c, qint64 produto) {
    for (const QJsonValue &v : c.value("itens").toArray())
        if (v.toObject().value("idProdutoHadrel").toInteger() == produto)
            return v.toObject().value("quantidade");
    return QJsonValue::Undefined;
}

const Mudanca kMudancas[] = {
    {"None", [](SyncPedidoEnviadoRun &, OrderFormController &) {}, [](QJsonObject &, const Pedido &) {},
     [](const QJsonObject &) { return QJsonValue(); }, QJsonValue()},
    {"Type",
     [](SyncPedidoEnviadoRun &, OrderFormController &form) {
         form.selecionarTipoPedido(TipoPedido::bonificacao);
     },
     [](QJsonObject &c, const Pedido &) {
         // A bonus carries no payment: the form drops it with the type.
         c["tipo"] = "BONIFICACAO";
         c["idFormaPagamento"] = QJsonValue::Null;
         c["idCondicaoPagamento"] = QJsonValue::Null;
     },
     [](const QJsonObject &c) { return c.value("tipo"); }, "BONIFICACAO"},
    {"PaymentCondition",
     [](SyncPedidoEnviadoRun &t, OrderFormController &form) {
         for (const CondicaoPagamento &c : form.condicoesPagamentoDisponiveis())
             if (c.id == t.seed.condicao3060)
                 form.selecionarCondicaoPagamento(c);
     },
     [](QJsonObject &c, const Pedido &) { c["idCondicaoPagamento"] = 10; },
     [](const QJsonObject &c) { return c.value("idCondicaoPagamento"); }, 10},
    {"Quantity",
     [](SyncPedidoEnviadoRun &, OrderFormController &form) {
         SyncPedidoAlteradoRun::mudarQuantidade(form, 3);
     },
     [](QJsonObject &c, const Pedido &salvo) {
         QJsonArray itens = c.value("itens").toArray();
         for (QJsonValueRef v : itens)
             if (v.toObject().value("idProdutoHadrel").toInteger() == 900) {
                 QJsonObject item = v.toObject();
                 item["quantidade"] = 3;
                 item["valorTotal"] = 77.7;
                 v = item;
             }
         c["itens"] = itens;
         totais(c, salvo);
     },
     [](const QJsonObject &c) { return quantidadeDe(c, 900); }, 3},
    {"ItemRemoved",
     [](SyncPedidoEnviadoRun &, OrderFormController &form) {
         for (int i = 0; i < form.itens().size(); ++i)
             if (form.itens().at(i).precoUnitario == 2.75)
                 form.removerItem(i);
     },
     [](QJsonObject &c, const Pedido &salvo) {
         c["itens"] = itensSem(c, kErpCaixa);
         totais(c, salvo);
     },
     [](const QJsonObject &c) { return QJsonValue(c.value("itens").toArray().size()); }, 1},
    {"NotesCleared",
     [](SyncPedidoEnviadoRun &, OrderFormController &form) { form.setObservacoes(QString()); },
     [](QJsonObject &c, const Pedido &) { c["observacoes"] = QJsonValue::Null; },
     [](const QJsonObject &c) { return c.value("observacoes"); }, QJsonValue::Null},
};

// What a row ends in after its run.
struct Esperado {
    int escritas = 0; // the order's creates and updates in the run
    const char *status = "";
    bool numeroDoErp = false;
    bool marca = false;
    std::optional<TipoMotivo> tipo;
    std::string linha; // the order's line in the notice
    bool copiaTemMudanca = false;
};

using Linha = std::tuple<int, Copia, bool, bool, Download>;

class SyncPedidoEnviadoTabela : public SyncPedidoEnviadoRun, public testing::WithParamInterface<Linha> {
public:
    Esperado esperado(const Mudanca &mudanca, Copia copia, bool digitada, bool recusa,
                      const QString &codigo) {
        const bool alterado = std::string(mudanca.nome) != "None";
        const std::string aguarda = linhaAguarda(codigo).toStdString();
        // An order the ERP numbered waits with its change, never for its taking in.
        const std::string alteracaoAguarda = linhaAlteracaoAguarda(codigo).toStdString();
        const auto encerrado = [&](bool cancelado) {
            return "Pedido " + codigo.toStdString() + " de Mercado Central Ltda — o ERP " +
                   (cancelado ? "cancelou" : "fechou") +
                   " o pedido antes de receber a alteração salva neste computador; a alteração não chegou ao "
                   "ERP. Resolva com o escritório.";
        };
        // What the ERP did to the order, told as its change.
        const auto doErp = [&](const char *situacao) {
            return "Pedido " + codigo.toStdString() +
                   " de Mercado Central Ltda — o ERP alterou a situação do " + "pedido para “" + situacao +
                   "”. O pedido mostra os valores do ERP.";
        };
        if (!alterado || digitada) {
            // Nothing to send: the order reads its state from the copy, the ERP's close or
            // cancellation told.
            switch (copia) {
            case Copia::retida:
                return {0, "enviado", false, false, TipoMotivo::aguardaErp, aguarda, alterado};
            case Copia::tomada:
                return {0, "sincronizado", true, false, std::nullopt, "", alterado};
            case Copia::reenfileirada:
                return {0, "enviado", true, false, TipoMotivo::aguardaErp, alteracaoAguarda, alterado};
            case Copia::fechada:
                return {0, "fechado", true, false, std::nullopt, doErp("Fechado"), alterado};
            case Copia::cancelada:
                return {0, "cancelado", true, false, std::nullopt, doErp("Cancelado"), alterado};
            }
        }
        switch (copia) {
        case Copia::retida:
            return {1, "enviado", false, false, TipoMotivo::aguardaErp, aguarda, true};
        case Copia::tomada:
            if (recusa)
                return {1,
                        "erro_sync",
                        true,
                        true,
                        TipoMotivo::alteracaoRecusada,
                        linhaRecusada(codigo, "Pedido já sincronizado (SYNCED_ORDER)").toStdString(),
                        false};
            return {1, "enviado", true, false, TipoMotivo::aguardaErp, alteracaoAguarda, true};
        case Copia::reenfileirada: // queued again, the copy is no longer one the ERP holds as taken in
            return {1, "enviado", true, false, TipoMotivo::aguardaErp, alteracaoAguarda, true};
        case Copia::fechada:
            return {0,    "fechado", true, false, TipoMotivo::encerradoAntesDaAlteracao, encerrado(false),
                    false};
        case Copia::cancelada:
            return {0,    "cancelado", true, false, TipoMotivo::encerradoAntesDaAlteracao, encerrado(true),
                    false};
        }
        return {};
    }
};

TEST_P(SyncPedidoEnviadoTabela, IsWrittenOnlyToCarryAChangeAndReadsTheErpsState) {
    const auto [indice, copia, digitada, recusa, download] = GetParam();
    const Mudanca &mudanca = kMudancas[indice];
    const QString codigo = QStringLiteral("VID1");
    const qint64 id = pedidoDeDoisItens(codigo);

    rodarPedidos(); // created: the server holds it for the ERP
    const qint64 servidor = this->servidor(codigo);
    ASSERT_GT(servidor, 0);
    if (copia != Copia::retida) {
        const double total = 54.55;
        pedidos.confirm(servidor, total);
        pedidos.change(servidor, {{"updatedAt", depois()}});
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    }
    if (copia == Copia::reenfileirada) {
        // An earlier change the ERP took as an update: its copy is queued again.
        alterarCom(id,
                   [](OrderFormController &form) { form.setDataPedido(form.dataPedido().addSecs(3600)); });
        rig.clock.advanceSecs(60);
        rodarPedidos();
        ASSERT_EQ(pedidosEscritos("PUT"), 1);
        ASSERT_EQ(copiaInteira(servidor).value("syncStatus"), "pending");
        ASSERT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::aguardaErp);
    }

    rig.clock.advanceSecs(60);
    alterarCom(id, [&](OrderFormController &form) { mudanca.fazer(*this, form); });
    const Pedido salvo = *db.getPedido(id);
    const QList<PedidoItem> itensSalvos = db.getPedidoItensByPedido(id);
    if (digitada) {
        QJsonObject c = copiaInteira(servidor);
        mudanca.digitar(c, salvo);
        c["updatedAt"] = depois();
        pedidos.change(servidor, c);
    }
    if (copia == Copia::fechada)
        pedidos.close(servidor, depois());
    if (copia == Copia::cancelada)
        pedidos.cancel(servidor, depois());
    pedidos.setRefuseUpdatesOnceTakenIn(recusa);
    rig.clock.advanceSecs(60);
    if (download == Download::falha)
        rig.erp.appRoute("GET", "pedidos").then(FakeErpServer::failureReply(500, "X", "Falha"));

    const SyncResult r = download == Download::deixado ? rodarPedidosSemDownload() : rodarPedidos();
    const Esperado e = esperado(mudanca, copia, digitada, recusa, codigo);
    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(escritasDoPedido(), e.escritas) << "creates and updates of the order in the run";
    EXPECT_EQ(pedidosEscritos("POST"), 0) << "never a second copy";
    EXPECT_EQ(p.status, e.status) << r.mensagem.toStdString();
    EXPECT_EQ(p.idPedVendaHadrel.has_value(), e.numeroDoErp);
    EXPECT_EQ(p.codPedVendaHadrel.has_value(), e.numeroDoErp);
    EXPECT_EQ(p.alteradoAposEnvio, e.marca);
    EXPECT_EQ(p.tipoMotivo(), e.tipo) << p.erroEnvio.value_or("").toStdString();
    EXPECT_EQ(linhaDoPedido(id), e.linha);
    EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
    // The seller's values stay as saved, whatever the ERP did with the copy.
    EXPECT_EQ(PedidoConteudo::de(p, db.getPedidoItensByPedido(id)), PedidoConteudo::de(salvo, itensSalvos));
    if (std::string(mudanca.nome) != "None") {
        const QJsonValue naCopia = mudanca.servidor(copiaInteira(servidor));
        if (e.copiaTemMudanca)
            EXPECT_EQ(naCopia, mudanca.servidorEsperado) << "the copy holds the change";
        else
            EXPECT_NE(naCopia, mudanca.servidorEsperado) << "the copy lacks the change";
    }
    // Told as what it is: the run names the order as the notice does.
    const bool nomeado = std::ranges::any_of(r.recusas, [&](const RegistroRecusado &x) {
        return RegistroRecusado::linha(x).toStdString() == e.linha;
    });
    EXPECT_EQ(nomeado, !e.linha.empty()) << r.mensagem.toStdString();
    EXPECT_FALSE(e.tipo != TipoMotivo::alteracaoRecusada && r.mensagem.contains("não chegou ao ERP"))
        << r.mensagem.toStdString();
}

std::string nomeDaLinha(const testing::TestParamInfo<Linha> &info) {
    return std::string(kMudancas[std::get<0>(info.param)].nome) + "_" +
           kCopias[static_cast<int>(std::get<1>(info.param))] +
           (std::get<2>(info.param) ? "_KeyedIn" : "_NotKeyedIn") +
           (std::get<3>(info.param) ? "_UpdatesRefused" : "_UpdatesAccepted") +
           kDownloads[static_cast<int>(std::get<4>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Vida, SyncPedidoEnviadoTabela,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kMudancas))),
                                          testing::Values(Copia::retida, Copia::tomada, Copia::reenfileirada,
                                                          Copia::fechada, Copia::cancelada),
                                          testing::Bool(), testing::Bool(),
                                          testing::Values(Download::corre, Download::deixado,
                                                          Download::falha)),
                         nomeDaLinha);

} // namespace

namespace {

// Whether the server's copy holds the order is judged on every value the seller can change, as
// the app reads the copy: each value present, of a kind the readers take, null only where the
// order has none, money to the cent and quantities and prices to 4 decimals, the items in any
// order with none more or fewer, each line of the copy answering one line of the order.
TEST_F(SyncPedidoEnviadoRun, TheCopyHoldsTheOrderOnlyWhenItShowsEveryValue) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("CMP1"));
    // Each money field its own value, so that a value read from another's key shows.
    const auto valoresDistintos = [&](double subtotal) {
        sql("UPDATE pedidos SET id_tabela_preco = ?, frete = 1.11, seguro = 2.22, outras_despesas = 3.33, "
            "desconto = 4.44, desconto_percentual = 5.5555, acrescimo = 6.66, acrescimo_percentual = 7.7777, "
            "subtotal = ?, valor_total = ? WHERE id = ?",
            {seed.tabela10, subtotal, subtotal - 4.44 + 6.66 + 1.11 + 2.22 + 3.33, id});
    };
    valoresDistintos(54.55);
    rodarPedidos();
    const QJsonObject fiel = copiaInteira(servidor(QStringLiteral("CMP1")));
    ASSERT_TRUE(fiel.value("itens").isArray());
    const auto item = [](QJsonObject &c, int i, const char *chave, const QJsonValue &valor) {
        QJsonArray itens = c.value("itens").toArray();
        QJsonObject linha = itens.at(i).toObject();
        if (valor.isUndefined())
            linha.remove(chave);
        else
            linha[chave] = valor;
        itens[i] = linha;
        c["itens"] = itens;
    };
    const struct Caso {
        const char *nome;
        std::function<void(QJsonObject &)> copia;
        bool tem;
        // The order's own items, when the case needs another (two alike lines).
        bool duasLinhasIguais = false;
    } casos[] = {
        {"as the server keeps it", [](QJsonObject &) {}, true},
        {"texts padded, amounts further within the cent, numbers as text, items reordered",
         [&](QJsonObject &c) {
             c["observacoes"] = "  " + c.value("observacoes").toString() + " ";
             c["valorTotal"] = 63.4349;
             c["subtotal"] = "54,55";
             QJsonArray itens = c.value("itens").toArray();
             c["itens"] = QJsonArray{itens.at(1), itens.at(0)};
         },
         true},
        {"an item more",
         [](QJsonObject &c) {
             QJsonArray itens = c.value("itens").toArray();
             itens.append(itens.at(1));
             c["itens"] = itens;
         },
         false},
        {"an item fewer", [](QJsonObject &c) { c["itens"] = QJsonArray{c.value("itens").toArray().at(0)}; },
         false},
        {"one line of the copy answering two alike lines of the order",
         [](QJsonObject &c) {
             // The totals of the order's two lines, so that only the lines differ.
             c["valorTotal"] = 112.48;
             c["subtotal"] = 103.6;
         },
         false, true},
        {"the notes null where the order has notes",
         [](QJsonObject &c) { c["observacoes"] = QJsonValue::Null; }, false},
        {"the payment condition null where the order has one",
         [](QJsonObject &c) { c["idCondicaoPagamento"] = QJsonValue::Null; }, false},
        {"the client null", [](QJsonObject &c) { c["idCliente"] = QJsonValue::Null; }, false},
        {"the freight missing, which the order has at 0", [](QJsonObject &c) { c.remove("frete"); }, false},
        {"the notes missing", [](QJsonObject &c) { c.remove("observacoes"); }, false},
        {"an item's discount missing",
         [&](QJsonObject &c) { item(c, 0, "descontoValor", QJsonValue::Undefined); }, false},
        {"no items at all", [](QJsonObject &c) { c.remove("itens"); }, false},
        {"the total a cent off", [](QJsonObject &c) { c["valorTotal"] = 63.44; }, false},
        {"an item's total a cent off", [&](QJsonObject &c) { item(c, 0, "valorTotal", 51.81); }, false},
        {"a quantity off in the fourth decimal", [&](QJsonObject &c) { item(c, 0, "quantidade", 2.0001); },
         false},
        {"an amount of another kind", [](QJsonObject &c) { c["frete"] = QJsonObject{}; }, false},
        {"the type in other words", [](QJsonObject &c) { c["tipo"] = "VENDA_ESPECIAL"; }, false},
        // Another value where the order has one: each value compared is its own.
        {"another client", [](QJsonObject &c) { c["idCliente"] = kPessoaCliente + 1; }, false},
        {"another branch", [](QJsonObject &c) { c["codFilial"] = 3; }, false},
        {"another price table",
         [](QJsonObject &c) { c["idTabelaPreco"] = c.value("idTabelaPreco").toInt() + 1; }, false},
        {"the freight where the insurance is",
         [](QJsonObject &c) {
             c["frete"] = c.value("seguro");
             c["seguro"] = c.value("frete");
         },
         false},
        {"another subtotal", [](QJsonObject &c) { c["subtotal"] = 54.56; }, false},
        {"another discount", [](QJsonObject &c) { c["desconto"] = 4.45; }, false},
        {"another discount percentage, in the fourth decimal",
         [](QJsonObject &c) { c["descontoPercentual"] = 5.5556; }, false},
        {"another increase", [](QJsonObject &c) { c["acrescimo"] = 6.67; }, false},
        {"another increase percentage, in the fourth decimal",
         [](QJsonObject &c) { c["acrescimoPercentual"] = 7.7778; }, false},
        {"another freight", [](QJsonObject &c) { c["frete"] = 1.12; }, false},
        {"another insurance", [](QJsonObject &c) { c["seguro"] = 2.23; }, false},
        {"other expenses", [](QJsonObject &c) { c["outrasDespesas"] = 3.34; }, false},
        {"an item of another product",
         [&](QJsonObject &c) {
             item(c, 0, "idProdutoHadrel", 905);
             item(c, 0, "idProduto", 905);
         },
         false},
        {"an item's other negotiated price", [&](QJsonObject &c) { item(c, 0, "precoNegociado", 25.91); },
         false},
        {"an item's other discount", [&](QJsonObject &c) { item(c, 0, "descontoValor", 0.01); }, false},
        {"an item's discount percentage in the fourth decimal",
         [&](QJsonObject &c) { item(c, 0, "descontoPercentual", 0.0001); }, false},
        {"an item's quantity as text, which the download refuses",
         [&](QJsonObject &c) { item(c, 0, "quantidade", "2"); }, false},
        {"an item's product id with a fraction, which the download refuses",
         [&](QJsonObject &c) { item(c, 0, "idProduto", 900.5); }, false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The order's items: the first two lines, or the first twice.
        sql("DELETE FROM pedidos_itens WHERE id_pedido = ?", {id});
        db.insertPedidoItem({.idPedido = id,
                             .idProduto = seed.produtoUnidade,
                             .quantidade = 2,
                             .precoUnitario = 25.9,
                             .valorTotal = 51.8});
        valoresDistintos(caso.duasLinhasIguais ? 103.6 : 54.55);
        if (caso.duasLinhasIguais)
            db.insertPedidoItem({.idPedido = id,
                                 .idProduto = seed.produtoUnidade,
                                 .quantidade = 2,
                                 .precoUnitario = 25.9,
                                 .valorTotal = 51.8});
        else
            db.insertPedidoItem({.idPedido = id,
                                 .idProduto = seed.produtoCaixa,
                                 .quantidade = 1,
                                 .precoUnitario = 2.75,
                                 .valorTotal = 2.75});
        QJsonObject copia = fiel;
        caso.copia(copia);
        EXPECT_EQ(SyncPedidosCopia::temPedido(SyncPedidosCopia::conteudo(copia),
                                              SyncPedidosCopia::conteudoDoPedido(db, *db.getPedido(id))),
                  caso.tem);
    }
}

// A save that changes nothing the update carries leaves the order as the runs left it: no mark,
// the same state, nothing written at the next run. One that changes a value marks it.
TEST_F(SyncPedidoEnviadoRun, ASaveWithNoChangeLeavesNoMark) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("SEM1"));
    rodarPedidos();
    pedidos.confirm(servidor(QStringLiteral("SEM1")), 54.55);
    pedidos.change(servidor(QStringLiteral("SEM1")), {{"updatedAt", depois()}});
    rodarPedidos();
    const Pedido antes = *db.getPedido(id);
    ASSERT_EQ(antes.status, "sincronizado");

    alterarCom(id, [](OrderFormController &) {});
    Pedido p = *db.getPedido(id);
    EXPECT_FALSE(p.alteradoAposEnvio);
    EXPECT_EQ(p.status, "sincronizado");
    EXPECT_TRUE(p.sincronizado);
    EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 0);
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0);

    alterarCom(id, [](OrderFormController &form) { form.setObservacoes(QStringLiteral("Outra entrega")); });
    p = *db.getPedido(id);
    EXPECT_TRUE(p.alteradoAposEnvio);
    EXPECT_EQ(p.status, "finalizado");
    alterarCom(id, [](OrderFormController &) {});
    EXPECT_TRUE(db.getPedido(id)->alteradoAposEnvio) << "a save with no change leaves the mark as it was";
}

// The ERP took an order in, took an update of it and queued it again; the seller changes nothing
// more. The office changes its notes in the ERP: three runs later the copy still has them, for
// no run writes the order again.
TEST_F(SyncPedidoEnviadoRun, AnOfficeChangeToAQueuedUnchangedOrderSurvivesThreeRuns) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("FIL1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("FIL1"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    alterarCom(id, [](OrderFormController &form) { form.setObservacoes(QStringLiteral("Portão azul")); });
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    ASSERT_EQ(copiaInteira(servidor).value("syncStatus"), "pending");

    pedidos.change(servidor, {{"observacoes", "Entregar só à tarde"}, {"updatedAt", depois()}});
    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        rig.clock.advanceSecs(60);
        const SyncResult r = rodarPedidos();
        EXPECT_EQ(escritasDoPedido(), 0);
        EXPECT_EQ(copiaInteira(servidor).value("observacoes"), "Entregar só à tarde");
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, "enviado");
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
        EXPECT_TRUE(p.idPedVendaHadrel);
        EXPECT_EQ(linhaDoPedido(id), linhaAlteracaoAguarda(QStringLiteral("FIL1")).toStdString());
        EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    }
    pedidos.confirm(servidor, 54.55); // the ERP takes it in with the office's notes
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    EXPECT_EQ(db.getPedido(id)->status, "sincronizado");
    EXPECT_EQ(db.getPedido(id)->observacoes, "Entregar só à tarde") << "the ERP's copy reaches the order";
}

} // namespace

namespace {

// A change the ERP refuses for good, which the seller dismisses once it is settled with the office:
// no run sends it again, and the next one takes the ERP's copy over what was saved here, ending
// the wait.
TEST_F(SyncPedidoEnviadoRun, ADismissedChangeTakesTheErpsCopyAtTheNextRun) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("DIS1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("DIS1"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    pedidos.setRefuseUpdatesOnceTakenIn(true);
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    rig.clock.advanceSecs(60);
    rodarPedidos();
    Pedido p = *db.getPedido(id);
    ASSERT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);

    ASSERT_TRUE(db.dispensarAlteracaoRecusada(id, *p.erroEnvio));
    p = *db.getPedido(id);
    EXPECT_FALSE(p.alteradoAposEnvio);
    EXPECT_TRUE(p.aguardaEstadoErp());
    EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 0);

    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0) << "the dismissed change is never sent";
    p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado") << r.mensagem.toStdString();
    EXPECT_TRUE(p.sincronizado);
    EXPECT_FALSE(p.erroTipo);
    EXPECT_FALSE(p.aguardaEstadoErp());
    EXPECT_DOUBLE_EQ(p.valorTotal, 54.55) << "the ERP's copy";
    EXPECT_EQ(quantidadeDoPrimeiro(id), 2.0) << "the ERP's copy";
    EXPECT_EQ(linhaDoPedido(id), "");
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
}

} // namespace
