/*
 * Moves orders between the local database and the server in three runs: pending orders are sent,
 * orders the server reports as synced are confirmed locally, and local cancellations are passed
 * on. Sending rereads an order, completes its client, product ids and code, builds the payload,
 * and takes a snapshot before the request that writes the order. The result is stored in full only
 * if the order still matches that snapshot. The stored order code links the local row to the
 * server copy, so it must be saved before anything is sent. A failing order is recorded or logged
 * and the run goes on, whereas an ended session stops the run.
 */
#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/PagamentoDoPedido.h"
#include "modules/sync/services/SyncClientesApi.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "utils/DateTimeCodec.h"
#include "utils/ErrorText.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {

using Api = SyncPedidosEnviarApi;

const QString kPedidos = QStringLiteral("pedidos");

// What one order looked like when its sending began: a result is stored whole only when the
// order still looks like this.
struct Snapshot {
    // The order the results are built from: each result is a copy of it with the answered fields
    // changed.
    Pedido pedido;
    // The baseline compared with the database before storing, and the row an error is recorded
    // against. It can differ from pedido when the caller passed an order that does not match its
    // stored row.
    QVariantMap row;
    // Kept in the order the database returned them. The list comparison depends on that order, so
    // the same items in another sequence count as a change.
    QList<QVariantMap> itens;
};

// Turns the items into maps so that whole items can be compared with == and no field has to be
// listed by hand.
QList<QVariantMap> itensDe(DatabaseHelper &db, qint64 idPedido) {
    QList<QVariantMap> itens;
    for (const PedidoItem &item : db.getPedidoItensByPedido(idPedido))
        itens.append(item.toMap());
    return itens;
}

// An order without an id gets its own map as the baseline and no items. That is enough for
// sending, because gravarResultado does not write an order that has no id.
Snapshot tirarSnapshot(DatabaseHelper &db, const Pedido &pedido) {
    Snapshot snapshot{pedido, pedido.toMap(), {}};
    if (pedido.id) {
        // If the row is gone, the map of the passed order stays as the baseline. gravarResultado
        // will then find no row and write nothing.
        if (const auto stored = db.getPedido(*pedido.id))
            snapshot.row = stored->toMap();
        snapshot.itens = itensDe(db, *pedido.id);
    }
    return snapshot;
}

// Finds, creates or updates the order on the server and stores the result when the order still
// reads as in the snapshot.
void enviarComSnapshot(DatabaseHelper &db, DrevantApiService &api, const Snapshot &snapshot,
                       const QString &codigo, const QJsonObject &payload, std::optional<qint64> idPessoa,
                       int &enviados, const Clock &clock);

// Stores the result when the order is still as it was sent. An order edited or removed
// meanwhile keeps the edit: only a missing ERP id and code are added, so the edit stays pending
// and reaches the server at the next run.
void gravarResultado(DatabaseHelper &db, const Snapshot &snapshot, const Pedido &resultado) {
    if (!snapshot.pedido.id)
        return;
    const qint64 id = *snapshot.pedido.id;
    // The read, the comparison and the write share one transaction, so the decision and the write
    // belong to the same state of the row.
    db.database()->transaction([&] {
        const std::optional<Pedido> atual = db.getPedido(id);
        if (!atual)
            return;
        // Every column in the map counts, sync columns included, and so do the items. A difference
        // in one of them is enough to leave the full update out.
        if (atual->toMap() == snapshot.row && itensDe(db, id) == snapshot.itens) {
            db.updatePedido(resultado);
            return;
        }
        // The ERP id and the code are filled independently of each other, and a stored value is
        // not replaced. With id 5 stored and no code, a result with id 7 and code "A1" leaves id 5
        // and adds "A1".
        if (!atual->idPedVendaHadrel && resultado.idPedVendaHadrel)
            db.database()->update(QStringLiteral("UPDATE pedidos SET id_ped_venda_hadrel = ? WHERE id = ?"),
                                  {*resultado.idPedVendaHadrel, id});
        // A code of blanks counts as missing here, just as it does where fase2 picks orders
        // without a code.
        if ((!atual->codPedVendaHadrel || atual->codPedVendaHadrel->trimmed().isEmpty()) &&
            resultado.codPedVendaHadrel)
            db.database()->update(QStringLiteral("UPDATE pedidos SET cod_ped_venda_hadrel = ? WHERE id = ?"),
                                  {*resultado.codPedVendaHadrel, id});
    });
}

// A failure is recorded against the row the send started from, so that a save made while the
// order was on its way is never overwritten by the error.
void registrarErro(DatabaseHelper &db, const Snapshot &snapshot, const QString &texto, const Clock &clock) {
    // This runs inside catch handlers. A write that fails here is logged and dropped, so one order
    // whose error cannot be stored does not hold up the orders after it.
    try {
        SyncPedidosUtils::registrarErroSincronizacao(db, Pedido::fromMap(snapshot.row), texto, {}, clock);
    } catch (const std::exception &e) {
        qWarning("pedido %lld: erro não gravado: %s", static_cast<long long>(snapshot.pedido.id.value_or(0)),
                 e.what());
    }
}

// The text is used for more than display: criar searches it for a duplicate of the app code, and
// enviarComSnapshot for "404" and similar marks. Changing what it returns can therefore change
// which branch a failure takes.
QString textoFalha(const std::exception &e) {
    if (const auto *rate = dynamic_cast<const RateLimitException *>(&e))
        return rate->mensagem();
    return errorText(e);
}

// Only the JSON boolean true counts. The text "true", the number 1 and a missing field all compare
// unequal and are treated as a refusal.
bool sucesso(const QJsonObject &answer) {
    return answer.value(QStringLiteral("success")) == QJsonValue(true);
}

// None stands both for a refused answer and for an accepted one without an object. A caller that
// must tell these apart calls exigirSucesso first, as the update path does.
std::optional<QJsonObject> dataObjeto(const QJsonObject &answer) {
    if (!sucesso(answer) || !answer.value(QStringLiteral("data")).isObject())
        return std::nullopt;
    return answer.value(QStringLiteral("data")).toObject();
}

// Missing or wrongly typed parts turn into empty values along the chain, so no shape of answer
// fails here. For {"error": "x"} the text is not an object, the message comes out empty and the
// default text is returned.
QString mensagemErro(const QJsonObject &answer) {
    const QString message = answer.value(QStringLiteral("error"))
                                .toObject()
                                .value(QStringLiteral("message"))
                                .toString()
                                .trimmed();
    return message.isEmpty() ? QStringLiteral("Erro desconhecido") : message;
}

// A look-up or read the server did not answer with "success" true tells nothing; treating it
// as "not there" would let a create run against a copy the server already holds.
void exigirSucesso(const QJsonObject &answer, const QString &what) {
    if (!sucesso(answer))
        throw PlainError(what + mensagemErro(answer));
}

