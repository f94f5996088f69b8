#pragma once

#include "models/Pedido.h"
#include "models/RegistroRecusado.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/sync/services/SyncRecusas.h"
#include "platform/Clock.h"

#include <QHash>
#include <QJsonObject>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// What the server's copy of an order tells about the order kept here, read the same way on every
// path that finds a copy (the upload's look-ups, the download, the confirmation pass): whether it
// holds what the seller saved, and whether the ERP closed or cancelled it.
//
// The copy is read with the readers of the order download, each value where the download and
// the merge read it, and compared with the order on every value the seller can change and the
// update carries (PedidoConteudo), in the ERP's ids: the client's person id, the branch code, the
// payment's ERP ids, the products' ERP ids. A value the copy lacks, shows as null where the order
// has one, or shows in a form the readers do not take, is not held.
class SyncPedidosCopia {
public:
    // The copy's values; none when one is missing, null where a value is required, or of a kind
    // the readers do not take, and when the copy has no list of items.
    static std::optional<PedidoConteudo> conteudo(const QJsonObject &copia);
    // The order's values as its update carries them (the upload's own rules: the client's person
    // id, the order's branch code else its store's, the payment's ERP ids, the products' ERP ids).
    static PedidoConteudo conteudoDoPedido(DatabaseHelper &db, const Pedido &pedido);
    // Whether the copy's values (none: the copy lacks one) are the order's, each of them: no item
    // more or fewer, each line of the copy answering one line of the order.
    static bool temPedido(const std::optional<PedidoConteudo> &copia, const PedidoConteudo &pedido);

    // The copy whole: a look-up's entry listed without its items is read, GET "pedidos/<id>" by its
    // "id" (a failure of that read throws), unless the run read that copy whole already and the
    // entry shows it unchanged since (Execucao); a copy with its items, or without an id to read it
    // by, as it is.
    static QJsonObject inteira(DrevantApiService &api, const QJsonObject &copia);

    // Whether the order is in step with its copy as the copy's header (a look-up's or a list's
    // entry, items or not) shows it, so that the copy need not be read whole: the header's change
    // time is not later than the one the order keeps from the copy it last read, sent or took
    // (servidor_updated_at), its ERP id and code are the order's, the order reads in the state the
    // copy leaves it in (waiting on the server, waiting for the totals to agree, taken in, closed
    // or cancelled) and, where the order holds the copy's values, with its total. Never for an
    // order that carries a change of the seller's, a dismissal, or a value of the copy this
    // computer lacked: those are judged against the whole copy at every run that meets it; nor for
    // an order at rest an earlier version sent, which keeps no record of what was sent: the first
    // copy a run takes becomes it.
    static bool emDia(const Pedido &pedido, const QJsonObject &cabecalho);

    // The whole copies one run read, by the server's id, while it lives: the order step holds one
    // for its thread, so that a copy the download read whole (a batch's record, or one read after
    // it) is not asked for again by the upload or the confirmation pass in the same run while the
    // entry they meet shows the copy as it was read (its change time, status, sync status, ERP id
    // and code, total). An order written to the server (esquecer) is read again. Outside an
    // Execucao nothing is kept.
    class [[nodiscard]] Execucao {
    public:
        Execucao();
        ~Execucao();
        Execucao(const Execucao &) = delete;
        Execucao &operator=(const Execucao &) = delete;

    private:
        friend class SyncPedidosCopia;
        QHash<qint64, QJsonObject> copias_;
        Execucao *anterior_ = nullptr;
    };
    // Keeps a whole copy (one with its list of items and an integer "id") for the run under way.
    static void guardar(const QJsonObject &inteira);
    // The copy of server id `servidorId` was written to (created, updated, cancelled): the run reads
    // it again.
    static void esquecer(qint64 servidorId);

    // "fechado" or "cancelado" when the ERP closed or cancelled the copy (its status in any case,
    // or a synonym the download takes), else none.
    static std::optional<QString> statusEncerrado(const QJsonObject &copia);
    // The order as the ERP left it when it closed or cancelled its copy before taking the change
    // saved here: the seller's values stay, with the ERP's status, id and code; the mark ends, and
    // the order keeps the reason that says so.
    static Pedido encerradoAntesDaAlteracao(const Pedido &pedido, const QJsonObject &copia,
                                            const Clock &clock);
    // How the run names such an order: as the home screen's notice does.
    static RegistroRecusado registroEncerrado(DatabaseHelper &db, const Pedido &encerrado);
};
