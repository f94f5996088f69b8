#pragma once

// Whole order steps of synchronisation runs against an ERP that takes orders in by hand, with the
// order form the seller changes a sent order with: the fixture of the tests of a sent order's life.

#include "database/modules/DatabaseNaoEnviados.h"
#include "modules/order/OrderFormController.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/sync/SyncUploadsRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace uploadsrun {

inline const QString kObservacoes = QStringLiteral("Entregar pela manhã, portão lateral");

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

    // The same without the order download: the upload and the confirmation pass decide alone.
    SyncResult rodarPedidosSemDownload() {
        rig.erp.http().clearLog();
        using O = SyncOperations;
        return syncRunResult(
            rig, rateLimit,
            syncOnly(&O::enviarPedidos, &O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos),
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
    // An order the ERP numbered whose change the server holds for the ERP.
    QString linhaAlteracaoAguarda(const QString &codigo) {
        return "Pedido " + codigo +
               " de Mercado Central Ltda — já está no ERP; a alteração foi recebida pelo servidor e aguarda "
               "o "
               "ERP. Nada a corrigir e nada a reenviar.";
    }
    QString linhaRecusada(const QString &codigo, const QString &resposta) {
        return "Pedido " + codigo +
               " de Mercado Central Ltda — a alteração salva neste computador não chegou ao ERP; o "
               "servidor respondeu: “" +
               resposta + "”. Resolva com o escritório.";
    }
    static bool nomeia(const SyncResult &r, RegistroRecusado::Situacao situacao) {
        return std::ranges::any_of(r.recusas,
                                   [&](const RegistroRecusado &x) { return x.situacao == situacao; });
    }

    InMemoryPreferenceStore preferences;
    AppStateProvider appState{preferences, db, rig.clock};
};

} // namespace uploadsrun
