// Whole synchronisation runs (order download, upload, confirmation pass, cancellations) against an
// ERP that takes orders in by hand, for an order the seller changes with the order form after a
// run sent it: the change goes to the server's copy as an update; a copy that lacks it is never
// merged over the seller's order; a refused change keeps the seller's values and is told as what
// it is, in the run, the notice and the order list, until the server's copy holds the change.

#include "database/modules/DatabaseNaoEnviados.h"
#include "modules/order/OrderFormController.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/PedidoValoresTextos.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncUploadsRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;
using Refusal = FakeErpServer::Refusal;
using Situacao = RegistroRecusado::Situacao;

const QString kObservacoes = QStringLiteral("Entregar pela manhã, portão lateral");

class SyncPedidoAlteradoRun : public SyncUploadsRun {
public:
    SyncPedidoAlteradoRun() {
        pedidos.setAutoConfirm(false); // the office keys each order in
        // The company's payment forms, as their download writes them.
        sql("UPDATE formas_pagamento SET tenant_cnpj = ?", {ErpClientRig::cnpjDigits()});
        sql("UPDATE condicoes_pagamento SET tenant_cnpj = ?", {ErpClientRig::cnpjDigits()});
        appState.setUsuarioLogado(db.getUsuarioByUsuario(QStringLiteral("ana")), false);
        appState.setLoja(db.getLoja(seed.loja));
        appState.setVendedor(db.getVendedor(seed.vendedor));
    }

    // A finished order of the seller, paid in cash, as the order form leaves it.
    qint64 pedido(const QString &codigo) {
        const qint64 id = seed.pedidoFinalizado(codigo, rig.clock.now());
        sql("UPDATE pedidos SET id_forma = ? WHERE id = ?", {seed.formaDinheiro, id});
        return id;
    }

    // The whole order step of a run.
    SyncResult rodarPedidos() {
        rig.erp.http().clearLog();
        using O = SyncOperations;
        return syncRunResult(rig, rateLimit,
                             syncOnly(&O::sincronizarPedidos, &O::enviarPedidos,
                                      &O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos),
                             {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")});
    }

    // The seller opens the order with the order form, makes the change and saves.
    void alterarCom(qint64 id, const std::function<void(OrderFormController &)> &mudanca) {
        OrderFormController form({.pedido = db.getPedido(id)}, appState, db, rig.clock);
        QStringList mensagens;
        QObject::connect(&form, &OrderFormController::mensagem,
                         [&](const QString &texto, auto, int) { mensagens << texto; });
        form.carregarDados();
        ASSERT_FALSE(form.itens().isEmpty());
        mudanca(form);
        ASSERT_EQ(form.verificarAntesDeSalvar(), OrderFormController::Verificacao::ok)
            << mensagens.join('\n').toStdString();
        ASSERT_TRUE(form.salvarPedido()) << mensagens.join('\n').toStdString();
    }
    static void mudarQuantidade(OrderFormController &form, double quantidade) {
        PedidoItem item = form.itens().first();
        item.quantidade = quantidade;
        item.valorTotal =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(item));
        form.substituirItem(0, item);
    }
    // The first item's quantity and the notes.
    void alterar(qint64 id, double quantidade, const QString &observacoes) {
        alterarCom(id, [&](OrderFormController &form) {
            mudarQuantidade(form, quantidade);
            form.setObservacoes(observacoes);
        });
    }

    // The office keys the server's copy into the ERP as the server holds it, after the seller's
    // save: the ERP gives it its id and code and a later change time.
    void digitarNoErp(qint64 servidor) {
        pedidos.confirm(servidor);
        pedidos.change(servidor,
                       {{"updatedAt", rig.clock.now().addSecs(600).toUTC().toString(Qt::ISODateWithMs)}});
    }
    qint64 servidor(const QString &codigo) {
        return pedidos.recordsWithCode(codigo).value(0).value("id").toInteger();
    }
    // The server's copy: its first item's quantity and its notes.
    std::pair<double, QString> copia(const QString &codigo) {
        const QJsonObject r = pedidos.recordsWithCode(codigo).value(0);
        return {r.value("itens").toArray().first().toObject().value("quantidade").toDouble(),
                r.value("observacoes").toString()};
    }
    // The order here: its first item's quantity and its notes.
    std::pair<double, QString> local(qint64 id) {
        return {db.getPedidoItensByPedido(id).first().quantidade, db.getPedido(id)->observacoes.value_or("")};
    }
    int pedidosEscritos(const QByteArray &metodo) {
        int n = 0;
        for (const LoggedRequest &r : rig.erp.requests())
            n += r.method == metodo &&
                 (r.path == FakeErpServer::appBase() + "/pedidos" ||
                  r.path.startsWith(FakeErpServer::appBase() + "/pedidos/")) &&
                 !r.path.endsWith("/batch");
        return n;
    }
    QJsonObject ultimoPut() {
        QJsonObject body;
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.method == "PUT")
                body = r.jsonBody();
        return body;
    }
    // The home screen notice's lines, one after another.
    std::string aviso() {
        QStringList linhas;
        for (const RegistroRecusado &r : db.getRegistrosRecusados(seed.loja, std::nullopt))
            linhas << RegistroRecusado::linha(r);
        return linhas.join('\n').toStdString();
    }
    QString linhaAguarda(const QString &codigo) {
        return "Pedido " + codigo +
               " de Mercado Central Ltda — recebido pelo servidor, aguarda a entrada no ERP. Nada a "
               "corrigir e nada a reenviar.";
    }
    QString linhaRecusada(const QString &codigo, const QString &resposta) {
        return "Pedido " + codigo +
               " de Mercado Central Ltda — a alteração salva neste computador não chegou ao ERP; o "
               "servidor respondeu: “" +
               resposta + "”. Resolva com o escritório.";
    }
    static bool nomeia(const SyncResult &r, Situacao situacao) {
        return std::ranges::any_of(r.recusas,
                                   [&](const RegistroRecusado &x) { return x.situacao == situacao; });
    }

