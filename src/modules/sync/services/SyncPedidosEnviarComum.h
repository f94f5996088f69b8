#pragma once

// What the files of SyncPedidosEnviarApi share: the snapshot an order is sent from, and the
// readers of the server's answers. Only those files, and the order synchronisation's pieces beside
// them (SyncPedidosCopia, SyncPedidosLado, which read the copies they find), include this.

#include "models/Cliente.h"
#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoEnviado.h"
#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"
#include "services/DrevantApiService.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

class DatabaseHelper;

namespace pedidosenviar {

inline const QString kPedidos = QStringLiteral("pedidos");
inline const QString kFalhaBusca = QStringLiteral("Erro ao buscar pedido na API: ");

// ---- Sending (SyncPedidosEnviarEnvio.cpp)

// What one order looked like when its sending began: a result is stored whole only when the
// order still looks like this.
struct Snapshot {
    Pedido pedido;
    QVariantMap row;
    QList<QVariantMap> itens;
};

QList<QVariantMap> itensDe(DatabaseHelper &db, qint64 idPedido);
Snapshot tirarSnapshot(DatabaseHelper &db, const Pedido &pedido);

// Finds, creates or updates the order on the server and stores the result when the order still
// reads as in the snapshot. Adds the order to `contagem`: sent, refused by the server, or (failed
// on the way, a 5xx or a lost connection) leaving the upload incomplete. A failure is recorded on
// the order and logged.
void enviarComSnapshot(DatabaseHelper &db, DrevantApiService &api, const Snapshot &snapshot,
                       const QString &codigo, const QJsonObject &payload, std::optional<qint64> idPessoa,
                       SyncCount &contagem, const Clock &clock);

// How the log names an order: "Pedido 12 (código A-1)".
QString nomeNoLog(const Pedido &pedido);
// How the seller knows an order: by its code and its client's name ("Pedido A-1 de Mercado
// Sol"); cancelamento: its cancellation. A client that cannot be read leaves the name out.
QString nomeParaVendedor(DatabaseHelper &db, const Pedido &pedido, bool cancelamento = false);

// The text a failure is recorded with.
QString textoFalha(const std::exception &e);

// ---- The payload (SyncPedidosEnviarPayload.cpp)

// The digits of a text, none for none.
QString digitos(const std::optional<QString> &text);
// The body an order is sent with: its money as PedidoCalculosHelper::valoresEnviados gives it,
// each item mapped with its product's ERP id (idsProdutos, in item order).
QJsonObject montarPayload(const Pedido &p, const QList<PedidoItem> &itens, const QList<qint64> &idsProdutos,
                          const Cliente &cliente, const QString &codigo, qint64 codFilial, qint64 idPessoa,
                          const std::optional<qint64> &idForma, const std::optional<qint64> &idCondicao,
                          const std::optional<QString> &nomeUsuario);
// The same with the money given (`valores`).
QJsonObject montarPayload(const Pedido &p, const QList<PedidoItem> &itens, const QList<qint64> &idsProdutos,
                          const Cliente &cliente, const QString &codigo, qint64 codFilial, qint64 idPessoa,
                          const std::optional<qint64> &idForma, const std::optional<qint64> &idCondicao,
                          const std::optional<QString> &nomeUsuario,
                          const PedidoCalculosHelper::ValoresEnviados &valores);

// The order's branch code: its own, else its store's code read as one.
std::optional<qint64> codFilialDoPedido(DatabaseHelper &db, const Pedido &pedido);
// The ERP id of each item's product (none for a product the ERP does not know), by local product.
QHash<qint64, std::optional<qint64>> idsHadrelDosProdutos(DatabaseHelper &db, const QList<PedidoItem> &itens);

// The body of an order that is not the one stored (a merge with the office's edits), made as
// the upload makes it, with the ids and the money as `lado` holds them (a value this computer has
// no row for goes by the ERP's id, amounts as they stand, to the cent); the app code, the seller
// and the user's name as `payload` (the stored order's body) has them. None when the client or the
// branch has no ERP code here, or an item's product has no ERP id.
std::optional<QJsonObject> payloadDoLado(DatabaseHelper &db, const PedidoEnviado &lado,
                                         const QJsonObject &payload);

// ---- The server's answers (SyncPedidosEnviarRespostas.cpp)

bool sucesso(const QJsonObject &answer);
// "data" when the answer succeeded and it is an object.
std::optional<QJsonObject> dataObjeto(const QJsonObject &answer);
// "error"."message", else "Erro desconhecido".
QString mensagemErro(const QJsonObject &answer);
// A look-up or read the server did not answer with "success" true tells nothing; treating it
// as "not there" would let a create run against a copy the server already holds.
void exigirSucesso(const QJsonObject &answer, const QString &what);
// A write of the order (create, update, cancellation) not answered with "success" true: the
// server refused it (RecusaDoServidor, with `what` and the server's message).
void exigirAceite(const QJsonObject &answer, const QString &what);
// The API itself answered that what was asked for does not exist: a 404 in its own JSON
// envelope, or its own code "NOT_FOUND". A proxy's 404 page says nothing about the order and is
// no such answer, and neither are words: a refusal may quote a 404.
bool naoEncontrado(const std::exception &error);
// GET "pedidos/<id>": the whole server order, none when the answer holds no record. An answer not
// given with "success" true throws ("Erro ao ler pedido na API: " and the server's message).
std::optional<QJsonObject> lerPedido(DrevantApiService &api, qint64 id);
// "id" only when it is an integer.
std::optional<qint64> idInteiro(const QJsonObject &record);
std::optional<QDateTime> servidorTempo(const QJsonObject &record);
// The order list of a look-up answer; with objetoApenas a list-shaped "data" counts as none.
QJsonArray listaPedidos(const QJsonObject &answer, bool objetoApenas = false);
DrevantApiService::QueryParams consulta(const QString &key, const QString &codigo);
bool mesmoCodigo(const QJsonObject &record, const QString &codigo);
bool sincronizado(const QJsonObject &record);
QString caminhoPedido(qint64 id);
// A scalar as text: integers without a fraction, none for other kinds.
QString textoDe(const QJsonValue &value);

} // namespace pedidosenviar
