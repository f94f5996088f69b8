// Whole synchronisation runs (order download, upload, confirmation pass, cancellations) against an
// ERP that takes orders in by hand, for an order the seller changes with the order form after a
// run sent it: the change goes to the server's copy as an update; a copy that lacks it is never
// merged over the seller's order; a refused change keeps the seller's values and is told as what
// it is, in the run, the notice and the order list, until the server's copy holds the change.

#include "database/modules/DatabaseNaoEnviados.h"
#include "modules/order/OrderFormController.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncUploadsRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

    // The seller opens the order with the order form, sets the first item's quantity and the
    // notes, and saves.
    void alterar(qint64 id, double quantidade, const QString &observacoes) {
        OrderFormController form({.pedido = db.getPedido(id)}, appState, db, rig.clock);
        QStringList mensagens;
        QObject::connect(&form, &OrderFormController::mensagem,
                         [&](const QString &texto, auto, int) { mensagens << texto; });
        form.carregarDados();
        ASSERT_FALSE(form.itens().isEmpty());
        PedidoItem item = form.itens().first();
        item.quantidade = quantidade;
        item.valorTotal =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(item));
        form.substituirItem(0, item);
        form.setObservacoes(observacoes);
        ASSERT_EQ(form.verificarAntesDeSalvar(), OrderFormController::Verificacao::ok)
            << mensagens.join('\n').toStdString();
        ASSERT_TRUE(form.salvarPedido()) << mensagens.join('\n').toStdString();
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

} // namespace