    InMemoryPreferenceStore preferences;
    AppStateProvider appState{preferences, db, rig.clock};
};

// The change reaches the copy the server holds for the ERP (an update of that copy, never a
// second create), and the order keeps waiting for the ERP with the seller's values. The ERP then
// takes in the copy as the seller saved it: both sides read the same, "Sincronizado", one
// server order for the code. The first run already tells that the order waits for the ERP.
TEST_F(SyncPedidoAlteradoRun, AChangeToAnOrderTheServerHoldsReachesItAndTheErpTakesItInAsSaved) {
    const qint64 id = pedido(QStringLiteral("ALT1"));
    SyncResult r = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST"), 1);
    EXPECT_EQ(db.getPedido(id)->status, "enviado");
    EXPECT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::aguardaErp) << "told at the first run";
    EXPECT_TRUE(nomeia(r, Situacao::recebidoAguardaErp)) << r.mensagem.toStdString();
    EXPECT_EQ(r.mensagem, "Sincronização concluída. Um pedido aguarda a entrada no ERP: nada a corrigir e "
                          "nada a reenviar.");
    EXPECT_EQ(aviso(), linhaAguarda("ALT1").toStdString());

    alterar(id, 3, kObservacoes);
    EXPECT_TRUE(db.getPedido(id)->alteradoAposEnvio);
    // Told as what it is, alike everywhere: finished, with a change still to send.
    EXPECT_EQ(db.getPedido(id)->status, "finalizado");
    EXPECT_EQ(PedidoStatusVisual::de(*db.getPedido(id)).texto, "Finalizado");
    EXPECT_EQ(aviso(), "") << "no longer \"nada a reenviar\"";
    EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 1) << "the change waits to be sent";
    EXPECT_EQ(DatabaseNaoEnviados::contar(*db.database()).pedidos, 1) << "a restore warns of it";
    EXPECT_EQ(copia("ALT1"), std::make_pair(2.0, QString()));

    r = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST"), 0) << "never a create the server can only refuse";
    EXPECT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(copia("ALT1"), std::make_pair(3.0, kObservacoes));
    EXPECT_DOUBLE_EQ(pedidos.recordsWithCode("ALT1").first().value("valorTotal").toDouble(), 77.7);
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "enviado");
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_FALSE(p.alteradoAposEnvio) << "the server's copy holds the change";
    EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes));
    EXPECT_TRUE(nomeia(r, Situacao::recebidoAguardaErp)) << r.mensagem.toStdString();
    EXPECT_EQ(aviso(), linhaAguarda("ALT1").toStdString());
    EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 0);

    pedidos.confirm(servidor("ALT1"), 77.7); // the office keys it in, as the server holds it
    r = rodarPedidos();
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado");
    EXPECT_TRUE(p.sincronizado);
    EXPECT_FALSE(p.erroEnvio);
    EXPECT_EQ(PedidoStatusVisual::de(p).texto, "Sincronizado");
    EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes));
    EXPECT_DOUBLE_EQ(p.valorTotal, 77.7);
    EXPECT_EQ(copia("ALT1"), std::make_pair(3.0, kObservacoes));
    EXPECT_EQ(pedidos.recordsWithCode("ALT1").size(), 1);
    EXPECT_EQ(pedidos.count(), 1);
    EXPECT_EQ(aviso(), "");
}

