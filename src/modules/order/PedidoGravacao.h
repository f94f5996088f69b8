#pragma once

#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/order/PedidoEnviado.h"

#include <QList>

class DatabaseHelper;

// Writes an order and its items: the row (insert for a new order, update for a stored one), the
// removal of the stored items and the new items in list order, all in one transaction, so a
// failure anywhere leaves the database as it was. Also the money columns of the row.
class PedidoGravacao {
public:
    // The order-level money columns: subtotal, the discounts and increases (items and order,
    // by the same precedence as the total) with their percentages, the expenses and the total.
    struct Valores {
        double subtotal = 0;
        double desconto = 0;
        double descontoPercentual = 0;
        double acrescimo = 0;
        double acrescimoPercentual = 0;
        double frete = 0;
        double seguro = 0;
        double outrasDespesas = 0;
        double valorTotal = 0;
    };
    // `percentualDigitado` tells whether the % field holds text: only an empty % field takes
    // its percentage from the R$ amount. A discount lowered to keep the total at 0 is stored as
    // applied, with the percentage of the subtotal it is.
    static Valores calcularValores(const QList<PedidoItem> &itens,
                                   const PedidoCalculosHelper::AjustesPedido &ajustes,
                                   bool descontoPercentualDigitado, bool acrescimoPercentualDigitado);

    // The status a save writes: "rascunho" for a new order, "finalizado" for one the server has
    // (its order id, "sincronizado", or "enviado": the change saved now is not there yet, and goes
    // at the next run), any other stored status unchanged. A closed or cancelled order takes no
    // save at all (gravar refuses it).
    static QString statusAoSalvar(const std::optional<Pedido> &armazenado);

    // The stored order as the form loaded it (its items as the form shows them), and the load's
    // side of the merge a later save makes when a run changed the stored order meanwhile: the load
    // on the merge's footing (its items as a save writes them, with the server's ids of what it
    // names; SyncPedidosLado::doPedido). `preparar` builds that side, and reads what was sent, at once,
    // for the form's load of an order a run may have sent; otherwise (and with `semLado`) the first
    // save that needs them does.
    class Carga {
    public:
        static Carga preparar(DatabaseHelper &database, const Pedido &pedido, const QList<PedidoItem> &itens);
        static Carga semLado(const Pedido &pedido, const QList<PedidoItem> &itens);

        const Pedido &pedido() const { return pedido_; }
        const QList<PedidoItem> &itens() const { return itens_; }
        // The load's side, built on first use when `semLado` made the load.
        const PedidoEnviado &lado(DatabaseHelper &database) const;
        // What was last sent or taken of the order names of the ERP's price table, payment form and
        // condition (their ERP ids), read once.
        struct PagamentoEnviado {
            std::optional<qint64> forma;
            std::optional<qint64> condicao;
            std::optional<qint64> tabelaPreco;
        };
        const PagamentoEnviado &pagamentoEnviado() const;
        // What the load's update carries (PedidoConteudo), built with its side.
        const PedidoConteudo &conteudo(DatabaseHelper &database) const;
        // Whether the stored order and its items read now exactly as loaded: no run changed them.
        bool comoArmazenado(DatabaseHelper &database, const Pedido &armazenado,
                            const QList<PedidoItem> &itensArmazenados) const;

    private:
        Carga(const Pedido &pedido, const QList<PedidoItem> &itens)
            : pedido_(pedido)
            , itens_(itens) {}

        Pedido pedido_;
        QList<PedidoItem> itens_;
        mutable std::optional<PedidoEnviado> lado_;
        mutable std::optional<PagamentoEnviado> pagamentoEnviado_;
        mutable std::optional<PedidoConteudo> conteudo_;
    };

    // Writes `pedido` and `itens` (their ids dropped, id_pedido set, per-item expenses empty, an
    // R$ discount as the item's total applies it) and returns the row read back. A stored order
    // that was no draft is marked changed since it was sent (alteradoAposEnvio) when the save
    // changes what its update carries (PedidoConteudo); a save that changes nothing of that keeps
    // the order's state, reason and mark as stored. Throws on any failure, after rolling
    // everything back; AcaoRecusada, writing nothing, when the order as stored may only be looked
    // at (PedidoAcaoDoVendedor): a run or the list closed or cancelled it since the form loaded it.
    //
    // `carregado` is the order as the form loaded it: a synchronisation may have changed the
    // stored order since. Then only what the seller changed in the form goes over what is stored
    // now, value by value (SyncPedidosMescla, the load's side as its base); where the run changed a
    // value the seller changed too, the seller's goes and the run's (the office's) is told on the
    // order (aviso_escritorio). What the runs keep of the order's exchanges with the server (its
    // ERP id and code, what was sent) is always the stored one. While the stored order reads as
    // loaded, the form's values are what the merge gives, and it is neither built nor run. Either
    // way, a value the ERP changed that the seller's save replaces is no longer told as the ERP's:
    // it is told as the office's value replaced (aviso_escritorio).
    static Pedido gravar(DatabaseHelper &database, const Pedido &pedido, const QList<PedidoItem> &itens,
                         const std::optional<Carga> &carregado = std::nullopt);
};
