#pragma once

#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

class DatabaseHelper;
class DrevantApiService;
class RememberedPivraLoginService;

// Sends finished orders to the ERP API server without ever creating a second server copy of
// one order: before any create the server is asked, by the order's app code, whether it holds
// the order already, and only an answered look-up that found no usable copy leads to a POST. Once
// the server holds a copy, an order is written again only to carry a change the seller saved
// (Pedido::alteracaoPorEnviar) that the copy lacks, as an update; otherwise it reads its state
// from the copy: it waits while the copy waits on the server (held, or queued again after an
// update), and takes the ERP's confirmed, closed or cancelled copy. Whether a copy holds the
// change, and what a copy the ERP closed or cancelled without it leaves, is SyncPedidosCopia's.
//
// Server order records are read tolerantly (the readers below never fail). Every result is
// written in one transaction that first reads the order and its items again: an order the user
// changed while its request was under way keeps the change (only a missing ERP id and code are
// added), stays pending and is updated on the server at the next run.
//
// Written over one file per job: SyncPedidosEnviarSelecao.cpp (which orders go, their checks
// and repairs), SyncPedidosEnviarPayload.cpp (the body sent), SyncPedidosEnviarEnvio.cpp
// (sending one order and recording its result), SyncPedidosEnviarRespostas.cpp (reading the
// server's answers and records) and SyncPedidosEnviarConfirmacao.cpp (the confirmation pass
// and cancellations); SyncPedidosEnviarComum.h holds what they share.
class SyncPedidosEnviarApi {
public:
    // ---- Order upload ----
    // Sends every finished order not yet synchronised (newest first) and returns how many were
    // sent. Without idPessoa the remembered login's user gives it; without either nothing is
    // done. Each order is read again when its turn comes, checked (client, seller, store, branch,
    // products), repaired where the server can tell (client link, client's ERP person id,
    // product ERP ids, each written alone by id) and handed to the sending steps. Passed-over
    // orders keep their row; refusals are recorded on the order. Nothing of one order's failure
    // reaches the caller: the count says how many orders the server refused, and is incomplete
    // when a request failed on the way (the order waits for the next run).
    static SyncCount enviarPedidos(DatabaseHelper &db, DrevantApiService &api, std::optional<qint64> idPessoa,
                                   const std::optional<QString> &nomeUsuario,
                                   const Clock &clock = Clock::system(),
                                   RememberedPivraLoginService *lembrado = nullptr);

    static std::optional<qint64> _resolverIdPessoaUsuarioAtual(DatabaseHelper &db,
                                                               RememberedPivraLoginService &lembrado);
    // The ERP id of the server product whose code is exactly code; request failures throw.
    static std::optional<qint64> _buscarIdProdutoHadrelPorCodigoNaApi(DrevantApiService &api,
                                                                      const QString &code);
    static std::optional<qint64> _parseIdProdutoHadrelApi(const QJsonObject &produto);
    static void _persistirIdProdutoHadrelLocal(DatabaseHelper &db, const Produto &produto,
                                               qint64 idProdutoHadrel, const Clock &clock = Clock::system());
    static std::optional<qint64> _resolverIdFormaHadrel(DatabaseHelper &db, std::optional<qint64> idForma,
                                                        qint64 codFilial);
    static std::optional<qint64>
    _resolverIdCondicaoHadrel(DatabaseHelper &db, std::optional<qint64> idCondicao, qint64 codFilial);
    // valorTotal: the item's total as the order's payload carries it (PedidoCalculosHelper::valoresEnviados).
    static QJsonObject _mapItemToApi(const PedidoItem &item, qint64 idProdutoHadrel, double valorTotal);