// The server refuses the change: the ERP took the order in before the change went (an update of
// an order it synchronised is answered "SYNCED_ORDER"), or it refuses the update in its own words
// (a 4xx, or "success" false). The seller's values stay; the run, the notice, the order list and
// the order form say the change did not reach the ERP and to settle it with the office; neither
// the download nor the confirmation pass merges the server's copy over it. Every later run sends
// the change again and tells the same until the server's copy holds it: the office keys it into
// the ERP, or the server takes the update.
TEST_F(SyncPedidoAlteradoRun, ARefusedChangeKeepsTheSellersValuesAndIsToldUntilTheServerHoldsIt) {
    const struct Caso {
        const char *codigo;
        const char *nome;
        // Before the run that sends the change: how the server will answer it.
        std::function<void(SyncPedidoAlteradoRun &, qint64 servidor)> recusar;
        QString resposta; // the server's words, as the seller reads them
        // The office settles it; the next run finds the server's copy holding the change.
        std::function<void(SyncPedidoAlteradoRun &, qint64 servidor)> resolver;
        const char *statusFinal;
    } casos[] = {
        {"REC1", "the ERP took the order in before the change went",
         [](SyncPedidoAlteradoRun &t, qint64 servidor) {
             t.pedidos.setRefuseUpdatesOnceTakenIn(true);
             t.pedidos.confirm(servidor, 51.8);
             // Taken in after the seller's save: the download and the confirmation pass see it.
             t.pedidos.change(
                 servidor,
                 {{"updatedAt", t.rig.clock.now().addSecs(600).toUTC().toString(Qt::ISODateWithMs)}});
         },
         QStringLiteral("Pedido já sincronizado (SYNCED_ORDER)"),
         [](SyncPedidoAlteradoRun &t, qint64 servidor) {
             // Keyed into the ERP as the seller saved it.
             QJsonObject copia = t.ultimoPut();
             copia["updatedAt"] = t.rig.clock.now().addSecs(3600).toUTC().toString(Qt::ISODateWithMs);
             t.pedidos.change(servidor, copia);
         },
         "sincronizado"},
        {"REC2", "a 4xx in the server's own words",
         [](SyncPedidoAlteradoRun &t, qint64) {
             t.pedidos.refuseNext("PUT", Refusal::status400, "Pedido em conferência pelo escritório");
         },
         QStringLiteral("Pedido em conferência pelo escritório"), [](SyncPedidoAlteradoRun &, qint64) {},
         "enviado"},
        {"REC3", "\"success\" false with the server's own error",
         [](SyncPedidoAlteradoRun &t, qint64) {
             t.pedidos.refuseNext("PUT", Refusal::successFalse, "Pedido bloqueado para alteração");
         },
         QStringLiteral("Pedido bloqueado para alteração"), [](SyncPedidoAlteradoRun &, qint64) {},
         "enviado"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QString::fromLatin1(caso.codigo);
        const qint64 id = pedido(codigo);
        rodarPedidos();
        const qint64 servidor = this->servidor(codigo);
        alterar(id, 3, kObservacoes);
        const std::pair<double, QString> antes = copia(codigo);

        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez == 0 ? "the run that sends the change" : "the next run");
            caso.recusar(*this, servidor);
            const SyncResult r = rodarPedidos();
            EXPECT_EQ(pedidosEscritos("PUT"), 1) << "the change is sent again at every run";
            EXPECT_EQ(pedidosEscritos("POST"), 0);
            const Pedido p = *db.getPedido(id);
            EXPECT_EQ(p.status, "erro_sync");
            EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
            EXPECT_TRUE(p.alteradoAposEnvio);
            EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes)) << "nothing merged over it";
            EXPECT_DOUBLE_EQ(p.valorTotal, 77.7);
            EXPECT_EQ(copia(codigo), antes) << "the server's copy lacks the change";
            const QString linha = linhaRecusada(codigo, caso.resposta);
            EXPECT_FALSE(r.sucesso);
            EXPECT_TRUE(r.mensagem.contains("O servidor recusou 1 registro (Envio de pedidos: 1)."))
                << r.mensagem.toStdString();
            ASSERT_EQ(r.recusas.size(), 1) << r.mensagem.toStdString();
            EXPECT_EQ(RegistroRecusado::linha(r.recusas.first()), linha);
            EXPECT_FALSE(r.mensagem.contains("nada a reenviar")) << r.mensagem.toStdString();
            EXPECT_TRUE(r.incompletos.isEmpty());
            EXPECT_EQ(aviso(), linha.toStdString());
            EXPECT_EQ(PedidoStatusVisual::de(p).texto, "Erro SYNC");
            EXPECT_TRUE(PedidoLista::temErroSincronizacao(p.status, PedidoLista::temErroEnvio(p)));
            EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 1);
        }

        caso.resolver(*this, servidor);
        const SyncResult r = rodarPedidos();
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, caso.statusFinal) << r.mensagem.toStdString();
        EXPECT_FALSE(p.alteradoAposEnvio);
        EXPECT_NE(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
        EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes));
        EXPECT_EQ(copia(codigo), std::make_pair(3.0, kObservacoes));
        EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
        EXPECT_FALSE(r.mensagem.contains("não chegou ao ERP")) << r.mensagem.toStdString();
        pedidos.setRefuseUpdatesOnceTakenIn(false);
        sql("DELETE FROM pedidos WHERE id = ?", {id}); // the next case's notice reads its order alone
    }
}