// "id" only when it is an integer.
std::optional<qint64> idInteiro(const QJsonObject &record) {
    const QJsonValue id = record.value(QStringLiteral("id"));
    // This is stricter than _parseIntApi: the text "12" gives none here and 12 there. The value
    // goes into a request path or confirms a copy, so it is not converted from another type.
    if (!id.isDouble())
        return std::nullopt;
    const double value = id.toDouble();
    // Truncating infinity gives infinity again, so the comparison alone would let it through. A
    // value such as 12.5 fails the comparison.
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<QDateTime> servidorTempo(const QJsonObject &record) {
    // The first key that holds a value decides. If "updatedAt" holds text that is not a date, the
    // result is none even when "updated_at" holds a valid one.
    return Api::_parseDateTimeApi(
        Api::_apiValue(record, {"updatedAt", "updated_at", "sourceUpdatedAt", "source_updated_at"}));
}

// The order list of a look-up answer; with objetoApenas a list-shaped "data" counts as none.
QJsonArray listaPedidos(const QJsonObject &answer, bool objetoApenas = false) {
    // Two shapes are accepted: an object with the list under "pedidos", or the bare list itself.
    // Anything else gives an empty list, which callers read as nothing found.
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (data.isObject())
        return data.toObject().value(kPedidos).toArray();
    if (data.isArray() && !objetoApenas)
        return data.toArray();
    return {};
}

DrevantApiService::QueryParams consulta(const QString &key, const QString &codigo) {
    // One record is enough, because the look-ups read only the first element of the list.
    return {{key, codigo}, {QStringLiteral("limit"), QStringLiteral("1")}};
}

const QString kFalhaBusca = QStringLiteral("Erro ao buscar pedido na API: ");

// The look-up by app code of the sending steps: the second key only when the first found
// nothing. Throws when either request fails or is not answered with "success" true.
std::optional<QJsonObject> buscarPorCodigo(DrevantApiService &api, const QString &codigo,
                                           bool primeiraSoObjeto = false) {
    // The record returned here is not compared with the code. criar and enviarComSnapshot do that
    // afterwards with mesmoCodigo.
    const QJsonObject primeira = api.get(kPedidos, consulta(QStringLiteral("idPedidoApp"), codigo));
    exigirSucesso(primeira, kFalhaBusca);
    QJsonArray lista = listaPedidos(primeira, primeiraSoObjeto);
    // Only an empty list leads to the second key. A first answer such as [null] is not empty, so
    // the second request is skipped and the result is none.
    if (lista.isEmpty()) {
        const QJsonObject segunda = api.get(kPedidos, consulta(QStringLiteral("id_pedido_app"), codigo));
        exigirSucesso(segunda, kFalhaBusca);
        lista = listaPedidos(segunda);
    }
    if (lista.isEmpty() || !lista.first().isObject())
        return std::nullopt;
    return lista.first().toObject();
}

// Ignores case and surrounding blanks, so " Ab1 " matches "aB1". A record without a code matches
// nothing. The confirmation pass is stricter and compares the trimmed codes with their case.
bool mesmoCodigo(const QJsonObject &record, const QString &codigo) {
    const auto app = Api::_apiIdPedidoApp(record);
    return app && app->trimmed().toLower() == codigo.trimmed().toLower();
}

// _apiSyncStatus returns lower case, so "SYNCED" matches as well. A missing status is an empty
// optional and compares unequal.
bool sincronizado(const QJsonObject &record) {
    return Api::_apiSyncStatus(record) == QStringLiteral("synced");
}

QString caminhoPedido(qint64 id) {
    return kPedidos + QLatin1Char('/') + QString::number(id);
}

// Both signs are required: a broken unique key, and the app code as the column concerned.
// "duplicate key ... id_pedido_app" qualifies. "duplicate key ... clientes_pkey" does not, since
// looking the order up by its code would not explain that refusal.
bool duplicidadeCodigoApp(const QString &text) {
    const QString t = text.toLower();
    const bool chave = (t.contains(QLatin1String("duplicate")) && t.contains(QLatin1String("key"))) ||
                       t.contains(QLatin1String("unique constraint"));
    const bool codigoApp =
        t.contains(QLatin1String("id_pedido_app")) ||
        (t.contains(QLatin1String("app_pedidos")) && t.contains(QLatin1String("pedido_app")));
    return chave && codigoApp;
}

// The result of an update read back from the server.
void gravarAposAtualizar(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot, qint64 alvo,
                         const Clock &clock) {
    // Starts from the state "sent but not confirmed". Only what is read back from the server can
    // raise it to confirmed.
    Pedido resultado = snapshot.pedido;
    resultado.status = QStringLiteral("enviado");
    resultado.sincronizado = false;
    std::exception_ptr fimDaSessao;
    // The read has its own try block because the update has already been accepted. A failed read
    // must not make the order look unsent.
    try {
        const QJsonObject answer = api.get(caminhoPedido(alvo));
        // When the server refuses the read, the order is stored as "enviado" and keeps the error
        // text and server time it had in the snapshot.
        if (const auto record = dataObjeto(answer)) {
            // An absent ERP id or code leaves the local one in place, so a sparse answer does not
            // wipe the link to the ERP.
            if (const auto erpId = Api::_apiIdPedVendaHadrel(*record))
                resultado.idPedVendaHadrel = erpId;
            if (const auto codigo = Api::_apiCodPedVendaHadrel(*record))
                resultado.codPedVendaHadrel = codigo;
            const auto status = Api::_apiPedidoStatus(*record);
            const bool completo = resultado.idPedVendaHadrel && resultado.codPedVendaHadrel;
            // A closed or cancelled order takes the server's status without comparing totals. The
            // parity test below applies to the other synced orders. With totals of 100.00 and
            // 150.00 such an order stays "enviado" and unsynchronised, so candidato picks it again
            // in the next run.
            if (sincronizado(*record) && Api::_apiPedidoTerminal(*record) && status && completo) {
                resultado.status = *status;
                resultado.sincronizado = true;
            } else if (sincronizado(*record) && completo &&
                       Api::temParidade(snapshot.pedido.valorTotal, Api::_apiValorTotal(*record))) {
                resultado.status = QStringLiteral("sincronizado");
                resultado.sincronizado = true;
            }
            // Assigned even when the record has no error, which clears a text left by an earlier
            // failure.
            resultado.erroEnvio = Api::_apiSyncError(*record);
            if (const auto tempo = servidorTempo(*record))
                resultado.servidorUpdatedAt = tempo;
        }
    } catch (const std::exception &e) {
        // The update was sent: it is stored as such before a session that ended ends the run.
        if (dynamic_cast<const DrevantReauthRequiredException *>(&e))
            fimDaSessao = std::current_exception();
        qWarning("pedido %lld: leitura após atualizar falhou: %s",
                 static_cast<long long>(*snapshot.pedido.id), e.what());
    }
    resultado.ultimaSincronizacao = clock.now();
    resultado.alteradoViaErp = false;
    gravarResultado(db, snapshot, resultado);
    // Comes after gravarResultado on purpose: throwing earlier would lose the record that the
    // update went out.
    if (fimDaSessao)
        std::rethrow_exception(fimDaSessao);
}

void criar(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot, const QJsonObject &payload,
           const Clock &clock);

// After a "not found" answer to an update: the copy under the app code is updated, or the
// order created.
void fallbackNaoEncontrado(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot,
                           const QString &codigo, const QJsonObject &payload, int &enviados,
                           const Clock &clock) {
    // With the flag set, a bare list under the first key counts as empty and the second key is
    // asked, where a bare list is accepted.
    const auto record = buscarPorCodigo(api, codigo, true);
    // A record without an integer id offers no path to update, so it takes the create branch too.
    const auto id = record ? idInteiro(*record) : std::nullopt;
    if (!id) {
        criar(api, db, snapshot, payload, clock);
        ++enviados;
        return;
    }
    // If this throws, nothing is stored and nothing is counted. The caller's handler records the
    // failure on the order.
    api.put(caminhoPedido(*id), payload);
    Pedido resultado = snapshot.pedido;
    // This path does not read the order back, so it is stored as sent and unconfirmed. The ERP id
    // and code come from the record found before the update.
    resultado.status = QStringLiteral("enviado");
    resultado.sincronizado = false;
    if (const auto erpId = Api::_apiIdPedVendaHadrel(*record))
        resultado.idPedVendaHadrel = erpId;
    if (const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record))
        resultado.codPedVendaHadrel = erpCodigo;
    // The update went through, so the error of an earlier attempt no longer applies.
    resultado.erroEnvio.reset();
    resultado.ultimaSincronizacao = clock.now();
    resultado.alteradoViaErp = false;
    gravarResultado(db, snapshot, resultado);
    // Incremented after storing, so an order whose result could not be written is not counted.
    ++enviados;
}

// Posts the order, reads it back and stores the outcome. A normal return means the server holds
// the order, either newly created or as a confirmed copy found after a duplicate refusal, and
// callers count it only then. A refusal leaves as an exception, and recording it on the order is
// up to the caller.
void criar(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot, const QJsonObject &payload,
           const Clock &clock) {
    const Pedido &pedido = snapshot.pedido;
    std::exception_ptr fimDaSessao;
    try {
        const QJsonObject answer = api.post(kPedidos, payload);
        // Thrown inside the try block so that a refusal in the answer body reaches the same
        // duplicate check as an exception raised by the request.
        if (!sucesso(answer))
            throw PlainError(QStringLiteral("Erro ao criar pedido na API: ") + mensagemErro(answer));

        const QJsonValue dataValue = answer.value(QStringLiteral("data"));
        const std::optional<QJsonObject> data =
            dataValue.isObject() ? std::optional(dataValue.toObject()) : std::nullopt;
        std::optional<qint64> servidorId;
        std::optional<qint64> erpId;
        std::optional<QString> erpCodigo;
        // Without a data object in the answer, the order keeps its status and error text and stays
        // unsynchronised. The next run can then find it on the server by its code.
        std::optional<QString> erroSync = pedido.erroEnvio;
        QString status = pedido.status;
        bool sinc = false;
        if (data) {
            // Read leniently, so an id sent as the text "12" still allows the read-back below.
            servidorId = Api::_parseIntApi(data->value(QStringLiteral("id")));
            erpId = Api::_apiIdPedVendaHadrel(*data);
            erpCodigo = Api::_apiCodPedVendaHadrel(*data);
            erroSync = Api::_apiSyncError(*data);
            // The create answer may already confirm the order. This is a first verdict, which the
            // read-back below replaces when it succeeds.
            if (sincronizado(*data) && erpId && erpCodigo) {
                const auto serverStatus = Api::_apiPedidoStatus(*data);
                if (Api::_apiPedidoTerminal(*data) && serverStatus) {
                    status = *serverStatus;
                    sinc = true;
                } else if (Api::temParidade(pedido.valorTotal, Api::_apiValorTotal(*data))) {
                    status = QStringLiteral("sincronizado");
                    sinc = true;
                }
            }
        }
        // The record read back outranks the create answer. If it does not confirm the order, the
        // status falls to "enviado" even when the create answer said synced. If the read is
        // refused without an exception, the verdict of the create answer stands.
        if (servidorId) {
            try {
                const QJsonObject lida = api.get(caminhoPedido(*servidorId));
                if (const auto record = dataObjeto(lida)) {
                    const auto rErpId = Api::_apiIdPedVendaHadrel(*record);
                    const auto rCodigo = Api::_apiCodPedVendaHadrel(*record);
                    const auto rStatus = Api::_apiPedidoStatus(*record);
                    // Both the ERP id and the code must be in the record just read; those from the
                    // create answer do not make up for a missing one.
                    const bool completo = sincronizado(*record) && rErpId && rCodigo;
                    if (completo && Api::_apiPedidoTerminal(*record) && rStatus) {
                        status = *rStatus;
                        sinc = true;
                        erpId = rErpId;
                        erpCodigo = rCodigo;
                    } else if (completo &&
                               Api::temParidade(pedido.valorTotal, Api::_apiValorTotal(*record))) {
                        status = QStringLiteral("sincronizado");
                        sinc = true;
                        erpId = rErpId;
                        erpCodigo = rCodigo;
                    } else {
                        // The ERP id and code of an unconfirmed record are not taken over.
                        // Whatever the create answer brought is kept.
                        status = QStringLiteral("enviado");
                        sinc = false;
                    }
                    erroSync = Api::_apiSyncError(*record);
                }
            } catch (const std::exception &e) {
                // The order is on the server; only its confirmation is unknown. A session that
                // ended here ends the run once the order is stored as sent.
                if (dynamic_cast<const DrevantReauthRequiredException *>(&e))
                    fimDaSessao = std::current_exception();
                qWarning("pedido %lld: leitura após criar falhou: %s",
                         static_cast<long long>(pedido.id.value_or(0)), e.what());
                // Withdraws a confirmation given by the create answer, so the order remains a
                // candidate and is checked again. The error text from the create answer is kept.
                status = QStringLiteral("enviado");
                sinc = false;
            }
        }
        Pedido resultado = pedido;
        resultado.status = status;
        resultado.sincronizado = sinc;
        // An id or code that did not arrive leaves the order's own value untouched.
        if (erpId)
            resultado.idPedVendaHadrel = erpId;
        if (erpCodigo)
            resultado.codPedVendaHadrel = erpCodigo;
        resultado.erroEnvio = erroSync;
        resultado.ultimaSincronizacao = clock.now();
        resultado.alteradoViaErp = false;
        // No server time is taken from either answer, so the column is emptied and does not keep a
        // value from before the creation.
        resultado.servidorUpdatedAt.reset();
        gravarResultado(db, snapshot, resultado);
        // This throw lands in the handler below, whose first step passes an ended session on to
        // the caller.
        if (fimDaSessao)
            std::rethrow_exception(fimDaSessao);
    } catch (const std::exception &e) {
        // Must come first: an ended session would otherwise be judged as a refusal of this order,
        // and the run would carry on without a session.
        DrevantReauthRequiredException::rethrowIfReauth(e);
        // A refused duplicate of the app code: the server holds the order already, and a
        // confirmed copy is taken; anything else (the look-up failing included) is the refusal.
        const std::exception_ptr recusa = std::current_exception();
        // Taken from the payload, because that is the code the server was given and refused.
        const QString codigoApp = payload.value(QStringLiteral("idPedidoApp")).toString().trimmed();
        // Both conditions send the original refusal on. Without a code there is nothing to look
        // up.
        if (!duplicidadeCodigoApp(textoFalha(e)) || codigoApp.isEmpty())
            std::rethrow_exception(recusa);
        std::optional<QJsonObject> record;
        try {
            record = buscarPorCodigo(api, codigoApp);
        } catch (const std::exception &busca) {
            DrevantReauthRequiredException::rethrowIfReauth(busca);
            // Throws the refusal of the create and not the failure of the look-up, so the text
            // recorded on the order tells why it was not created.
            std::rethrow_exception(recusa);
        }
        // buscarPorCodigo returns whatever record comes first, so the code is checked before
        // another order's data can be merged into this one.
        if (!record || !mesmoCodigo(*record, codigoApp) || !idInteiro(*record))
            std::rethrow_exception(recusa);
        const auto erpId = Api::_apiIdPedVendaHadrel(*record);
        const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record);
        // A copy without both ERP values is not confirmed yet, so the refusal stands and the order
        // is tried again later.
        if (!erpId || !erpCodigo)
            std::rethrow_exception(recusa);
        gravarResultado(db, snapshot,
                        Api::_mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
    }
}

} // namespace

