#pragma once

// A sent order of two items, with notes, through whole order steps of synchronisation runs
// against an ERP that takes orders in by hand: the fixture of the tests of what the server's copy
// of an order does to it.

#include "modules/order/widgets/PedidoCardDelegate.h"
#include "support/sync/SyncPedidoAlteradoRun.h"

#include <memory>
#include <string>

namespace uploadsrun {

constexpr qint64 kErpCaixa = 901; // the second item's product, as the ERP knows it

class SyncPedidoEnviadoRun : public SyncPedidoAlteradoRun {
public:
    SyncPedidoEnviadoRun() {
        sql("UPDATE produtos SET id_produto_hadrel = ? WHERE id = ?", {kErpCaixa, seed.produtoCaixa});
    }

    // A finished order of two items with notes, paid in cash, as the order form leaves it.
    qint64 pedidoDeDoisItens(const QString &codigo) {
        const qint64 id = pedido(codigo);
        sql("UPDATE pedidos SET id_condicao = ?, observacoes = ?, valor_total = 54.55, subtotal = 54.55 "
            "WHERE id = ?",
            {seed.condicaoVista, kObservacoes, id});
        db.insertPedidoItem({.idPedido = id,
                             .idProduto = seed.produtoCaixa,
                             .quantidade = 1,
                             .precoUnitario = 2.75,
                             .valorTotal = 2.75});
        return id;
    }

    // An order of two items the ERP took in with the total sent, at rest here ("sincronizado").
    qint64 tomadoPeloErp(const QString &codigo) {
        const qint64 id = pedidoDeDoisItens(codigo);
        rodarPedidos();
        pedidos.confirm(servidor(codigo), 54.55);
        pedidos.change(servidor(codigo), {{"updatedAt", depois()}});
        rodarPedidos();
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, "sincronizado");
        EXPECT_TRUE(p.sincronizado);
        return id;
    }

    // The time of the next thing the office does in the ERP, later than anything before it.
    QString depois() {
        rig.clock.advanceSecs(600);
        return rig.clock.now().toUTC().toString(Qt::ISODateWithMs);
    }
    QJsonObject copiaInteira(qint64 servidor) { return *pedidos.record(servidor); }
    int escritasDoPedido() { return pedidosEscritos("PUT") + pedidosEscritos("POST"); }
    // The quantity of the order's first product here.
    double quantidadeDoPrimeiro(qint64 id) {
        for (const PedidoItem &i : db.getPedidoItensByPedido(id))
            if (i.idProduto == seed.produtoUnidade)
                return i.quantidade;
        return 0;
    }
    // Sent, taken in by the ERP at 54.55, and at rest here.
    qint64 pedidoTomado(const QString &codigo) {
        const qint64 id = pedidoDeDoisItens(codigo);
        rodarPedidos();
        pedidos.confirm(servidor(codigo), 54.55);
        pedidos.change(servidor(codigo), {{"updatedAt", depois()}});
        rodarPedidos();
        EXPECT_EQ(db.getPedido(id)->status, "sincronizado");
        return id;
    }
    // The notice's lines that tell the office's values a change of the seller's replaced, whole.
    std::string avisoDoEscritorio() {
        QStringList linhas;
        for (const RegistroRecusado &x : db.getRegistrosRecusados(seed.loja, std::nullopt))
            if (x.situacao == RegistroRecusado::Situacao::escritorioSubstituido)
                linhas << RegistroRecusado::linha(x, RegistroRecusado::Extensao::inteira);
        return linhas.join('\n').toStdString();
    }
    // The seller opens the order in the order form; what the form tells goes to `mensagens`.
    std::unique_ptr<OrderFormController> abrir(qint64 id) {
        auto form = std::make_unique<OrderFormController>(
            OrderFormController::Argumentos{.pedido = db.getPedido(id)}, appState, db, rig.clock);
        QObject::connect(form.get(), &OrderFormController::mensagem,
                         [this](const QString &texto, auto, int) { mensagens << texto; });
        form->carregarDados();
        return form;
    }
    QStringList mensagens;
    // The order and its items as stored, every column.
    QList<QVariantMap> armazenado(qint64 id) {
        QList<QVariantMap> linhas{db.getPedido(id)->toMap()};
        for (const PedidoItem &item : db.getPedidoItensByPedido(id))
            linhas.append(item.toMap());
        return linhas;
    }
    // The words the order tells of the ERP's changes (its "Alterado via ERP" line of the notice, and
    // what its card's "Ver aviso" opens), or "" when it tells none.
    std::string alteracoesDoErp(qint64 id) {
        for (const RegistroRecusado &r : db.getRegistrosDoPedido(id))
            if (r.situacao == RegistroRecusado::Situacao::alteradoNoErp)
                return r.motivo.toStdString();
        return {};
    }
    // What the order's card shows in its chips.
    QStringList chips(qint64 id) {
        QStringList textos;
        for (const PedidoCardDelegate::Chip &c : PedidoCardDelegate::chips(*db.getPedido(id)))
            textos << c.texto;
        return textos;
    }
    // The order's own line in the home screen's notice, or "" when it has none.
    std::string linhaDoPedido(qint64 id) {
        const std::optional<RegistroRecusado> r = db.getRegistroDoPedido(id);
        return r ? RegistroRecusado::linha(*r).toStdString() : std::string();
    }
};

} // namespace uploadsrun