// A change whose update fails on the way (a 5xx, a lost answer) is no refusal: the order keeps
// its mark and its values, the run is incomplete and promises the next one, and the next run
// sends the change.
TEST_F(SyncPedidoAlteradoRun, AChangeThatFailedOnTheWayGoesAtTheNextRun) {
    const qint64 id = pedido(QStringLiteral("FAL1"));
    rodarPedidos();
    alterar(id, 3, kObservacoes);
    pedidos.refuseNext("PUT", Refusal::status500, "Erro interno");

    SyncResult r = rodarPedidos();
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::falha);
    EXPECT_TRUE(p.alteradoAposEnvio);
    EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes));
    EXPECT_EQ(copia("FAL1"), std::make_pair(2.0, QString()));
    EXPECT_FALSE(r.incompletos.isEmpty()) << r.mensagem.toStdString();
    EXPECT_EQ(aviso(), "Pedido FAL1 de Mercado Central Ltda — não enviado por falha na comunicação (Erro "
                       "interno). Será enviado na próxima sincronização.");

    r = rodarPedidos();
    p = *db.getPedido(id);
    EXPECT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(copia("FAL1"), std::make_pair(3.0, kObservacoes));
    EXPECT_EQ(p.status, "enviado");
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_FALSE(p.alteradoAposEnvio);
    EXPECT_TRUE(r.incompletos.isEmpty()) << r.mensagem.toStdString();
}

// One change the seller can make to a held order with the order form, and the changed value as the
// order and the server's copy read it.
struct Mudanca {
    const char *nome;
    std::function<void(SyncPedidoAlteradoRun &, OrderFormController &)> fazer;
    std::function<QVariant(SyncPedidoAlteradoRun &, qint64 id)> local;
    std::function<QVariant(SyncPedidoAlteradoRun &)> localEsperado;
    std::function<QJsonValue(const QJsonObject &copia)> servidor;
    QJsonValue servidorEsperado;
    QStringList chaves; // what of the payload the change moves, and nothing else
};

template <class T> std::optional<T> comId(const QList<T> &lista, qint64 id) {
    for (const T &t : lista)
        if (t.id == id)
            return t;
    return std::nullopt;
}

QVariant coluna(SyncPedidoAlteradoRun &t, qint64 id, const char *nome) {
    return t.db.getPedido(id)->toMap().value(QString::fromLatin1(nome));
}

