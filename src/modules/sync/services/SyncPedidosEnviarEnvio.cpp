#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "models/RegistroRecusado.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "modules/sync/services/SyncRecusas.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "utils/ErrorText.h"
#include "utils/LogText.h"

// Sending one ready order: found, created or updated on the server, and the result or the
// failure recorded on the order.

using Api = SyncPedidosEnviarApi;

namespace pedidosenviar {

QList<QVariantMap> itensDe(DatabaseHelper &db, qint64 idPedido) {
    QList<QVariantMap> itens;
    for (const PedidoItem &item : db.getPedidoItensByPedido(idPedido))
        itens.append(item.toMap());
    return itens;
}

Snapshot tirarSnapshot(DatabaseHelper &db, const Pedido &pedido) {
    Snapshot snapshot{pedido, pedido.toMap(), {}};
    if (pedido.id) {
        if (const auto stored = db.getPedido(*pedido.id))
            snapshot.row = stored->toMap();
        snapshot.itens = itensDe(db, *pedido.id);
    }
    return snapshot;
}

QString textoFalha(const std::exception &e) {
    if (const auto *rate = dynamic_cast<const RateLimitException *>(&e))
        return rate->mensagem();
    return errorText(e);
}

QString nomeNoLog(const Pedido &pedido) {
    return QStringLiteral("Pedido %1 (código %2)")
        .arg(pedido.id.value_or(0))
        .arg(pedido.codigo.value_or(QString()).trimmed());
}

QString nomeParaVendedor(DatabaseHelper &db, const Pedido &pedido, bool cancelamento) {
    QString cliente;
    try {
        if (const std::optional<Cliente> lido = db.getCliente(pedido.idCliente))
            cliente = lido->razaoSocial;
    } catch (const std::exception &e) {
        qWarning("pedido %lld: cliente não lido para a mensagem: %s",
                 static_cast<long long>(pedido.id.value_or(0)), qUtf8Printable(LogText::failure(e)));
    }
    const qint64 id = pedido.id.value_or(0);
    return cancelamento ? RegistroRecusado::cancelamento(pedido.codigo, id, cliente)
                        : RegistroRecusado::pedido(pedido.codigo, id, cliente);
}

} // namespace pedidosenviar

using namespace pedidosenviar;

