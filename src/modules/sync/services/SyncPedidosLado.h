#pragma once

#include "modules/order/PedidoConteudo.h"
#include "modules/order/PedidoEnviado.h"
#include "modules/sync/services/SyncPedidosRegistro.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

// An order on the one footing that a merge, a judgement and an update need (PedidoEnviado): its
// values as this computer holds them, with the server's ids of what it names. Three of them meet
// when the seller's change goes to a copy the office may have edited: the order here, what was
// last sent or taken (and what is being sent), and the server's copy.
class SyncPedidosLado {
public:
    using Consultas = SyncPedidosRegistro::Consultas;

    // The order as stored here, with the ids its update sends, resolved as the upload resolves
    // them. What `base` kept of the ERP's that this computer has no row for (a price table or a
    // payment form or condition the order shows none of, an item of a product it lacks) is the
    // base's: the seller can neither see nor change it, so it rides as the ERP gave it.
    static PedidoEnviado doPedido(Consultas &consultas, const Pedido &pedido, const QList<PedidoItem> &itens,
                                  const std::optional<PedidoEnviado> &base);
    // What was kept, with the ids a record of an earlier version lacks resolved from its rows.
    static PedidoEnviado completo(Consultas &consultas, PedidoEnviado guardado);
    // What the order keeps of its exchanges with the server, each complete: what was last sent or
    // taken, and what is being sent (or was, without an answer).
    struct Guardados {
        std::optional<PedidoEnviado> enviado;
        std::optional<PedidoEnviado> emEnvio;
    };
    static Guardados guardados(Consultas &consultas, const Pedido &pedido);

    // The server's copy (whole, its items included) over the order kept here: its values mapped to
    // this computer's rows, with its own ids. What this computer has no row for is named.
    struct Copia {
        PedidoEnviado lado;
        QStringList semCorrespondencia;
        bool clienteSemCorrespondencia = false; // the copy's client is not on this computer
    };
    // None when the copy has no list of items; throws PlainError when an item does not read.
    static std::optional<Copia> daCopia(Consultas &consultas, const QJsonObject &copia, const Pedido &local,
                                        const Clock &clock);

    // Whether it names something of the ERP's this computer has no row for (a price table, payment
    // form or condition it shows none of, an item of a product it lacks).
    static bool temValorSoDoErp(const PedidoEnviado &lado);
    // Whether what the order last sent or took names something of the ERP's this computer had no
    // row for: the copy is read again at every run, so that a run that brings it maps it.
    static bool guardaValorSoDoErp(const Pedido &pedido);
    // The items the order keeps here: those of a product this computer lacks are left out.
    static QList<PedidoItem> itensLocais(const PedidoEnviado &lado);

    // What an update carries of it, in the server's ids (the client as its ERP person id, the
    // branch code, the products' ERP ids), to compare with a copy (SyncPedidosCopia::conteudo).
    static PedidoConteudo conteudo(Consultas &consultas, const PedidoEnviado &lado);
};