// Returns the first value that is neither missing nor null: {"idVendedor": null, "id_vendedor": 7}
// gives 7. An empty text counts as present and hides the keys after it. Undefined is the answer
// when nothing was found.
QJsonValue SyncPedidosEnviarApi::_apiValue(const QJsonObject &record, const QStringList &keys) {
    for (const QString &key : keys) {
        const QJsonValue value = record.value(key);
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

namespace {
bool ausente(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

// Lets codes and ids arrive as text or as numbers: 12 and 12.0 both become "12". Objects and lists
// give an empty text, which the parsers treat as no value.
QString textoDe(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The bound lies just under 2^53 (about 9.007e15). Up to there a double holds every whole
        // number exactly, so the digits printed are the ones received.
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        // Seventeen significant digits are enough to get the same double back, though 0.1 then
        // reads 0.10000000000000001.
        return QString::number(d, 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}
} // namespace

// Blank text is the same as no value, so callers can rely on a returned text having at least one
// visible character. The number 45 comes back as "45".
std::optional<QString> SyncPedidosEnviarApi::_parseStringApi(const QJsonValue &value) {
    if (ausente(value))
        return std::nullopt;
    const QString text = textoDe(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> SyncPedidosEnviarApi::_parseIntApi(const QJsonValue &value) {
    if (ausente(value))
        return std::nullopt;
    if (value.isDouble()) {
        // Fractions are cut off, not rounded: 12.9 gives 12 and -3.7 gives -3.
        const double d = std::trunc(value.toDouble());
        // The limit stays below 2^63 (about 9.22e18), so the cast that follows is within the range
        // of qint64.
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    bool ok = false;
    // Text must be a whole number from end to end: "12" gives 12, while "12.0" and "true" give
    // none.
    const qint64 parsed = textoDe(value).trimmed().toLongLong(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

std::optional<double> SyncPedidosEnviarApi::_parseDoubleApi(const QJsonValue &value) {
    if (ausente(value))
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    // A decimal comma is accepted: "12,50" gives 12.5. With a thousands point, "1.234,56" turns
    // into "1.234.56", which does not parse and gives none.
    const double parsed = textoDe(value).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(parsed) ? std::optional(parsed) : std::nullopt;
}

std::optional<QDateTime> SyncPedidosEnviarApi::_parseDateTimeApi(const QJsonValue &value) {
    // Only text is read as a date. A numeric timestamp gives none.
    if (ausente(value) || !value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

// Like the readers after it that know two spellings, this tries the camel case key first and the
// underscore key second. A first key with an unreadable value ends in none, without falling back
// to the other.
std::optional<double> SyncPedidosEnviarApi::_apiValorTotal(const QJsonObject &r) {
    return _parseDoubleApi(_apiValue(r, {"valorTotal", "valor_total"}));
}
std::optional<qint64> SyncPedidosEnviarApi::_apiIdVendedor(const QJsonObject &r) {
    return _parseIntApi(_apiValue(r, {"idVendedor", "id_vendedor"}));
}
std::optional<QString> SyncPedidosEnviarApi::_apiIdPedidoApp(const QJsonObject &r) {
    return _parseStringApi(_apiValue(r, {"idPedidoApp", "id_pedido_app"}));
}
std::optional<QString> SyncPedidosEnviarApi::_apiCodPedVendaHadrel(const QJsonObject &r) {
    return _parseStringApi(_apiValue(r, {"codPedVendaHadrel", "cod_ped_venda_hadrel"}));
}
std::optional<qint64> SyncPedidosEnviarApi::_apiIdPedVendaHadrel(const QJsonObject &r) {
    return _parseIntApi(_apiValue(r, {"idPedVendaHadrel", "id_ped_venda_hadrel"}));
}
// Lower-cased here so that comparisons elsewhere can use plain lower-case words.
std::optional<QString> SyncPedidosEnviarApi::_apiSyncStatus(const QJsonObject &r) {
    const auto s = _parseStringApi(_apiValue(r, {"syncStatus", "sync_status"}));
    return s ? std::optional(s->toLower()) : std::nullopt;
}
// The first two keys are asked before the other two, so a sync error hides a sending error in the
// same record.
std::optional<QString> SyncPedidosEnviarApi::_apiSyncError(const QJsonObject &r) {
    return _parseStringApi(_apiValue(r, {"syncError", "sync_error", "erroEnvio", "erro_envio"}));
}
// Lower-cased as well. _apiPedidoTerminal and cancelStatus depend on that, as they compare with
// exact lower-case words.
std::optional<QString> SyncPedidosEnviarApi::_apiPedidoStatus(const QJsonObject &r) {
    const auto s = _parseStringApi(_apiValue(r, {"status"}));
    return s ? std::optional(s->toLower()) : std::nullopt;
}

// The difference is rounded before the test so that binary noise in the subtraction does not
// decide it. The limit is inclusive, unlike the one in emDia. Without a server total there is no
// parity.
bool SyncPedidosEnviarApi::temParidade(double local, const std::optional<double> &servidor) {
    return servidor && FinancialPrecision::roundTo(std::abs(local - *servidor)) <= 0.02;
}

// These two states end an order. Callers then accept the server's status even if the totals
// differ. A record without a status is not terminal.
bool SyncPedidosEnviarApi::_apiPedidoTerminal(const QJsonObject &record) {
    const auto status = _apiPedidoStatus(record);
    return status == QStringLiteral("fechado") || status == QStringLiteral("cancelado");
}

// Differs from buscarPorCodigo in that a record is returned only if its code matches, and the
// second key is also tried when the first brought another order. With recusaNadaAcha a refused
// answer moves on to the next key. Without it, a refusal throws. An exception from the request
// itself leaves in both cases.
std::optional<QJsonObject> SyncPedidosEnviarApi::_buscarPedidoApiPorCodigo(DrevantApiService &api,
                                                                           const QString &codigo,
                                                                           bool recusaNadaAcha) {
    const QString code = codigo.trimmed();
    // A blank code is answered without a request, since an empty filter could match an order that
    // has nothing to do with this one.
    if (code.isEmpty())
        return std::nullopt;
    for (const QString &key : {QStringLiteral("idPedidoApp"), QStringLiteral("id_pedido_app")}) {
        const QJsonObject answer = api.get(kPedidos, consulta(key, code));
        if (recusaNadaAcha && !sucesso(answer))
            continue;
        exigirSucesso(answer, kFalhaBusca);
        const QJsonArray lista = listaPedidos(answer);
        if (lista.isEmpty() || !lista.first().isObject())
            continue;
        const QJsonObject record = lista.first().toObject();
        if (mesmoCodigo(record, code))
            return record;
    }
    return std::nullopt;
}

// Builds the merged order without touching the database; the caller stores it. It expects a record
// the caller has already matched to the local order and that carries both ERP values. Local fields
// the server does not send are kept.
Pedido SyncPedidosEnviarApi::_mergePedidoConfirmadoComApi(const Pedido &local, const QJsonObject &record,
                                                          qint64 idPedVendaHadrel,
                                                          const QString &codPedVendaHadrel,
                                                          const Clock &clock) {
    Pedido p = local;
    const auto servidorTotal = _apiValorTotal(record);
    // Computed from the untouched local total, before the money fields below can overwrite the
    // copy.
    const bool paridade = temParidade(local.valorTotal, servidorTotal);
    const bool terminal = _apiPedidoTerminal(record);
    // A terminal status wins over parity. For a server record that is not terminal, totals of
    // 100.00 and 99.50 give "enviado" with sincronizado false and a waiting text showing both
    // amounts. Reading the status through the pointer is valid because terminal implies that one
    // was found.
    p.status = terminal ? *_apiPedidoStatus(record)
                        : (paridade ? QStringLiteral("sincronizado") : QStringLiteral("enviado"));
    p.sincronizado = terminal || paridade;
    // A terminal order keeps the error the server reports, if there is one. Parity clears it.
    if (terminal)
        p.erroEnvio = _apiSyncError(record);
    else if (paridade)
        p.erroEnvio.reset();
    else
        p.erroEnvio =
            QStringLiteral("Aguardando paridade com Hadrel: TN R$ %1 x Hadrel R$ %2.")
                .arg(QString::number(local.valorTotal, 'f', 2),
                     servidorTotal ? QString::number(*servidorTotal, 'f', 2) : QStringLiteral("N/D"));

    // Absent or unreadable values keep the local ones here and in the two fields that follow.
    if (const auto v = _parseIntApi(_apiValue(record, {"codFilial", "cod_filial"})))
        p.codFilial = v;
    if (const auto v = _parseIntApi(_apiValue(record, {"idTabelaPreco", "id_tabela_preco"})))
        p.idTabelaPreco = v;
    if (const auto v = _parseDateTimeApi(_apiValue(record, {"dataPedido", "data_pedido"})))
        p.dataPedido = *v;

    // The amounts are taken over together and only when the totals agree, so local parts do not
    // end up beside a total they do not belong to. A cancelled order with 80.00 on the server and
    // 100.00 here keeps its local amounts.
    if (paridade) {
        const auto money = [&](double &field, const QStringList &keys) {
            if (const auto v = _parseDoubleApi(_apiValue(record, keys)))
                field = *v;
        };
        money(p.valorTotal, {"valorTotal", "valor_total"});
        money(p.subtotal, {"subtotal"});
        money(p.desconto, {"desconto"});
        money(p.descontoPercentual, {"descontoPercentual", "desconto_percentual"});
        money(p.acrescimo, {"acrescimo"});
        money(p.acrescimoPercentual, {"acrescimoPercentual", "acrescimo_percentual"});
        money(p.frete, {"frete"});
        money(p.seguro, {"seguro"});
        money(p.outrasDespesas, {"outrasDespesas", "outras_despesas"});
    }

    const QJsonValue observacoes = _apiValue(record, {"observacoes", "observacao"});
    // Missing or null notes keep the local text, whereas an empty text from the server clears it.
    if (!observacoes.isUndefined()) {
        // This throws before anything is written. The sending path records it on the order, and
        // the confirmation pass logs it and skips the record.
        if (!observacoes.isString())
            throw PlainError(QStringLiteral("Observações do pedido no servidor não são texto."));
        p.observacoes = observacoes.toString();
    }

    p.ultimaSincronizacao = clock.now();
    p.idPedVendaHadrel = idPedVendaHadrel;
    p.codPedVendaHadrel = codPedVendaHadrel;
    // Falls back to the current time, so a merged order has a server time even when the record
    // brought no readable one.
    p.servidorUpdatedAt = servidorTempo(record).value_or(clock.now());
    p.alteradoViaErp = false;
    return p;
}

// Creates directly, without the look-up that enviarComSnapshot does first. Exceptions go to the
// caller and are not recorded on the order here.
void SyncPedidosEnviarApi::_criarPedidoNaApi(DrevantApiService &api, DatabaseHelper &db, const Pedido &pedido,
                                             const QJsonObject &payload, const Clock &clock) {
    criar(api, db, tirarSnapshot(db, pedido), payload, clock);
}

// Entry point for an order whose payload is already built, so none of the checks in
// Envio::preparar run. The snapshot taken here is the baseline: edits that land after it are
// detected when the result is stored.
void SyncPedidosEnviarApi::enviarPedidoPronto(DatabaseHelper &db, DrevantApiService &api,
                                              const Pedido &pedido, const QString &codigo,
                                              const QJsonObject &payload, std::optional<qint64> idPessoa,
                                              int &enviados, const Clock &clock) {
    Snapshot snapshot;
    try {
        snapshot = tirarSnapshot(db, pedido);
    } catch (const std::exception &e) {
        // There is no snapshot row to record against at this point, so the error goes to the order
        // as it was passed in.
        SyncPedidosUtils::registrarErroSincronizacao(db, pedido, textoFalha(e), {}, clock);
        return;
    }
    enviarComSnapshot(db, api, snapshot, codigo, payload, idPessoa, enviados, clock);
}

namespace {

// Takes one of two paths, depending on whether the order already has an ERP id. Both look for a
// server copy before creating one. Failures are recorded on the order, and only an ended session
// is meant to leave this function. The counter also rises for copies that were adopted without
// sending the payload.
void enviarComSnapshot(DatabaseHelper &db, DrevantApiService &api, const Snapshot &snapshot,
                       const QString &codigo, const QJsonObject &payload, std::optional<qint64> idPessoa,
                       int &enviados, const Clock &clock) {
    const Pedido &pedido = snapshot.pedido;
    if (!pedido.idPedVendaHadrel) {
        try {
            const auto record = buscarPorCodigo(api, codigo);
            if (record && mesmoCodigo(*record, codigo)) {
                const auto erpId = Api::_apiIdPedVendaHadrel(*record);
                const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record);
                // A copy is adopted only if it belongs to the same seller and carries an integer
                // id and both ERP values. idPessoa is tested first because two empty optionals
                // compare equal, which would make an unknown seller match a record without one.
                if (idPessoa && Api::_apiIdVendedor(*record) == idPessoa && idInteiro(*record) && erpId &&
                    erpCodigo) {
                    gravarResultado(
                        db, snapshot,
                        Api::_mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
                    ++enviados;
                    return;
                }
            }
            // Also reached when a copy exists but does not qualify. If the server then refuses the
            // code as a duplicate, criar deals with it.
            criar(api, db, snapshot, payload, clock);
            ++enviados;
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            registrarErro(db, snapshot, textoFalha(e), clock);
        }
        return;
    }

    try {
        // This look-up throws when the server refuses it, so a missing record means that both keys
        // were answered without a match.
        std::optional<QJsonObject> record = Api::_buscarPedidoApiPorCodigo(api, codigo);
        if (!record) {
            // No record bears the code, so the stored ERP id is used as the path. A refusal
            // becomes an exception here, and a "not found" text in it leads to the fallback in the
            // handler below.
            const QJsonObject answer = api.get(caminhoPedido(*pedido.idPedVendaHadrel));
            exigirSucesso(answer, QStringLiteral("Erro ao ler pedido na API: "));
            record = dataObjeto(answer);
        }
        // The server accepted the read but sent no object, so there is nothing to update.
        if (!record) {
            criar(api, db, snapshot, payload, clock);
            ++enviados;
            return;
        }
        const auto erpId = Api::_apiIdPedVendaHadrel(*record);
        const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record);
        // A finished order is not updated any more. The local order takes the server's state and
        // the payload stays unsent.
        if (sincronizado(*record) && Api::_apiPedidoTerminal(*record) && erpId && erpCodigo) {
            gravarResultado(db, snapshot,
                            Api::_mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
            ++enviados;
            return;
        }
        // The record's own id is preferred: with id 812 in the record and ERP id 5501 stored here,
        // the path ends in 812. Without an integer id it ends in 5501.
        const qint64 alvo = idInteiro(*record).value_or(*pedido.idPedVendaHadrel);
        api.put(caminhoPedido(alvo), payload);
        gravarAposAtualizar(api, db, snapshot, alvo, clock);
        ++enviados;
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        const QString texto = textoFalha(e);
        // The server already has the order as synced. The row is left as it is, no error is
        // recorded and nothing is counted. These marks are compared with their case, unlike the
        // ones in duplicidadeCodigoApp.
        if (texto.contains(QStringLiteral("já sincronizado")) ||
            texto.contains(QStringLiteral("SYNCED_ORDER")))
            return;
        // The not-found case is recognised by its text. It can come from the update or from the
        // read by ERP id above.
        if (texto.contains(QStringLiteral("404")) || texto.contains(QStringLiteral("não encontrado")) ||
            texto.contains(QStringLiteral("NOT_FOUND"))) {
            try {
                fallbackNaoEncontrado(api, db, snapshot, codigo, payload, enviados, clock);
            } catch (const std::exception &fallback) {
                DrevantReauthRequiredException::rethrowIfReauth(fallback);
                // Records the fallback's own failure, which says more than the "not found" that
                // led to it.
                registrarErro(db, snapshot, textoFalha(fallback), clock);
            }
            return;
        }
        registrarErro(db, snapshot, texto, clock);
    }
}

} // namespace

// ---- Order upload ----

namespace {

// "enviado" is included, so an order is sent again until it is confirmed, and "erro_sync" gives
// failed orders another try. Cancelled orders do not qualify here; enviarCancelamentos handles
// them.
bool candidato(const Pedido &p) {
    static const QStringList statuses{QStringLiteral("finalizado"), QStringLiteral("enviado"),
                                      QStringLiteral("erro_sync")};
    return !p.sincronizado && statuses.contains(p.status);
}

// Strips the punctuation of documents: "12.345.678/0001-90" becomes "12345678000190". The callers
// judge a document by its length alone, 11 digits for a CPF and 14 for a CNPJ, and do not verify
// check digits.
QString digitos(const std::optional<QString> &text) {
    QString out;
    if (text)
        for (const QChar c : *text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                out.append(c);
    return out;
}

// An absent value is sent as JSON null, so the key stays in the payload.
QJsonValue ouNulo(const std::optional<qint64> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue ouNulo(const std::optional<QString> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Why an order is not sent now. A refusal is recorded on the order; an order passed over
// keeps its row and waits for the next run.
struct Passado {};

// The exception is caught in enviarPedidos, which writes its text on the order. A preparation that
// returns none leaves no such text.
[[noreturn]] void recusar(const QString &mensagem) {
    throw PlainError(mensagem);
}

// A client answered by the server with its ERP person id, else none. Any failure is none.
std::optional<Cliente> clienteDoServidor(DrevantApiService &api, qint64 idPessoaCliente, const Clock &clock) {
    try {
        const QJsonObject answer =
            api.post(QStringLiteral("clientes/dados-completos-batch"),
                     QJsonObject{{QStringLiteral("idPessoas"), QJsonArray{idPessoaCliente}}});
        const QJsonValue data = answer.value(QStringLiteral("data"));
        if (!sucesso(answer) || !data.isObject())
            return std::nullopt;
        const QJsonArray clientes = data.toObject().value(QStringLiteral("clientes")).toArray();
        if (clientes.isEmpty())
            return std::nullopt;
        // One id was asked for, so the first entry is the one used.
        return SyncClientesApi::mapApiClienteToModel(clientes.first(), clock);
    } catch (const std::exception &e) {
        // The exception to the rule above: an ended session is not turned into "no client" but
        // stops the run.
        DrevantReauthRequiredException::rethrowIfReauth(e);
        qWarning("cliente %lld: leitura no servidor falhou: %s", static_cast<long long>(idPessoaCliente),
                 e.what());
        return std::nullopt;
    }
}

// An order whose client row is missing is linked to the client the server knows under the
// order's ERP person id: found locally (person id, CNPJ, CPF) or inserted. Only the order's
// id_cliente and a found client's empty id_pessoa are written.
std::optional<Cliente> repararCliente(DatabaseHelper &db, DrevantApiService &api, const Pedido &pedido,
                                      const Clock &clock) {
    // The caller must have checked that the order has an ERP person id. The order's own id is
    // required too, for the update below.
    const qint64 idPessoaCliente = *pedido.idPessoaCliente;
    // The request is made before the transaction opens, so the database is not held while waiting
    // for the network.
    const std::optional<Cliente> recebido = clienteDoServidor(api, idPessoaCliente, clock);
    if (!recebido)
        return std::nullopt;
    try {
        std::optional<qint64> idCliente;
        // Inserting or completing the client and linking the order succeed or fail together, so a
        // failure does not leave a new client without its order.
        db.database()->transaction([&] {
            std::optional<Cliente> local = db.getClienteByIdPessoa(idPessoaCliente);
            // The documents are tried only if the person id found nothing. The length test also
            // ensures the field has a value before it is dereferenced, because the digits of an
            // absent field are empty.
            if (!local && digitos(recebido->cnpj).size() == 14)
                local = db.getClienteByCnpj(*recebido->cnpj);
            if (!local && digitos(recebido->cpf).size() == 11)
                local = db.getClienteByCpf(*recebido->cpf);
            if (!local) {
                idCliente = db.insertCliente(*recebido);
            } else {
                idCliente = local->id;
                // A person id already on the client is left alone, even if it differs from the one
                // on the order.
                if (!local->idPessoa)
                    db.database()->update(QStringLiteral("UPDATE clientes SET id_pessoa = ? WHERE id = ?"),
                                          {idPessoaCliente, *local->id});
            }
            db.database()->update(QStringLiteral("UPDATE pedidos SET id_cliente = ? WHERE id = ?"),
                                  {*idCliente, *pedido.id});
        });
        // Read back so the caller works with the client as stored, including the defaults and ids
        // the database set.
        return idCliente ? db.getCliente(*idCliente) : std::nullopt;
    } catch (const std::exception &e) {
        qWarning("pedido %lld: vínculo do cliente não reparado: %s", static_cast<long long>(*pedido.id),
                 e.what());
        // The caller then has no client and passes the order over without an error on it.
        return std::nullopt;
    }
}

// The digits of a text field of a searched client; another kind of value ends the search.
QString digitosDeEntrada(const QJsonObject &entrada, const QString &key) {
    // A missing document gives an empty text, which cannot match and merely skips the entry.
    const QJsonValue v = entrada.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    // Passado has a handler of its own in buscarIdPessoaCliente, so ending the search this way
    // writes no warning.
    if (!v.isString())
        throw Passado{};
    return digitos(v.toString());
}

// The client's ERP person id found on the server by its CNPJ or CPF; the client is written
// (only id_pessoa, id_remoto, ultima_sincronizacao, sincronizado) and read again. Failures
// leave it as it was.
Cliente buscarIdPessoaCliente(DatabaseHelper &db, DrevantApiService &api, const Cliente &cliente,
                              const QString &cpf, const QString &cnpj, const Clock &clock) {
    const bool cpfValido = cpf.size() == 11;
    const bool cnpjValido = cnpj.size() == 14;
    try {
        // The CNPJ is preferred as the search text. When both documents are valid, the CPF is
        // still the one an entry has to match below.
        const QJsonObject answer =
            api.get(QStringLiteral("clientes"), {{QStringLiteral("search"), cnpjValido ? cnpj : cpf},
                                                 {QStringLiteral("limit"), QStringLiteral("5")}});
        const QJsonValue data = answer.value(QStringLiteral("data"));
        if (!sucesso(answer) || !data.isObject())
            return cliente;
        for (const QJsonValue &valor : data.toObject().value(QStringLiteral("clientes")).toArray()) {
            const QJsonObject entrada = valor.toObject();
            const QJsonValue idPessoaValor = entrada.value(QStringLiteral("idPessoaHadrel"));
            std::optional<qint64> idPessoa;
            if (idPessoaValor.isDouble()) {
                const double d = idPessoaValor.toDouble();
                // A fractional id, or below one that is not a number, ends the whole search and
                // not just this entry; the client is returned unchanged.
                if (std::trunc(d) != d)
                    return cliente;
                idPessoa = static_cast<qint64>(d);
            } else if (!idPessoaValor.isUndefined() && !idPessoaValor.isNull()) {
                return cliente;
            }
            const QString entradaCpf = digitosDeEntrada(entrada, QStringLiteral("cpf"));
            const QString entradaCnpj = digitosDeEntrada(entrada, QStringLiteral("cnpj"));
            // The search can bring other clients, so the full document has to be equal before an
            // id is taken from an entry.
            const bool confere = cpfValido ? (entradaCpf.size() == 11 && entradaCpf == cpf)
                                           : (cnpjValido && entradaCnpj.size() == 14 && entradaCnpj == cnpj);
            if (!confere || !idPessoa)
                continue;
            std::optional<qint64> idRemoto = Api::_parseIntApi(entrada.value(QStringLiteral("id")));
            // A result without a readable server id keeps the one already stored, so the update
            // does not erase it.
            if (!idRemoto)
                idRemoto = cliente.idRemoto;
            db.database()->update(QStringLiteral("UPDATE clientes SET id_pessoa = ?, id_remoto = ?, "
                                                 "ultima_sincronizacao = ?, sincronizado = 1 WHERE id = ?"),
                                  {*idPessoa, idRemoto ? QVariant(*idRemoto) : QVariant(),
                                   DateTimeCodec::toIso(clock.now()), *cliente.id});
            // If the client vanished meanwhile, the old copy is returned. It still lacks the
            // person id, and preparar then refuses the order.
            return db.getCliente(*cliente.id).value_or(cliente);
        }
    } catch (const Passado &) {
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        qWarning("cliente %lld: busca do idPessoa falhou: %s", static_cast<long long>(cliente.id.value_or(0)),
                 e.what());
    }
    return cliente;
}

// Everything an order needs before it is handed to the sending steps.
struct Preparado {
    // The order as last read in the preparation, after the client link and the code were written.
    // inalterado compares the database with it.
    Pedido pedido;
    // The items as read at the start. The payload was built from these, so a later difference
    // means the payload is out of date.
    QList<PedidoItem> itens;
    QString codigo;
    QJsonObject payload;
};

// Working state of one enviarPedidos call. It holds references to the database, the service and
// the clock, so it must not outlive that call. The product cache is shared by the orders of the
// run, while lido is reset for each.
struct Envio {
    DatabaseHelper &db;
    DrevantApiService &api;
    const Clock &clock;
    // Sent as idVendedor. An order whose seller resolves to another number is refused.
    qint64 idPessoa;
    std::optional<QString> nomeUsuario;
    QHash<QString, qint64> produtos; // ERP product id by code, for this call
    // Ids found on the server and not yet stored: written together once the order's items are
    // resolved, one commit for the order instead of one per product.
    QList<std::pair<Produto, qint64>> idsAGravar;
    // The order as the preparation last read it: a refusal is recorded against this row.
    std::optional<Pedido> lido;

    std::optional<qint64> idProdutoHadrel(const std::optional<Produto> &produto);
    void gravarIdsProdutos();
    std::optional<Preparado> preparar(qint64 idPedido);
};

void Envio::gravarIdsProdutos() {
    // Called after every resolved or abandoned item list and once more at the end of the run, so
    // an empty list is common and opens no transaction.
    if (idsAGravar.isEmpty())
        return;
    // The list is emptied before the write, so ids whose write failed are not tried again in this
    // call. They remain in the cache and are still used for later orders.
    const QList<std::pair<Produto, qint64>> ids = std::exchange(idsAGravar, {});
    db.database()->transaction([&] {
        for (const auto &[produto, id] : ids)
            Api::_persistirIdProdutoHadrelLocal(db, produto, id, clock);
    });
}

std::optional<qint64> Envio::idProdutoHadrel(const std::optional<Produto> &produto) {
    // The code is required first: a product without one gives none, even if its row holds an ERP
    // id.
    if (!produto || !produto->codigo || produto->codigo->trimmed().isEmpty())
        return std::nullopt;
    const QString code = produto->codigo->trimmed();
    std::optional<qint64> id = produto->idProdutoHadrel;
    // Sources are tried from cheap to costly: the product's row, then this call's cache, then the
    // server.
    if (!id && produtos.contains(code))
        id = produtos.value(code);
    if (!id) {
        try {
            id = Api::_buscarIdProdutoHadrelPorCodigoNaApi(api, code);
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            qWarning("produto %s: busca do id no servidor falhou: %s", qPrintable(code), e.what());
            // A failed search looks like an unknown product to the caller. The order is passed
            // over and no error is written on it.
            return std::nullopt;
        }
        // Reached only after a server search, so an id taken from the cache is not queued for
        // storing a second time.
        if (id && !produto->idProdutoHadrel)
            idsAGravar.append({*produto, *id});
    }
    // Ids from the product's own row are cached too, which helps another row with the same code.
    // Unknown codes are not cached, so a later order asks the server again.
    if (id)
        produtos.insert(code, *id);
    return id;
}

// Builds the request body from values already resolved and writes nothing. Optional values are
// sent as null, except the two client documents, whose keys are left out.
QJsonObject montarPayload(const Pedido &p, const Cliente &cliente, const QString &codigo, qint64 codFilial,
                          qint64 idPessoa, const std::optional<qint64> &idForma,
                          const std::optional<qint64> &idCondicao, const QJsonArray &itens,
                          const std::optional<QString> &nomeUsuario) {
    // An order that has not been synchronised yet uses its creation time as the change time.
    const QDateTime atualizado = p.ultimaSincronizacao.value_or(p.dataCriacao);
    // The payment ids go out under two keys with the same value. idCliente prefers the client's
    // server id and falls back to the person id: with no server id and person id 77, both client
    // keys carry 77. The order date is written in local time, the change time in UTC.
    QJsonObject payload{
        {"idPedidoApp", codigo},
        {"codFilial", codFilial},
        {"idVendedor", idPessoa},
        {"idTabelaPreco", ouNulo(p.idTabelaPreco)},
        {"idFormaPagamento", ouNulo(idForma)},
        {"idFormaHadrel", ouNulo(idForma)},
        {"idCondicaoPagamento", ouNulo(idCondicao)},
        {"idCondicaoHadrel", ouNulo(idCondicao)},
        {"dataPedido", p.dataPedido.isValid() ? QJsonValue(DateTimeCodec::toIso(p.dataPedido.toLocalTime()))
                                              : QJsonValue(QJsonValue::Null)},
        {"tipo", p.tipo == TipoPedido::venda ? "VENDA" : "BONIFICACAO"},
        {"subtotal", p.subtotal},
        {"desconto", p.desconto},
        {"descontoPercentual", p.descontoPercentual},
        {"acrescimo", p.acrescimo},
        {"acrescimoPercentual", p.acrescimoPercentual},
        {"frete", p.frete},
        {"seguro", p.seguro},
        {"outrasDespesas", p.outrasDespesas},
        {"valorTotal", p.valorTotal},
        {"observacoes", ouNulo(p.observacoes)},
        {"nomeUsuario", ouNulo(nomeUsuario)},
        {"updatedAt", atualizado.isValid() ? QJsonValue(DateTimeCodec::toIso(atualizado.toUTC()))
                                           : QJsonValue(QJsonValue::Null)},
        {"itens", itens},
        {"idCliente", ouNulo(cliente.idRemoto ? cliente.idRemoto : cliente.idPessoa)},
        {"idClienteHadrel", ouNulo(cliente.idPessoa)},
    };
    const QString cnpj = digitos(cliente.cnpj);
    const QString cpf = digitos(cliente.cpf);
    // The key is added only for a document of full length, so a partly filled one is not sent.
    if (cnpj.size() == 14)
        payload.insert("clienteCnpj", cnpj);
    if (cpf.size() == 11)
        payload.insert("clienteCpf", cpf);
    return payload;
}

// Steps 4 to 16 on the order as stored now. None: passed over. Refusals throw.
std::optional<Preparado> Envio::preparar(qint64 idPedido) {
    // Read again here because the orders before this one may have taken long enough for it to be
    // edited, cancelled or removed.
    std::optional<Pedido> pedido = db.getPedido(idPedido);
    // Updated at each later read as well, so a refusal is recorded against the newest row this
    // method has seen.
    lido = pedido;
    if (!pedido || !candidato(*pedido))
        return std::nullopt;
    const QList<PedidoItem> itens = db.getPedidoItensByPedido(idPedido);
    // An order without items is passed over silently and can be sent once it has some.
    if (itens.isEmpty())
        return std::nullopt;

    std::optional<Cliente> cliente = db.getCliente(pedido->idCliente);
    // Repair needs the ERP person id on the order. Without it there is nothing to ask the server
    // for, and the order is passed over below.
    if (!cliente && pedido->idPessoaCliente) {
        cliente = repararCliente(db, api, *pedido, clock);
        // Without this read, a refusal further down would be recorded against a row that still has
        // the old client link. The local pedido keeps the old link until it is read again near the
        // end.
        if (cliente)
            lido = db.getPedido(idPedido); // with the client link just written
    }
    const std::optional<Vendedor> vendedor = db.getVendedor(pedido->idVendedor);
    const std::optional<Loja> loja = db.getLoja(pedido->idLoja);
    if (!cliente || !vendedor || !loja)
        return std::nullopt;

    const QString cpf = digitos(cliente->cpf);
    const QString cnpj = digitos(cliente->cnpj);
    const bool documentoValido = cpf.size() == 11 || cnpj.size() == 14;
    // The server is asked only when there is a complete document to search by.
    if (!cliente->idPessoa && documentoValido)
        cliente = buscarIdPessoaCliente(db, api, *cliente, cpf, cnpj, clock);
    // Refused with a text, because the user has to know what is missing. The first text says that
    // waiting and synchronising again is enough, the second that the registration needs
    // correcting.
    if (!cliente->idPessoa)
        recusar(
            documentoValido
                ? QStringLiteral("Cliente ainda aguardando o codigo do Hadrel. Sincronize novamente; assim "
                                 "que o cadastro for confirmado, o pedido sera enviado automaticamente.")
                : QStringLiteral("Cliente sem idPessoa e sem CPF/CNPJ valido. Sincronize/corrija o "
                                 "cadastro do cliente antes de enviar o pedido."));
    // The reason in brackets appears only when the client's situation has a text.
    if (cliente->bloqueado) {
        const QString situacao = cliente->descricaoSituacao.value_or(QString()).trimmed();
        recusar(QStringLiteral("Cliente bloqueado para vendas") +
                (situacao.isEmpty() ? QString() : QStringLiteral(" (") + situacao + QLatin1Char(')')) +
                QStringLiteral(". Pedido nao enviado ao Hadrel."));
    }

    std::optional<qint64> pessoaVendedor = vendedor->idPessoa;
    // Some sellers have their ERP number only in the code field: "0042" gives 42, while "V42" is
    // not a number and the order is passed over.
    if (!pessoaVendedor && vendedor->codigo) {
        bool ok = false;
        const qint64 v = vendedor->codigo->trimmed().toLongLong(&ok);
        if (ok)
            pessoaVendedor = v;
    }
    if (!pessoaVendedor)
        return std::nullopt;
    // The payload names the logged-in seller, so sending another seller's order would credit it to
    // the wrong person.
    if (*pessoaVendedor != idPessoa)
        recusar(
            QStringLiteral("Pedido pertence ao vendedor Hadrel %1, diferente do usuario logado %2. Reabra o "
                           "pedido com o usuario/vendedor correto.")
                .arg(*pessoaVendedor)
                .arg(idPessoa));

    // The branch on the order wins. The store's code is used only when the order has none.
    const std::optional<qint64> codFilial =
        pedido->codFilial ? pedido->codFilial : SyncPedidosUtils::codFilialFromLojaCodigo(loja->codigo);
    if (!codFilial)
        return std::nullopt;

    // The items' products in one read.
    QList<qint64> idsProdutos;
    for (const PedidoItem &item : itens)
        idsProdutos.append(item.idProduto);
    QHash<qint64, Produto> produtosDoPedido;
    for (const Produto &produto : db.getProdutosByIds(idsProdutos))
        produtosDoPedido.insert(produto.id.value_or(0), produto);
    QJsonArray itensApi;
    bool resolvidos = true;
    for (const PedidoItem &item : itens) {
        // This lido is the product found for the item and hides the member of the same name inside
        // the loop. A product missing from the read gives none and leaves the item unresolved.
        const auto lido = produtosDoPedido.constFind(item.idProduto);
        const std::optional<qint64> id = idProdutoHadrel(
            lido == produtosDoPedido.constEnd() ? std::nullopt : std::optional<Produto>(*lido));
        // One unresolved item holds back the whole order, so the server does not receive an order
        // with items missing.
        if (!id) {
            resolvidos = false;
            break;
        }
        itensApi.append(Api::_mapItemToApi(item, *id));
    }
    // The ids found are kept also when another item stays unknown.
    gravarIdsProdutos();
    if (!resolvidos)
        return std::nullopt;

    // The code is stored before anything is sent, so every retry of this order carries it. It
    // is written only while the stored one is still empty.
    QString codigo = pedido->codigo.value_or(QString()).trimmed();
    if (codigo.isEmpty()) {
        db.database()->update(QStringLiteral("UPDATE pedidos SET codigo = ? WHERE id = ? AND "
                                             "(codigo IS NULL OR TRIM(codigo) = '')"),
                              {Pedido::gerarCodigo(*pessoaVendedor, pedido->dataPedido), idPedido});
    }
    // From here on the order as now stored: the client link and code repaired above included.
    pedido = db.getPedido(idPedido);
    lido = pedido;
    // Tested a second time, since the order may have been cancelled or synchronised during the
    // requests above.
    if (!pedido || !candidato(*pedido))
        return std::nullopt;
    codigo = pedido->codigo.value_or(QString()).trimmed();
    // Covers an order whose code is still empty after the update. Without a code, the server copy
    // could not be found again.
    if (codigo.isEmpty())
        return std::nullopt;

    const auto idForma = Api::_resolverIdFormaHadrel(db, pedido->idForma, *codFilial);
    const auto idCondicao = Api::_resolverIdCondicaoHadrel(db, pedido->idCondicao, *codFilial);
    // The order's fields come from the latest read and the items from the first one. inalterado
    // checks afterwards that the stored items are still the same.
    QJsonObject payload = montarPayload(*pedido, *cliente, codigo, *codFilial, idPessoa, idForma, idCondicao,
                                        itensApi, nomeUsuario);
    return Preparado{*pedido, itens, codigo, payload};
}

// The order as stored now when it still reads as it was prepared (a save may land while
// products are looked up), else none; the columns the preparation wrote itself are set before
// it is compared. What is read here is the snapshot the result is later checked against.
std::optional<Snapshot> inalterado(DatabaseHelper &db, const Preparado &preparado) {
    const std::optional<Pedido> atual = db.getPedido(*preparado.pedido.id);
    if (!atual)
        return std::nullopt;
    Snapshot snapshot{preparado.pedido, atual->toMap(), itensDe(db, *preparado.pedido.id)};
    // The sizes are compared first, so the loop below can use one index for both lists. Items are
    // compared by position.
    if (snapshot.row != preparado.pedido.toMap() || snapshot.itens.size() != preparado.itens.size())
        return std::nullopt;
    for (int i = 0; i < snapshot.itens.size(); ++i)
        if (snapshot.itens[i] != preparado.itens[i].toMap())
            return std::nullopt;
    return snapshot;
}

} // namespace

// Sends the pending orders one after another and returns how many were settled, which includes
// copies found on the server. An order's failure is written on that order and the next one
// follows. An ended session leaves through the exception, and the count is then lost.
int SyncPedidosEnviarApi::enviarPedidos(DatabaseHelper &db, DrevantApiService &api,
                                        std::optional<qint64> idPessoa,
                                        const std::optional<QString> &nomeUsuario, const Clock &clock,
                                        RememberedPivraLoginService *lembrado) {
    // A person id given by the caller wins. Otherwise it is derived from the remembered login,
    // through the service passed in or a default one.
    if (!idPessoa) {
        if (lembrado) {
            idPessoa = _resolverIdPessoaUsuarioAtual(db, *lembrado);
        } else {
            RememberedPivraLoginService padrao;
            idPessoa = _resolverIdPessoaUsuarioAtual(db, padrao);
        }
    }
    // Without a seller, neither the ownership check nor the payload could be completed, so nothing
    // is sent.
    if (!idPessoa)
        return 0;

    // One load picks the candidates; each is read again when its turn comes.
    QList<qint64> ids;
    for (const Pedido &p : db.getAllPedidos())
        if (p.id && candidato(p))
            ids.append(*p.id);

    Envio envio{db, api, clock, *idPessoa, nomeUsuario, {}, {}, {}};
    int enviados = 0;
    for (const qint64 id : ids) {
        // Without this, a failure before the order is first read would be recorded against the row
        // of the order before it.
        envio.lido.reset();
        try {
            std::optional<Preparado> preparado;
            std::optional<Snapshot> snapshot;
            // A save landing while the order was prepared is taken in: prepared again.
            for (int tentativa = 0; tentativa < 3; ++tentativa) {
                preparado = envio.preparar(id);
                if (!preparado)
                    break;
                snapshot = inalterado(db, *preparado);
                if (snapshot)
                    break;
                // Leaves preparado empty when the last attempt was also overtaken by a save, so
                // the check below skips the order. Otherwise an empty snapshot would be
                // dereferenced. After three attempts the order waits for the next run.
                preparado.reset();
            }
            if (!preparado)
                continue;
            enviarComSnapshot(db, api, *snapshot, preparado->codigo, preparado->payload, idPessoa, enviados,
                              clock);
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            // The row is read afresh only if the preparation had not got that far. If the order no
            // longer exists, there is nothing to record on.
            const std::optional<Pedido> pedido = envio.lido ? envio.lido : db.getPedido(id);
            if (pedido)
                SyncPedidosUtils::registrarErroSincronizacao(db, *pedido, textoFalha(e), {}, clock);
        }
    }
    // Ids left unwritten by an order that failed between finding them and storing them.
    try {
        envio.gravarIdsProdutos();
    } catch (const std::exception &e) {
        // Only logged: the orders are already dealt with and their count still has to be returned,
        // and the ids can be searched for again in a later run.
        qWarning("ids de produtos não gravados: %s", e.what());
    }
    return enviados;
}

// None if there is no valid remembered login, if its user is not in the local database, or if that
// user has no person id. enviarPedidos then sends nothing.
std::optional<qint64>
SyncPedidosEnviarApi::_resolverIdPessoaUsuarioAtual(DatabaseHelper &db,
                                                    RememberedPivraLoginService &lembrado) {
    const std::optional<RememberedPivraLogin> login = lembrado.loadValid();
    if (!login)
        return std::nullopt;
    const std::optional<Usuario> usuario = db.getUsuarioByUsuario(login->userLogin);
    return usuario ? usuario->idPessoa : std::nullopt;
}

// The search text may match many products, so up to 100 are requested and the exact code is picked
// from them. A refused answer gives none, while an exception goes to the caller.
std::optional<qint64> SyncPedidosEnviarApi::_buscarIdProdutoHadrelPorCodigoNaApi(DrevantApiService &api,
                                                                                 const QString &code) {
    const QJsonObject answer =
        api.get(QStringLiteral("produtos"),
                {{QStringLiteral("search"), code}, {QStringLiteral("limit"), QStringLiteral("100")}});
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (!sucesso(answer) || !data.isObject())
        return std::nullopt;
    for (const QJsonValue &valor : data.toObject().value(QStringLiteral("produtos")).toArray()) {
        const QJsonObject produto = valor.toObject();
        // Going through textoDe lets a numeric code match: 123 equals "123". The first match
        // decides, so if it has no usable ERP id the result is none and later entries are not
        // tried.
        if (textoDe(produto.value(QStringLiteral("codProduto"))).trimmed() == code)
            return _parseIdProdutoHadrelApi(produto);
    }
    return std::nullopt;
}

std::optional<qint64> SyncPedidosEnviarApi::_parseIdProdutoHadrelApi(const QJsonObject &produto) {
    return _parseIntApi(produto.value(QStringLiteral("idProdutoHadrel")));
}

void SyncPedidosEnviarApi::_persistirIdProdutoHadrelLocal(DatabaseHelper &db, const Produto &produto,
                                                          qint64 idProdutoHadrel, const Clock &clock) {
    // A product without a local id has no row to update.
    if (!produto.id)
        return;
    // Only the two columns: a catalogue write meanwhile keeps the rest.
    db.database()->update(
        QStringLiteral("UPDATE produtos SET id_produto_hadrel = ?, ultima_sincronizacao = ? WHERE id = ?"),
        {idProdutoHadrel, DateTimeCodec::toIso(clock.now()), *produto.id});
}

// Maps the order's payment method to the id for the given branch. If the entry found for 3 carries
// idForma 12, the result is 12. If there is no entry, or it carries no idForma, 3 is sent
// unchanged.
std::optional<qint64> SyncPedidosEnviarApi::_resolverIdFormaHadrel(DatabaseHelper &db,
                                                                   std::optional<qint64> idForma,
                                                                   qint64 codFilial) {
    if (!idForma)
        return std::nullopt;
    if (const auto forma = PagamentoDoPedido::forma(db, *idForma, codFilial))
        return forma->idForma.value_or(*idForma);
    return idForma;
}

// Works like the payment method above: the branch's own id if the entry has one, otherwise the id
// stored on the order.
std::optional<qint64> SyncPedidosEnviarApi::_resolverIdCondicaoHadrel(DatabaseHelper &db,
                                                                      std::optional<qint64> idCondicao,
                                                                      qint64 codFilial) {
    if (!idCondicao)
        return std::nullopt;
    if (const auto condicao = PagamentoDoPedido::condicao(db, *idCondicao, codFilial))
        return condicao->idCondicao.value_or(*idCondicao);
    return idCondicao;
}

// Both prices are rounded, while the quantity and the total go out as stored. Without a negotiated
// price the rounded unit price is sent in its place. Missing discounts and surcharges become 0,
// not null.
QJsonObject SyncPedidosEnviarApi::_mapItemToApi(const PedidoItem &item, qint64 idProdutoHadrel) {
    const double unitario = FinancialPrecision::roundTo(item.precoUnitario);
    return {
        {"idProduto", idProdutoHadrel},
        {"quantidade", item.quantidade},
        {"precoUnitario", unitario},
        {"precoNegociado",
         item.precoNegociado ? FinancialPrecision::roundTo(*item.precoNegociado) : unitario},
        {"descontoPercentual", item.descontoPercentual.value_or(0)},
        {"descontoValor", item.descontoValor.value_or(0)},
        {"acrescimoPercentual", item.acrescimoPercentual.value_or(0)},
        {"acrescimoValor", item.acrescimoValor.value_or(0)},
        {"valorTotal", item.valorTotal},
    };
}

// ---- Confirmation pass and cancellations ----

namespace {

// Expects lower case, which _apiPedidoStatus delivers. An absent status is not a cancellation.
bool cancelStatus(const std::optional<QString> &status) {
    return status == QStringLiteral("cancelado") || status == QStringLiteral("canceled") ||
           status == QStringLiteral("cancelled");
}

// The up-to-date test of the confirmation pass is strict (< 0.02), on the rounded difference.
bool emDia(const Pedido &p, qint64 erpId, const QString &erpCodigo, const std::optional<double> &total) {
    // Used to skip needless writes. A difference that rounds to 0.02 still counts as parity in
    // temParidade but not as up to date here. The order is merged once more and takes the server's
    // total, after which the difference is zero.
    return p.idPedVendaHadrel == erpId && p.codPedVendaHadrel == erpCodigo &&
           p.status == QStringLiteral("sincronizado") && p.sincronizado && total &&
           FinancialPrecision::roundTo(std::abs(p.valorTotal - *total)) < 0.02;
}

// The merge of a confirmed server copy, written only while the row still reads as the rules saw
// it; a save or another write meanwhile wins and the order waits for the next pass. A
// cancellation made here and not yet sent is kept unless the server cancelled the order too.
void mesclarConfirmado(DatabaseHelper &db, const Pedido &local, const QJsonObject &record, qint64 erpId,
                       const QString &erpCodigo, const Clock &clock) {
    if (local.status == QStringLiteral("cancelado") && !local.sincronizado &&
        !cancelStatus(Api::_apiPedidoStatus(record)))
        return;
    // Done before the transaction opens, so a record with unusable notes throws without any
    // database work begun.
    const Pedido mesclado = Api::_mergePedidoConfirmadoComApi(local, record, erpId, erpCodigo, clock);
    db.database()->transaction([&] {
        // The local order must have an id; both callers ensure it. Only the order's own row is
        // compared, not its items.
        const std::optional<Pedido> atual = db.getPedido(*local.id);
        if (atual && atual->toMap() == local.toMap())
            db.updatePedido(mesclado);
    });
}

// Absent and blank codes both become an empty text, so they fall into one group in fase1. A server
// code is not blank when present, so that group is not matched.
QString textoCodigo(const std::optional<QString> &codigo) {
    return codigo.value_or(QString()).trimmed();
}

// Confirms recent orders: asks for the seller's synced orders and matches them with the local ones
// by app code. It is one request of up to 500 records, and a failed request leaves to the caller.
void fase1(DatabaseHelper &db, DrevantApiService &api, qint64 idPessoa, const Clock &clock) {
    // 2592000 seconds are 30 days of 86400 seconds.
    const QString inicio = DateTimeCodec::toIso(clock.now().addSecs(-2592000).toLocalTime());
    const QJsonObject answer = api.get(kPedidos, {{QStringLiteral("syncStatus"), QStringLiteral("synced")},
                                                  {QStringLiteral("idVendedor"), QString::number(idPessoa)},
                                                  {QStringLiteral("dataInicio"), inicio},
                                                  {QStringLiteral("limit"), QStringLiteral("500")}});
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (!sucesso(answer) || !data.isObject())
        return;
    const QJsonArray registros = data.toObject().value(kPedidos).toArray();
    if (registros.isEmpty())
        return;
    const std::optional<Vendedor> vendedor = db.getVendedorByPessoa(idPessoa);
    if (!vendedor || !vendedor->id)
        return;
    // Grouped as lists, so that a code used by two local orders can be noticed and not resolved by
    // chance.
    QHash<QString, QList<Pedido>> porCodigo;
    for (const Pedido &p : db.getAllPedidos())
        if (p.idVendedor == *vendedor->id)
            porCodigo[textoCodigo(p.codigo)].append(p);

    for (const QJsonValue &valor : registros) {
        // One unusable record is logged and skipped. No server request is made in this loop, so an
        // ended session cannot be swallowed here.
        try {
            const QJsonObject record = valor.toObject();
            const auto erpId = Api::_apiIdPedVendaHadrel(record);
            const auto erpCodigo = Api::_apiCodPedVendaHadrel(record);
            const QJsonValue id = record.value(QStringLiteral("id"));
            const auto codigoApp = Api::_apiIdPedidoApp(record);
            const auto vendedorApi = Api::_apiIdVendedor(record);
            // A record without a seller is accepted because the request already filtered by
            // seller. One that names another seller is skipped.
            if ((vendedorApi && *vendedorApi != idPessoa) || !erpId || id.isUndefined() || id.isNull() ||
                !idInteiro(record))
                continue;
            if (!codigoApp)
                continue;
            const QList<Pedido> locais = porCodigo.value(codigoApp->trimmed());
            // With two local orders under one code it is unclear which is meant, so neither is
            // touched.
            if (locais.size() != 1 || !erpCodigo)
                continue;
            const Pedido &local = locais.first();
            if (emDia(local, *erpId, *erpCodigo, Api::_apiValorTotal(record)))
                continue;
            mesclarConfirmado(db, local, record, *erpId, *erpCodigo, clock);
        } catch (const std::exception &e) {
            qWarning("confirmação de pedido: registro ignorado: %s", e.what());
        }
    }
}

// Completes orders that have an ERP id but no ERP code yet. They are asked for by that id, in
// groups first and one by one if the group request gives no usable answer.
void fase2(DatabaseHelper &db, DrevantApiService &api, qint64 idPessoa, const Clock &clock) {
    const std::optional<Vendedor> vendedor = db.getVendedorByPessoa(idPessoa);
    if (!vendedor || !vendedor->id)
        return;
    static const QStringList statuses{QStringLiteral("enviado"), QStringLiteral("finalizado"),
                                      QStringLiteral("sincronizado")};
    // Keeps the ids in the order they were first seen and without repeats, which the hash alone
    // would not do.
    QList<qint64> ordem;
    QHash<qint64, Pedido> indice;
    for (const Pedido &p : db.getAllPedidos()) {
        if (p.idVendedor != *vendedor->id || !p.idPedVendaHadrel ||
            !textoCodigo(p.codPedVendaHadrel).isEmpty() || !statuses.contains(p.status))
            continue;
        if (!indice.contains(*p.idPedVendaHadrel))
            ordem.append(*p.idPedVendaHadrel);
        // Inserting replaces an earlier order with the same ERP id, so the last one in the
        // database's list is used.
        indice.insert(*p.idPedVendaHadrel, p); // the older of two sharing an id stays
    }
    const auto tentar = [&](qint64 erpId, const QJsonObject &record) {
        try {
            Api::_tentarAtualizarPedidoLocalComCodigoHadrel(db, idPessoa, indice.value(erpId), record, clock);
        } catch (const std::exception &e) {
            qWarning("confirmação do pedido %lld ignorada: %s", static_cast<long long>(erpId), e.what());
        }
    };
    // With 120 ids the groups hold 50, 50 and 20; mid stops at the end of the list.
    for (qsizetype inicio = 0; inicio < ordem.size(); inicio += 50) {
        const QList<qint64> grupo = ordem.mid(inicio, 50);
        // Separates a batch that was answered, even with an empty list, from one without a usable
        // answer. Only the latter leads to single requests.
        std::optional<QJsonArray> registros;
        try {
            QJsonArray ids;
            for (const qint64 id : grupo)
                ids.append(id);
            const QJsonObject answer =
                api.post(QStringLiteral("pedidos/batch"), {{QStringLiteral("ids"), ids}});
            const QJsonValue data = answer.value(QStringLiteral("data"));
            if (sucesso(answer) && data.isObject() && data.toObject().value(kPedidos).isArray())
                registros = data.toObject().value(kPedidos).toArray();
        } catch (const std::exception &e) {
            // An ended session stops the run. After another failure registros stays empty and the
            // group is asked for one by one.
            DrevantReauthRequiredException::rethrowIfReauth(e);
            qWarning("confirmação: lote de pedidos sem resposta: %s", e.what());
        }
        if (registros) {
            for (const QJsonValue &valor : *registros) {
                const QJsonObject record = valor.toObject();
                // The record's id is matched with the stored ERP ids, and text such as "55" is
                // accepted as 55. Records that were not asked for are ignored.
                const auto id = Api::_parseIntApi(record.value(QStringLiteral("id")));
                if (id && indice.contains(*id))
                    tentar(*id, record);
            }
            // Ids that an answered batch left out are not requested singly; they come up again in
            // the next pass.
            continue;
        }
        for (const qint64 id : grupo) {
            try {
                if (const auto record = dataObjeto(api.get(caminhoPedido(id))))
                    tentar(id, *record);
            } catch (const std::exception &e) {
                DrevantReauthRequiredException::rethrowIfReauth(e);
                qWarning("confirmação do pedido %lld sem resposta: %s", static_cast<long long>(id), e.what());
            }
        }
    }
}

} // namespace

// Accepts a record for a local order only after it passes every check; otherwise it returns
// without writing. The decision to overwrite the row is then left to mesclarConfirmado.
void SyncPedidosEnviarApi::_tentarAtualizarPedidoLocalComCodigoHadrel(DatabaseHelper &db, qint64 idPessoa,
                                                                      const Pedido &local,
                                                                      const QJsonObject &record,
                                                                      const Clock &clock) {
    const auto codigoApp = _apiIdPedidoApp(record);
    // The record was found by its id, so the app code has to prove that it is the same order.
    if (!codigoApp || codigoApp->trimmed() != textoCodigo(local.codigo) || !local.id)
        return;
    const auto vendedor = _apiIdVendedor(record);
    // As in fase1, a missing seller is accepted and a different one is not.
    if (vendedor && *vendedor != idPessoa)
        return;
    const auto erpCodigo = _apiCodPedVendaHadrel(record);
    const auto erpId = _apiIdPedVendaHadrel(record);
    // A merge marks the order as confirmed data, so the server must report it as synced and give
    // both ERP values.
    if (_apiSyncStatus(record) != QStringLiteral("synced") || !erpCodigo || !erpId)
        return;
    if (emDia(local, *erpId, *erpCodigo, _apiValorTotal(record)))
        return;
    mesclarConfirmado(db, local, record, *erpId, *erpCodigo, clock);
}

void SyncPedidosEnviarApi::atualizarPedidosComDadosHadrel(DatabaseHelper &db, DrevantApiService &api,
                                                          qint64 idPessoa, const Clock &clock) {
    // Each phase on its own: a failure (a rate limit too) ends only it; a session that ended
    // ends the run.
    try {
        fase1(db, api, idPessoa, clock);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        qWarning("confirmação de pedidos (recentes) interrompida: %s", e.what());
    }
    try {
        // Reads the orders again, so those that received their ERP code in the first phase are no
        // longer asked for.
        fase2(db, api, idPessoa, clock);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        qWarning("confirmação de pedidos (sem código) interrompida: %s", e.what());
    }
}

// Tells the server about orders cancelled here and returns how many were completed. An order that
// fails or is refused stays pending, and the next run takes it up again.
int SyncPedidosEnviarApi::enviarCancelamentos(DatabaseHelper &db, DrevantApiService &api,
                                              const Clock &clock) {
    QList<Pedido> cancelados;
    for (const Pedido &p : db.getAllPedidos())
        if (p.id && p.status == QStringLiteral("cancelado") && !p.sincronizado)
            cancelados.append(p);
    int enviados = 0;
    for (const Pedido &p : cancelados) {
        try {
            // A look-up the server refuses finds nothing: the ERP id still names the order.
            std::optional<qint64> servidorId;
            // An order without a code skips the look-up and depends on its ERP id.
            if (const QString codigo = textoCodigo(p.codigo); !codigo.isEmpty())
                if (const auto record = _buscarPedidoApiPorCodigo(api, codigo, true))
                    servidorId = _parseIntApi(record->value(QStringLiteral("id")));
            QString caminho;
            // The server's id is preferred: with 812 found the path is pedidos/812. Otherwise ERP
            // id 5501 gives pedidos/5501?hadrelId=true, where the query marks the number as an ERP
            // id. An order with neither is skipped and stays pending.
            if (servidorId)
                caminho = caminhoPedido(*servidorId);
            else if (p.idPedVendaHadrel)
                caminho = caminhoPedido(*p.idPedVendaHadrel) + QStringLiteral("?hadrelId=true");
            else
                continue;
            // A refused deletion writes nothing, not even an error text.
            if (!sucesso(api.del(caminho)))
                continue;
            // Only the cancellation's columns, and only while the order is still a pending
            // cancellation: a reopen meanwhile is kept. Counted once stored: a write that fails
            // leaves the order pending, and the next run sends the cancellation again.
            db.database()->update(
                QStringLiteral("UPDATE pedidos SET status = 'cancelado', ultima_sincronizacao = ?, "
                               "sincronizado = 1, alterado_via_erp = 0, servidor_updated_at = NULL "
                               "WHERE id = ? AND status = 'cancelado' AND sincronizado = 0"),
                {DateTimeCodec::toIso(clock.now()), *p.id});
            ++enviados;
        } catch (const std::exception &e) {
            // Passing an ended session on stops the loop. The orders not reached yet remain
            // pending.
            DrevantReauthRequiredException::rethrowIfReauth(e);
            qWarning("cancelamento do pedido %lld não enviado: %s", static_cast<long long>(*p.id), e.what());
        }
    }
    return enviados;
}