const Mudanca kMudancas[] = {
    {"type",
     [](SyncPedidoAlteradoRun &, OrderFormController &form) {
         form.selecionarTipoPedido(TipoPedido::bonificacao);
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "tipo"); },
     [](SyncPedidoAlteradoRun &) { return QVariant("BONIFICACAO"); },
     [](const QJsonObject &c) { return c.value("tipo"); },
     "BONIFICACAO",
     // A bonus carries no payment: the form drops it with the type.
     {"tipo", "idFormaPagamento", "idFormaHadrel", "idCondicaoPagamento", "idCondicaoHadrel"}},
    {"payment form",
     [](SyncPedidoAlteradoRun &t, OrderFormController &form) {
         const auto boleto = comId(form.formasPagamentoDisponiveis(), t.seed.formaBoleto);
         ASSERT_TRUE(boleto);
         form.selecionarFormaPagamento(boleto);
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "id_forma"); },
     [](SyncPedidoAlteradoRun &t) { return QVariant(t.seed.formaBoleto); },
     [](const QJsonObject &c) { return c.value("idFormaPagamento"); },
     2,
     {"idFormaPagamento", "idFormaHadrel"}},
    {"payment condition",
     [](SyncPedidoAlteradoRun &t, OrderFormController &form) {
         const auto condicao = comId(form.condicoesPagamentoDisponiveis(), t.seed.condicao3060);
         ASSERT_TRUE(condicao);
         form.selecionarCondicaoPagamento(condicao);
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "id_condicao"); },
     [](SyncPedidoAlteradoRun &t) { return QVariant(t.seed.condicao3060); },
     [](const QJsonObject &c) { return c.value("idCondicaoPagamento"); },
     10,
     {"idCondicaoPagamento", "idCondicaoHadrel"}},
    {"notes",
     [](SyncPedidoAlteradoRun &, OrderFormController &form) { form.setObservacoes(kObservacoes); },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "observacoes"); },
     [](SyncPedidoAlteradoRun &) { return QVariant(kObservacoes); },
     [](const QJsonObject &c) { return c.value("observacoes"); },
     kObservacoes,
     {"observacoes"}},
    {"freight",
     [](SyncPedidoAlteradoRun &, OrderFormController &form) {
         form.valores().setTexto(PedidoValoresTextos::Campo::frete, QStringLiteral("5"));
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "frete"); },
     [](SyncPedidoAlteradoRun &) { return QVariant(5.0); },
     [](const QJsonObject &c) { return c.value("frete"); },
     5.0,
     {"frete", "valorTotal"}},
    {"items",
     [](SyncPedidoAlteradoRun &, OrderFormController &form) {
         SyncPedidoAlteradoRun::mudarQuantidade(form, 3);
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) {
         return QVariant(t.db.getPedidoItensByPedido(id).first().quantidade);
     },
     [](SyncPedidoAlteradoRun &) { return QVariant(3.0); },
     [](const QJsonObject &c) { return c.value("itens").toArray().first().toObject().value("quantidade"); },
     3.0,
     {"itens", "subtotal", "valorTotal"}},
};

// A change confined to one part of a held order (the type, the payment form or condition, the
// notes, one amount of the header, the items), with the office keying the server's copy into the
// ERP before the run that sends the change, or not, and the server taking or refusing the update.
// Taken, the server's copy and the order hold the seller's value, one server order per code, and
// the order ends "Sincronizado"; refused, the seller's value stays, and the run and the notice say
// that the change did not reach the ERP. No copy that lacks the change is merged over the order,
// however alike the two read.
class SyncPedidoAlteradoMudancaRun : public SyncPedidoAlteradoRun,
                                     public testing::WithParamInterface<std::tuple<int, bool, bool>> {};