namespace {

const QString kFalhaAtualizar = RegistroRecusado::prefixoFalhaAtualizar();

// Stores the result when the order is still as it was sent. An order edited or removed
// meanwhile keeps the edit: only a missing ERP id and code are added, so the edit stays pending
// and reaches the server at the next run.
void gravarResultado(DatabaseHelper &db, const Snapshot &snapshot, const Pedido &resultado) {
    if (!snapshot.pedido.id)
        return;
    const qint64 id = *snapshot.pedido.id;
    db.database()->transaction([&] {
        const std::optional<Pedido> atual = db.getPedido(id);
        if (!atual)
            return;
        if (atual->toMap() == snapshot.row && itensDe(db, id) == snapshot.itens) {
            db.updatePedido(resultado);
            return;
        }
        if (!atual->idPedVendaHadrel && resultado.idPedVendaHadrel)
            db.database()->update(QStringLiteral("UPDATE pedidos SET id_ped_venda_hadrel = ? WHERE id = ?"),
                                  {*resultado.idPedVendaHadrel, id});
        if ((!atual->codPedVendaHadrel || atual->codPedVendaHadrel->trimmed().isEmpty()) &&
            resultado.codPedVendaHadrel)
            db.database()->update(QStringLiteral("UPDATE pedidos SET cod_ped_venda_hadrel = ? WHERE id = ?"),
                                  {*resultado.codPedVendaHadrel, id});
    });
}

// A failure is recorded against the row the send started from, so that a save made while the
// order was on its way is never overwritten by the error, with its kind (SyncRecusas::tipo): the
// server refusing the order counts as a refusal, an answer the next run will not change and an
// order the ERP has not taken in are named, and anything else failed on the way and leaves the
// upload incomplete. Either way the order stays a candidate of the next run.
void registrarFalha(DatabaseHelper &db, const Snapshot &snapshot, const std::exception &e,
                    SyncCount &contagem, const Clock &clock) {
    const QString texto = textoFalha(e);
    try {
        SyncPedidosUtils::registrarErroSincronizacao(db, Pedido::fromMap(snapshot.row), texto, {}, clock,
                                                     SyncRecusas::tipo(e));
    } catch (const std::exception &erro) {
        qWarning("pedido %lld: erro não gravado: %s", static_cast<long long>(snapshot.pedido.id.value_or(0)),
                 qUtf8Printable(LogText::failure(erro)));
    }
    SyncRecusas::contarFalha(e, nomeNoLog(snapshot.pedido), contagem, nomeParaVendedor(db, snapshot.pedido));
}

// The look-up by app code of the sending steps: the second key only when the first found
// nothing. Throws when either request fails or is not answered with "success" true.
std::optional<QJsonObject> buscarPorCodigo(DrevantApiService &api, const QString &codigo,
                                           bool primeiraSoObjeto = false) {
    const QJsonObject primeira = api.get(kPedidos, consulta(QStringLiteral("idPedidoApp"), codigo));
    exigirSucesso(primeira, kFalhaBusca);
    QJsonArray lista = listaPedidos(primeira, primeiraSoObjeto);
    if (lista.isEmpty()) {
        const QJsonObject segunda = api.get(kPedidos, consulta(QStringLiteral("id_pedido_app"), codigo));
        exigirSucesso(segunda, kFalhaBusca);
        lista = listaPedidos(segunda);
    }
    if (lista.isEmpty() || !lista.first().isObject())
        return std::nullopt;
    return lista.first().toObject();
}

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
    Pedido resultado = snapshot.pedido;
    resultado.status = QStringLiteral("enviado");
    resultado.sincronizado = false;
    std::exception_ptr fimDaSessao;
    try {
        const QJsonObject answer = api.get(caminhoPedido(alvo));
        if (const auto record = dataObjeto(answer)) {
            if (const auto erpId = Api::_apiIdPedVendaHadrel(*record))
                resultado.idPedVendaHadrel = erpId;
            if (const auto codigo = Api::_apiCodPedVendaHadrel(*record))
                resultado.codPedVendaHadrel = codigo;
            const auto status = Api::_apiPedidoStatus(*record);
            const bool completo = resultado.idPedVendaHadrel && resultado.codPedVendaHadrel;
            if (sincronizado(*record) && Api::_apiPedidoTerminal(*record) && status && completo) {
                resultado.status = *status;
                resultado.sincronizado = true;
            } else if (sincronizado(*record) && completo &&
                       Api::temParidade(snapshot.pedido.valorTotal, Api::_apiValorTotal(*record))) {
                resultado.status = QStringLiteral("sincronizado");
                resultado.sincronizado = true;
            }
            resultado.comMotivo(Api::_apiSyncError(*record), {});
            if (const auto tempo = servidorTempo(*record))
                resultado.servidorUpdatedAt = tempo;
        }
    } catch (const std::exception &e) {
        // The update was sent: it is stored as such before a session that ended ends the run.
        if (dynamic_cast<const DrevantReauthRequiredException *>(&e))
            fimDaSessao = std::current_exception();
        qWarning("pedido %lld: leitura após atualizar falhou: %s",
                 static_cast<long long>(*snapshot.pedido.id), qUtf8Printable(LogText::failure(e)));
    }
    resultado.ultimaSincronizacao = clock.now();
    resultado.alteradoViaErp = false;
    gravarResultado(db, snapshot, resultado);
    if (fimDaSessao)
        std::rethrow_exception(fimDaSessao);
}

void criar(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot, const QJsonObject &payload,
           const Clock &clock);

// After a "not found" answer to an update: the copy under the app code is updated, or the
// order created.
void fallbackNaoEncontrado(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot,
                           const QString &codigo, const QJsonObject &payload, SyncCount &contagem,
                           const Clock &clock) {
    const auto record = buscarPorCodigo(api, codigo, true);
    const auto id = record ? idInteiro(*record) : std::nullopt;
    if (!id) {
        criar(api, db, snapshot, payload, clock);
        ++contagem.count;
        return;
    }
    exigirAceite(api.put(caminhoPedido(*id), payload), kFalhaAtualizar);
    Pedido resultado = snapshot.pedido;
    resultado.status = QStringLiteral("enviado");
    resultado.sincronizado = false;
    if (const auto erpId = Api::_apiIdPedVendaHadrel(*record))
        resultado.idPedVendaHadrel = erpId;
    if (const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record))
        resultado.codPedVendaHadrel = erpCodigo;
    resultado.semMotivo();
    resultado.ultimaSincronizacao = clock.now();
    resultado.alteradoViaErp = false;
    gravarResultado(db, snapshot, resultado);
    ++contagem.count;
}