    // ---- Confirmation pass and cancellations ----
    // Brings the ERP's view of orders sent from here back into their rows: first the seller's
    // orders the server lists as synchronised in the last 30 days, then the sent orders still
    // without an ERP code, asked in batches of 50 (one by one for a batch not answered). An order in
    // step with the copy listed (SyncPedidosCopia::emDia) is passed over, its copy not read. What each
    // copy leads to is SyncPedidosDesfecho's, as on every path that finds a copy, written only
    // while the row still reads as the rules saw it. Answers whether the pass got every answer it
    // asked for (not complete: a request failed on the way or was not answered with "success";
    // those orders wait for the next pass), and names the orders it changed that the home
    // screen's notice lists. Throws only when the session ended.
    static SyncCount atualizarPedidosComDadosHadrel(DatabaseHelper &db, DrevantApiService &api,
                                                    qint64 idPessoa, const Clock &clock = Clock::system());
    static void _tentarAtualizarPedidoLocalComCodigoHadrel(DatabaseHelper &db, DrevantApiService &api,
                                                           qint64 idPessoa, const Pedido &local,
                                                           const QJsonObject &record,
                                                           const Clock &clock = Clock::system(),
                                                           SyncCount *contagem = nullptr,
                                                           bool lerInteira = true);
    // Sends the cancellations made here (DELETE by server id, else by ERP id) and returns how
    // many the server accepted; those are marked synchronised. A failing order stays pending and
    // keeps the server's reason in erro_envio: a refusal counts as refused, any other failure
    // leaves the pass incomplete. An order the server never knew (no ERP id, and a look-up by
    // its code that answered and found nothing) has nothing to cancel there and is passed over.
    // One that look-up did not find whose DELETE by ERP id the API answers with its own 404 is
    // gone there: it is marked synchronised (not counted) with a log line. After a look-up that
    // was not answered with "success" nothing says the server lacks the order: the order waits
    // and the pass is incomplete. A 404 page of a proxy stays a failure on the way. Only a
    // failure to load the orders reaches the caller.
    static SyncCount enviarCancelamentos(DatabaseHelper &db, DrevantApiService &api,
                                         const Clock &clock = Clock::system());

    // ---- Server order records ----
    // The value of the first key present with a non-null value; none gives undefined.
    static QJsonValue _apiValue(const QJsonObject &record, const QStringList &keys);
    static std::optional<QString> _parseStringApi(const QJsonValue &value);
    static std::optional<qint64> _parseIntApi(const QJsonValue &value);
    static std::optional<double> _parseDoubleApi(const QJsonValue &value);
    static std::optional<QDateTime> _parseDateTimeApi(const QJsonValue &value);

    static std::optional<double> _apiValorTotal(const QJsonObject &record);
    static std::optional<qint64> _apiIdVendedor(const QJsonObject &record);
    static std::optional<QString> _apiIdPedidoApp(const QJsonObject &record);
    static std::optional<QString> _apiCodPedVendaHadrel(const QJsonObject &record);
    static std::optional<qint64> _apiIdPedVendaHadrel(const QJsonObject &record);
    static std::optional<QString> _apiSyncStatus(const QJsonObject &record);
    static std::optional<QString> _apiSyncError(const QJsonObject &record);
    static std::optional<QString> _apiPedidoStatus(const QJsonObject &record);

    // Local and server totals agree within 0.02 (the difference rounded to 4 decimals first,
    // so that 1.00 vs 1.02 agrees as 100.00 vs 100.02 does).
    static bool temParidade(double local, const std::optional<double> &servidor);
    static bool _apiPedidoTerminal(const QJsonObject &record);

    // The server copy stored under an app code, or none. Both query keys are tried. A request
    // that fails throws. An answer whose "success" is not true throws too (nothing is known
    // then, and the upload must not create a second copy), unless `recusa` is given: then the
    // next key is tried and the server's words are kept there, so that the caller knows that
    // none found does not mean the server has none.
    static std::optional<QJsonObject> _buscarPedidoApiPorCodigo(DrevantApiService &api, const QString &codigo,
                                                                std::optional<QString> *recusa = nullptr);

    // ---- Sending one ready order ----
    // Finds, creates or updates the order on the server and stores the result; adds 1 to
    // enviados for an order merged, created or updated. Never throws: a failure is recorded
    // on the order (SyncPedidosUtils::registrarErroSincronizacao).
    static void enviarPedidoPronto(DatabaseHelper &db, DrevantApiService &api, const Pedido &pedido,
                                   const QString &codigo, const QJsonObject &payload,
                                   std::optional<qint64> idPessoa, int &enviados,
                                   const Clock &clock = Clock::system());

    // POST "pedidos", read the copy back and store the result. Failures reach the caller.
    static void _criarPedidoNaApi(DrevantApiService &api, DatabaseHelper &db, const Pedido &pedido,
                                  const QJsonObject &payload, const Clock &clock = Clock::system());
};