TEST_P(SyncPedidoAlteradoMudancaRun, TheSellersValueReachesTheServerOrIsToldNeverMergedOver) {
    const auto [indice, digitadaAntes, recusada] = GetParam();
    const Mudanca &mudanca = kMudancas[indice];
    const QString codigo = QStringLiteral("MUD%1").arg(indice);
    const qint64 id = pedido(codigo);
    sql("UPDATE pedidos SET id_condicao = ? WHERE id = ?", {seed.condicaoVista, id});
    rodarPedidos();
    const qint64 servidor = this->servidor(codigo);
    const QJsonValue original = mudanca.servidor(pedidos.recordsWithCode(codigo).first());
    QJsonObject primeiroPost;
    for (const LoggedRequest &request : rig.erp.requests())
        if (request.method == "POST" && request.path == FakeErpServer::appBase() + "/pedidos")
            primeiroPost = request.jsonBody();
    ASSERT_NE(original, mudanca.servidorEsperado) << "the change must be one";

    alterarCom(id, [&](OrderFormController &form) { mudanca.fazer(*this, form); });
    ASSERT_EQ(mudanca.local(*this, id), mudanca.localEsperado(*this))
        << mudanca.local(*this, id).toString().toStdString();
    ASSERT_TRUE(db.getPedido(id)->alteradoAposEnvio);
    if (digitadaAntes)
        digitarNoErp(servidor); // as the server holds it: without the change
    if (recusada && digitadaAntes)
        pedidos.setRefuseUpdatesOnceTakenIn(true);
    else if (recusada)
        pedidos.refuseNext("PUT", Refusal::status400, "Pedido em conferência pelo escritório");

    SyncResult r = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    EXPECT_EQ(pedidosEscritos("PUT"), 1) << "the change goes as an update";
    QStringList movidas;
    const QJsonObject put = ultimoPut();
    for (auto it = put.begin(); it != put.end(); ++it)
        if (it.key() != "updatedAt" && it.value() != primeiroPost.value(it.key()))
            movidas << it.key();
    movidas.sort();
    QStringList chaves = mudanca.chaves;
    chaves.sort();
    EXPECT_EQ(movidas.join(", ").toStdString(), chaves.join(", ").toStdString())
        << "the change and what follows from it, nothing else";
    EXPECT_EQ(mudanca.local(*this, id), mudanca.localEsperado(*this)) << "nothing merged over it";
    EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
    Pedido p = *db.getPedido(id);
    if (recusada) {
        const QString resposta = digitadaAntes ? QStringLiteral("Pedido já sincronizado (SYNCED_ORDER)")
                                               : QStringLiteral("Pedido em conferência pelo escritório");
        EXPECT_EQ(mudanca.servidor(pedidos.recordsWithCode(codigo).first()), original);
        EXPECT_TRUE(p.alteradoAposEnvio);
        EXPECT_EQ(p.status, "erro_sync");
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
        EXPECT_FALSE(r.sucesso);
        ASSERT_EQ(r.recusas.size(), 1) << r.mensagem.toStdString();
        EXPECT_EQ(RegistroRecusado::linha(r.recusas.first()), linhaRecusada(codigo, resposta));
        EXPECT_EQ(aviso(), linhaRecusada(codigo, resposta).toStdString());
        return;
    }
    EXPECT_EQ(mudanca.servidor(pedidos.recordsWithCode(codigo).first()), mudanca.servidorEsperado);
    EXPECT_FALSE(p.alteradoAposEnvio) << "the server accepted the order as stored";
    if (!digitadaAntes) {
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
        digitarNoErp(servidor); // now with the change
        r = rodarPedidos();
        EXPECT_EQ(pedidosEscritos("PUT"), 0);
        EXPECT_EQ(pedidosEscritos("POST"), 0);
    }
    p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado") << r.mensagem.toStdString();
    EXPECT_EQ(PedidoStatusVisual::de(p).texto, "Sincronizado");
    EXPECT_EQ(mudanca.local(*this, id), mudanca.localEsperado(*this));
    EXPECT_EQ(mudanca.servidor(pedidos.recordsWithCode(codigo).first()), mudanca.servidorEsperado);
    EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
    EXPECT_EQ(aviso(), "");
}

INSTANTIATE_TEST_SUITE_P(Mudancas, SyncPedidoAlteradoMudancaRun,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kMudancas))),
                                          testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool, bool>> &info) {
                             std::string nome = kMudancas[std::get<0>(info.param)].nome;
                             std::ranges::replace(nome, ' ', '_');
                             return nome + (std::get<1>(info.param) ? "_KeyedInFirst" : "_StillHeld") +
                                    (std::get<2>(info.param) ? "_Refused" : "_Taken");
                         });

