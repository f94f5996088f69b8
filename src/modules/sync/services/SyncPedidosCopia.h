#pragma once

#include "models/Pedido.h"
#include "models/RegistroRecusado.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/sync/services/SyncRecusas.h"
#include "platform/Clock.h"

#include <QJsonObject>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// A copy of the server's whose items this computer cannot read (a quantity given as text, a
// product id with a fraction): nothing of it can be judged, merged or taken, and the next run meets
// the same copy. The text says so, with the reader's words.
class CopiaIlegivel : public RespostaDuradoura {
public:
    explicit CopiaIlegivel(const QString &leitura);
};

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
    // "id" (a failure of that read throws); a copy with its items, or without an id to read it by,
    // as it is.
    static QJsonObject inteira(DrevantApiService &api, const QJsonObject &copia);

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
