#pragma once

#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "models/RegistroRecusado.h"
#include "modules/sync/services/SyncPedidosMescla.h"
#include "modules/sync/services/SyncPedidosRegistro.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QList>

#include <optional>

class DatabaseHelper;

// What the server's copy of an order does to the order kept here, decided and written one way
// for every path that finds a copy: the download, the upload's look-ups and the confirmation pass.
//
// A change the seller saved (Pedido::alteracaoPorEnviar) is judged first: it is met with the
// office's edits of the copy since this computer last sent or took the order (SyncPedidosMescla);
// when the copy lacks something of the merge, it goes as the upload's update, and when the ERP
// closed or cancelled the copy without it, it stays with the seller, with the notice that says so
// until the seller dismisses it. A copy that holds all of it ends the mark with no request.
// Otherwise the order reads its state from the copy:
// - a copy the ERP closed or cancelled, or a copy of an order the seller dismissed a refusal or
//   notice of, is taken whole, whatever the times say;
// - a copy the ERP took in is taken whole when its total is the one sent from here (parity, for
//   an order still awaiting its confirmation), else the order keeps what was sent and waits for
//   the totals to agree (kind aguarda_paridade);
// - a copy that waits on the server (held before the ERP took it in, or queued again after an
//   update) leaves the order waiting too (kind aguarda_erp).
// Taking the copy whole takes every value an update carries: the type, the payment form and
// condition (mapped to this computer's lists), the price table, the branch, the client, the date,
// the notes, the nine money fields and every item. A value this computer cannot map is left out
// and told on the order (kind sem_correspondencia), never replaced by the seller's old one.
class SyncPedidosDesfecho {
public:
    struct Desfecho {
        enum class Acao {
            nada,   // the order already reads so (or waits for the seller first): nothing to write
            enviar, // a change the copy lacks: the upload sends it as an update
            gravar, // `pedido` (and `itens`, when the copy's are taken) is what the order becomes
        };
        Acao acao = Acao::nada;
        Pedido pedido;
        std::optional<QList<PedidoItem>> itens;
        // The order went from not known to the ERP's side to sent, waiting or taken: the upload
        // counts it as sent in this run.
        bool novo = false;
        // What goes (Acao::enviar): the seller's change met with the office's edits; none for an
        // order an earlier version sent, which goes as stored.
        std::optional<SyncPedidosMescla::Resultado> mescla;
        // What was sent reached the server (an accepted create or update): when the order changed
        // meanwhile, the server's ERP id and code it lacks and what the server now holds of it are
        // written all the same, and the change made meanwhile stays to be sent.
        bool aceito = false;
    };

    // `copia` must be whole (its items: SyncPedidosCopia::inteira) wherever it is to be judged or
    // taken; a copy without them leaves the order's items as they are. `porCodigo`: the copy was
    // found by the order's app code alone (its change time then tells nothing of an ERP edit).
    // Throws CopiaIlegivel when the copy's items do not read.
    static Desfecho decidir(DatabaseHelper &db, SyncPedidosRegistro::Consultas &consultas,
                            const Pedido &local, const QList<PedidoItem> &itensLocais,
                            const QJsonObject &copia, bool porCodigo, const Clock &clock);

    // The one writer of what a copy, an answer or a merge leads to: writes the outcome in one
    // transaction (a savepoint inside one already open), only while the order and its items still
    // read as `local` and `itensLocais`: a save made meanwhile wins and the order waits for the next
    // run (of an accepted send, only what the server now holds is written then). Answers whether it
    // wrote the outcome.
    static bool gravar(DatabaseHelper &db, const Pedido &local, const QList<PedidoItem> &itensLocais,
                       const Desfecho &desfecho);

    // What the ERP changed in `copia` (read whole, its items included; a copy without them is told
    // by its header) of the order kept here, since this computer last sent or took it: the one
    // detector of every path (SyncPedidosMescla::alteracoesDoErp, over what was sent or taken, an
    // earlier version's record read as that version stored it). `novas`, and what the order tells
    // once it takes the copy (`texto`, for pedidos.alteracoes_erp: what it told and the seller has
    // not read, with `novas` added, ValorAlterado::com). Throws CopiaIlegivel when the copy's items
    // do not read.
    struct AlteracoesDoErp {
        ValorAlterado::Lista novas;
        std::optional<QString> texto;
    };
    static AlteracoesDoErp alteracoesDoErp(SyncPedidosRegistro::Consultas &consultas, const Pedido &local,
                                           const QList<PedidoItem> &itensLocais, const QJsonObject &copia,
                                           const Clock &clock);

    // How the run names the order as it now stands: as the home screen's notice lists it (its state,
    // the office's values its update replaced, the ERP's changes), nothing when the notice does not
    // list it. One rule for every kind: a run names an order it wrote (`gravado`), or one that still
    // waits or keeps a reason; an order it only read, which tells only what an earlier run told
    // (the ERP closed, cancelled or changed it, an office's value replaced), is not named again.
    static QList<RegistroRecusado> registros(DatabaseHelper &db, const Pedido &pedido, bool gravado);

    // What an order whose copy waits on the server keeps as its reason: the server's own note on
    // it, else what the run found. An order the ERP numbered (the copy's ERP code, else the order's
    // own `codigoErp`, when no copy came or it gives none) waits with a change the ERP has not taken
    // yet, never as one without a number.
    static QString motivoRetida(const std::optional<QJsonObject> &copia, std::optional<qint64> servidorId,
                                const std::optional<QString> &codigoErp);
};