// A changed order the ERP took in (it has its ERP id and code) whose copy the ERP then closes or
// cancels: the change goes first, as an update, and the result is the ERP's state with the seller's
// values; refused, it is told. A closed or cancelled copy is never taken over the change.
TEST_F(SyncPedidoAlteradoRun, AChangedOrderWhoseCopyTheErpClosesOrCancelsSendsTheChangeFirstOrTellsIt) {
    const struct Caso {
        const char *codigo;
        const char *nome;
        bool cancelar;
        bool recusar;
    } casos[] = {
        {"TER1", "closed, the update taken", false, false},
        {"TER2", "closed, the update refused", false, true},
        {"TER3", "cancelled, the update taken", true, false},
        {"TER4", "cancelled, the update refused", true, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QString::fromLatin1(caso.codigo);
        const qint64 id = pedido(codigo);
        rodarPedidos();
        const qint64 servidor = this->servidor(codigo);
        digitarNoErp(servidor);
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
        ASSERT_TRUE(db.getPedido(id)->idPedVendaHadrel);

        alterar(id, 3, kObservacoes);
        const QString depois = rig.clock.now().addSecs(1200).toUTC().toString(Qt::ISODateWithMs);
        caso.cancelar ? pedidos.cancel(servidor, depois) : pedidos.close(servidor, depois);
        pedidos.setRefuseUpdatesOnceTakenIn(caso.recusar);

        const SyncResult r = rodarPedidos();
        EXPECT_EQ(pedidosEscritos("PUT"), 1) << "the change goes first";
        EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes)) << "never the ERP's copy over it";
        const Pedido p = *db.getPedido(id);
        if (caso.recusar) {
            EXPECT_EQ(copia(codigo), std::make_pair(2.0, QString()));
            EXPECT_TRUE(p.alteradoAposEnvio);
            EXPECT_EQ(p.status, "erro_sync");
            EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
            EXPECT_EQ(aviso(), linhaRecusada(codigo, "Pedido já sincronizado (SYNCED_ORDER)").toStdString());
            EXPECT_TRUE(r.mensagem.contains("O servidor recusou 1 registro")) << r.mensagem.toStdString();
        } else {
            EXPECT_EQ(copia(codigo), std::make_pair(3.0, kObservacoes));
            EXPECT_FALSE(p.alteradoAposEnvio);
            EXPECT_EQ(p.status, caso.cancelar ? "cancelado" : "fechado");
            EXPECT_TRUE(p.sincronizado);
            EXPECT_EQ(aviso(), "");
        }
        pedidos.setRefuseUpdatesOnceTakenIn(false);
        sql("DELETE FROM pedidos WHERE id = ?", {id}); // the next case's notice reads its order alone
    }
}

// The office keys a refused change into the ERP by hand. The mark ends, with no update, only when
// the server's copy shows every value the update would send (the items in any order); a copy
// that lacks one, or shows another, keeps the mark, and the change goes again and is told.
TEST_F(SyncPedidoAlteradoRun, AChangeKeyedInByHandEndsTheMarkOnlyWhenTheCopyShowsEveryValue) {
    const struct Caso {
        const char *codigo;
        const char *nome;
        std::function<void(QJsonObject &copia)> digitar; // from what the seller's update carried
        bool copiaTemTudo;
    } casos[] = {
        {"MAN1", "every value", [](QJsonObject &) {}, true},
        {"MAN2", "texts padded and amounts at more decimals",
         [](QJsonObject &c) {
             c["observacoes"] = "  " + c.value("observacoes").toString() + " ";
             c["valorTotal"] = c.value("valorTotal").toDouble() + 0.00001;
         },
         true},
        {"MAN3", "without the payment form", [](QJsonObject &c) { c["idFormaPagamento"] = QJsonValue::Null; },
         false},
        {"MAN4", "another type", [](QJsonObject &c) { c["tipo"] = "BONIFICACAO"; }, false},
        {"MAN5", "an item's quantity as the order had it",
         [](QJsonObject &c) {
             QJsonArray itens = c.value("itens").toArray();
             QJsonObject item = itens.first().toObject();
             item["quantidade"] = 2;
             itens[0] = item;
             c["itens"] = itens;
         },
         false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QString::fromLatin1(caso.codigo);
        const qint64 id = pedido(codigo);
        rodarPedidos();
        const qint64 servidor = this->servidor(codigo);
        alterar(id, 3, kObservacoes);
        pedidos.setRefuseUpdatesOnceTakenIn(true);
        digitarNoErp(servidor);
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::alteracaoRecusada);

        QJsonObject copia = ultimoPut();
        caso.digitar(copia);
        copia["updatedAt"] = rig.clock.now().addSecs(3600).toUTC().toString(Qt::ISODateWithMs);
        pedidos.change(servidor, copia);
        const SyncResult r = rodarPedidos();
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(db.getPedidoItensByPedido(id).first().quantidade, 3.0);
        EXPECT_EQ(p.observacoes.value_or("").trimmed(), kObservacoes);
        if (caso.copiaTemTudo) {
            EXPECT_EQ(pedidosEscritos("PUT"), 0) << "nothing left to send";
            EXPECT_FALSE(p.alteradoAposEnvio);
            EXPECT_EQ(p.status, "sincronizado") << r.mensagem.toStdString();
            EXPECT_EQ(aviso(), "");
        } else {
            EXPECT_EQ(pedidosEscritos("PUT"), 1) << "the change goes again";
            EXPECT_TRUE(p.alteradoAposEnvio);
            EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
            EXPECT_EQ(aviso(), linhaRecusada(codigo, "Pedido já sincronizado (SYNCED_ORDER)").toStdString());
        }
        pedidos.setRefuseUpdatesOnceTakenIn(false);
        sql("DELETE FROM pedidos WHERE id = ?", {id}); // the next case's notice reads its order alone
    }
}