void criar(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot, const QJsonObject &payload,
           const Clock &clock) {
    const Pedido &pedido = snapshot.pedido;
    std::exception_ptr fimDaSessao;
    try {
        const QJsonObject answer = api.post(kPedidos, payload);
        exigirAceite(answer, RegistroRecusado::prefixoFalhaCriar());

        const QJsonValue dataValue = answer.value(QStringLiteral("data"));
        const std::optional<QJsonObject> data =
            dataValue.isObject() ? std::optional(dataValue.toObject()) : std::nullopt;
        std::optional<qint64> servidorId;
        std::optional<qint64> erpId;
        std::optional<QString> erpCodigo;
        std::optional<QString> erroSync = pedido.erroEnvio;
        QString status = pedido.status;
        bool sinc = false;
        if (data) {
            servidorId = Api::_parseIntApi(data->value(QStringLiteral("id")));
            erpId = Api::_apiIdPedVendaHadrel(*data);
            erpCodigo = Api::_apiCodPedVendaHadrel(*data);
            erroSync = Api::_apiSyncError(*data);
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
        if (servidorId) {
            try {
                const QJsonObject lida = api.get(caminhoPedido(*servidorId));
                if (const auto record = dataObjeto(lida)) {
                    const auto rErpId = Api::_apiIdPedVendaHadrel(*record);
                    const auto rCodigo = Api::_apiCodPedVendaHadrel(*record);
                    const auto rStatus = Api::_apiPedidoStatus(*record);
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
                         static_cast<long long>(pedido.id.value_or(0)), qUtf8Printable(LogText::failure(e)));
                status = QStringLiteral("enviado");
                sinc = false;
            }
        }
        Pedido resultado = pedido;
        resultado.status = status;
        resultado.sincronizado = sinc;
        if (erpId)
            resultado.idPedVendaHadrel = erpId;
        if (erpCodigo)
            resultado.codPedVendaHadrel = erpCodigo;
        // The order's own reason keeps its kind; what the server notes has none.
        resultado.comMotivo(erroSync, erroSync == pedido.erroEnvio ? pedido.erroTipo : std::nullopt);
        resultado.ultimaSincronizacao = clock.now();
        resultado.alteradoViaErp = false;
        resultado.servidorUpdatedAt.reset();
        gravarResultado(db, snapshot, resultado);
        if (fimDaSessao)
            std::rethrow_exception(fimDaSessao);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        // A refused duplicate of the app code: the server holds the order already, and a
        // confirmed copy is taken; anything else (the look-up failing included) is the refusal.
        const std::exception_ptr recusa = std::current_exception();
        const QString codigoApp = payload.value(QStringLiteral("idPedidoApp")).toString().trimmed();
        if (!duplicidadeCodigoApp(textoFalha(e)) || codigoApp.isEmpty())
            std::rethrow_exception(recusa);
        // The server holds the order but its copy cannot be taken yet: nothing was refused
        // about the order itself, and the next run takes the copy. Same text, no refusal.
        const QString respostaDuplicidade = [&e] {
            if (const auto *plain = dynamic_cast<const PlainError *>(&e))
                return plain->message();
            return QString::fromUtf8(e.what());
        }();
        const auto aindaNaoConfirmado = [&] { return PlainError(respostaDuplicidade); };
        std::optional<QJsonObject> record;
        try {
            record = buscarPorCodigo(api, codigoApp);
        } catch (const std::exception &busca) {
            DrevantReauthRequiredException::rethrowIfReauth(busca);
            throw aindaNaoConfirmado();
        }
        if (!record || !mesmoCodigo(*record, codigoApp) || !idInteiro(*record))
            throw aindaNaoConfirmado();
        const auto erpId = Api::_apiIdPedVendaHadrel(*record);
        const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record);
        // Found under its code, without the ERP's id: the server has it and the ERP has not
        // taken it in yet. Nothing to correct, nothing for the seller to send again.
        if (!erpId || !erpCodigo)
            throw AguardaEntradaNoErp(respostaDuplicidade);
        gravarResultado(db, snapshot,
                        Api::_mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
    }
}

} // namespace

