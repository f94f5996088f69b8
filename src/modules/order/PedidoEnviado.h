#pragma once

#include "models/Pedido.h"
#include "models/PedidoItem.h"

#include <QList>
#include <QString>

#include <optional>

// The server's own ids of what an order names from lists this computer keeps rows of: the price
// table, the payment form and condition, and each item's product. An update carries these. A value
// of the ERP's that this computer has no row for is kept here only: the order shows none, and an
// item of such a product is kept with product 0.
struct IdsErp {
    std::optional<qint64> tabelaPreco;
    std::optional<qint64> forma;
    std::optional<qint64> condicao;
    QList<std::optional<qint64>> produtos; // each item's, in item order

    bool operator==(const IdsErp &) const = default;
};

// What this computer last sent of an order, or took of the ERP's copy: the values an update
// carries (the client, the branch and store, the price table, the date, the type, the payment form
// and condition, the notes, the nine money fields and every item), as the order holds them here,
// with the server's ids of what the order names. Kept with the order (pedidos.conteudo_enviado) so
// that a later change of the seller's is told apart from an edit the office made to the server's
// copy since; what is being sent is kept the same way before the request goes
// (pedidos.conteudo_em_envio).
struct PedidoEnviado {
    Pedido pedido; // only the values an update carries are read back; the rest is the order's
    QList<PedidoItem> itens;
    // None in a record kept by an earlier version: the order's own rows give them.
    std::optional<IdsErp> erp;

    // The text kept for the order and its items.
    static QString texto(const Pedido &pedido, const QList<PedidoItem> &itens,
                         const std::optional<IdsErp> &erp = std::nullopt);
    QString texto() const { return texto(pedido, itens, erp); }
    // The values kept in `texto`, over `pedido` (which gives everything an update does not carry);
    // none when there is no text or it does not read.
    static std::optional<PedidoEnviado> ler(const Pedido &pedido, const std::optional<QString> &texto);
    // What was last sent or taken (conteudoEnviado); none for an order an earlier version sent.
    static std::optional<PedidoEnviado> ler(const Pedido &pedido) {
        return ler(pedido, pedido.conteudoEnviado);
    }
    // What is being sent, or was sent without an answer (conteudoEmEnvio).
    static std::optional<PedidoEnviado> emEnvio(const Pedido &pedido) {
        return ler(pedido, pedido.conteudoEmEnvio);
    }
    // The record an order an earlier version sent gets when the seller first marks it as changed
    // (a save or "Re-finalizar"): that version kept no record, and the order as it stood at rest
    // (sent, or in step with the ERP's copy) is what was last sent or taken. Written without the
    // server's ids, as a record of an earlier version (the order's rows give them). None for an
    // order that keeps a record, is being sent, already carries a change, or is not at rest.
    static std::optional<QString> deVersaoAnterior(const Pedido &armazenado, const QList<PedidoItem> &itens);
};