// An order the server holds for the ERP, which the seller did not change, is not written again:
// each run looks it up, finds it held and says it waits, with no update and no create.
TEST_F(SyncPedidoAlteradoRun, AnUnchangedHeldOrderIsNotWrittenAgainAndStillWaits) {
    const qint64 id = pedido(QStringLiteral("RET1"));
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("POST"), 1);
    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        const SyncResult r = rodarPedidos();
        EXPECT_EQ(pedidosEscritos("PUT"), 0);
        EXPECT_EQ(pedidosEscritos("POST"), 0);
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, "enviado");
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
        EXPECT_EQ(aviso(), linhaAguarda("RET1").toStdString());
        EXPECT_EQ(r.mensagem,
                  "Sincronização concluída. Um pedido aguarda a entrada no ERP: nada a corrigir e "
                  "nada a reenviar.");
    }
    EXPECT_EQ(pedidos.count(), 1);
}

// Whether an update's answer means "not found" comes from its status or the API's code, never from
// its words: a refusal that quotes a 404 (an amount, an id) is the change refused, for a held order
// and for one the ERP took in alike, with no second look-up and no second update.
TEST_F(SyncPedidoAlteradoRun, ARefusalWhoseWordsHoldA404IsTheChangeRefused) {
    const QString resposta = QStringLiteral("Desconto de R$ 404,00 acima do limite do vendedor");
    for (const bool tomado : {false, true}) {
        SCOPED_TRACE(tomado ? "taken in by the ERP" : "held for the ERP");
        const QString codigo = tomado ? QStringLiteral("QN2") : QStringLiteral("QN1");
        const qint64 id = pedido(codigo);
        rodarPedidos();
        if (tomado) {
            digitarNoErp(servidor(codigo));
            rodarPedidos();
            ASSERT_TRUE(db.getPedido(id)->idPedVendaHadrel);
        }
        alterar(id, 3, kObservacoes);
        pedidos.refuseNext("PUT", Refusal::status400, resposta);

        const SyncResult r = rodarPedidos();
        EXPECT_EQ(pedidosEscritos("PUT"), 1);
        EXPECT_EQ(pedidosEscritos("POST"), 0);
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
        EXPECT_TRUE(p.alteradoAposEnvio);
        ASSERT_EQ(r.recusas.size(), 1) << r.mensagem.toStdString();
        EXPECT_EQ(RegistroRecusado::linha(r.recusas.first()), linhaRecusada(codigo, resposta));
        EXPECT_EQ(aviso(), linhaRecusada(codigo, resposta).toStdString());
        sql("DELETE FROM pedidos WHERE id = ?", {id}); // the next case's notice reads its order alone
    }
}

// Amounts leave the device as the seller reads them: an order of three at R$ 27,90, whose sums
// leave 83.69999999999999, is sent as 83.7.
TEST_F(SyncPedidoAlteradoRun, ThePayloadCarriesAmountsToTheCent) {
    const qint64 id = pedido(QStringLiteral("CEN1"));
    const double total = 27.9 * 3;
    ASSERT_NE(total, 83.7) << "the sum must carry the noise";
    sql("UPDATE pedidos SET valor_total = ?, subtotal = ? WHERE id = ?", {total, total, id});
    sql("UPDATE pedidos_itens SET quantidade = 3, preco_unitario = 27.9, valor_total = ? WHERE id_pedido = ?",
        {total, id});
    rodarPedidos();
    std::optional<LoggedRequest> post;
    for (const LoggedRequest &request : rig.erp.requests())
        if (request.method == "POST" && request.path == FakeErpServer::appBase() + "/pedidos")
            post = request;
    ASSERT_TRUE(post);
    const QJsonObject payload = post->jsonBody();
    EXPECT_EQ(payload.value("valorTotal").toDouble(), 83.7) << post->body.toStdString();
    EXPECT_EQ(payload.value("subtotal").toDouble(), 83.7) << post->body.toStdString();
    const QJsonObject item = payload.value("itens").toArray().first().toObject();
    EXPECT_EQ(item.value("valorTotal").toDouble(), 83.7) << post->body.toStdString();
    EXPECT_EQ(item.value("precoUnitario").toDouble(), 27.9) << post->body.toStdString();
    EXPECT_FALSE(post->body.contains("83.69999")) << post->body.toStdString();
}

} // namespace