void SyncPedidosEnviarApi::_criarPedidoNaApi(DrevantApiService &api, DatabaseHelper &db, const Pedido &pedido,
                                             const QJsonObject &payload, const Clock &clock) {
    criar(api, db, tirarSnapshot(db, pedido), payload, clock);
}

void SyncPedidosEnviarApi::enviarPedidoPronto(DatabaseHelper &db, DrevantApiService &api,
                                              const Pedido &pedido, const QString &codigo,
                                              const QJsonObject &payload, std::optional<qint64> idPessoa,
                                              int &enviados, const Clock &clock) {
    Snapshot snapshot;
    try {
        snapshot = tirarSnapshot(db, pedido);
    } catch (const std::exception &e) {
        SyncPedidosUtils::registrarErroSincronizacao(db, pedido, textoFalha(e), {}, clock);
        return;
    }
    SyncCount contagem;
    enviarComSnapshot(db, api, snapshot, codigo, payload, idPessoa, contagem, clock);
    enviados += contagem.count;
}

namespace pedidosenviar {

void enviarComSnapshot(DatabaseHelper &db, DrevantApiService &api, const Snapshot &snapshot,
                       const QString &codigo, const QJsonObject &payload, std::optional<qint64> idPessoa,
                       SyncCount &contagem, const Clock &clock) {
    const Pedido &pedido = snapshot.pedido;
    if (!pedido.idPedVendaHadrel) {
        try {
            const auto record = buscarPorCodigo(api, codigo);
            if (record && mesmoCodigo(*record, codigo)) {
                const auto erpId = Api::_apiIdPedVendaHadrel(*record);
                const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record);
                if (idPessoa && Api::_apiIdVendedor(*record) == idPessoa && idInteiro(*record) && erpId &&
                    erpCodigo) {
                    gravarResultado(
                        db, snapshot,
                        Api::_mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
                    ++contagem.count;
                    return;
                }
            }
            criar(api, db, snapshot, payload, clock);
            ++contagem.count;
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            registrarFalha(db, snapshot, e, contagem, clock);
        }
        return;
    }

    try {
        std::optional<QJsonObject> record = Api::_buscarPedidoApiPorCodigo(api, codigo);
        if (!record) {
            const QJsonObject answer = api.get(caminhoPedido(*pedido.idPedVendaHadrel));
            exigirSucesso(answer, QStringLiteral("Erro ao ler pedido na API: "));
            record = dataObjeto(answer);
        }
        if (!record) {
            criar(api, db, snapshot, payload, clock);
            ++contagem.count;
            return;
        }
        const auto erpId = Api::_apiIdPedVendaHadrel(*record);
        const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record);
        if (sincronizado(*record) && Api::_apiPedidoTerminal(*record) && erpId && erpCodigo) {
            gravarResultado(db, snapshot,
                            Api::_mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
            ++contagem.count;
            return;
        }
        const qint64 alvo = idInteiro(*record).value_or(*pedido.idPedVendaHadrel);
        exigirAceite(api.put(caminhoPedido(alvo), payload), kFalhaAtualizar);
        gravarAposAtualizar(api, db, snapshot, alvo, clock);
        ++contagem.count;
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        const QString texto = textoFalha(e);
        if (texto.contains(QStringLiteral("já sincronizado")) ||
            texto.contains(QStringLiteral("SYNCED_ORDER")))
            return;
        if (texto.contains(QStringLiteral("404")) || texto.contains(QStringLiteral("não encontrado")) ||
            texto.contains(QStringLiteral("NOT_FOUND"))) {
            try {
                fallbackNaoEncontrado(api, db, snapshot, codigo, payload, contagem, clock);
            } catch (const std::exception &fallback) {
                DrevantReauthRequiredException::rethrowIfReauth(fallback);
                registrarFalha(db, snapshot, fallback, contagem, clock);
            }
            return;
        }
        registrarFalha(db, snapshot, e, contagem, clock);
    }
}

} // namespace pedidosenviar
