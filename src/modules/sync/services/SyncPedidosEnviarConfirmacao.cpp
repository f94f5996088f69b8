#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/sync/services/SyncPedidosClientesDoErp.h"
#include "modules/sync/services/SyncPedidosCopia.h"
#include "modules/sync/services/SyncPedidosDesfecho.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncPedidosRegistro.h"
#include "modules/sync/services/SyncRecusas.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"

#include <cmath>

// The confirmation pass, which brings the ERP's view of sent orders back into their rows, and
// the cancellations made here.

using Api = SyncPedidosEnviarApi;
using namespace pedidosenviar;

namespace {

bool cancelStatus(const std::optional<QString> &status) {
    return status == QStringLiteral("cancelado") || status == QStringLiteral("canceled") ||
           status == QStringLiteral("cancelled");
}

// The up-to-date test of the confirmation pass is strict (< 0.02), on the rounded difference; a
// copy the ERP closed or cancelled since is news, whatever its total. An order in step with the
// copy the entry shows (SyncPedidosCopia::emDia: the copy closed or cancelled, say, and not changed
// since the order took it) is up to date too: its copy is not read again until it changes.
bool emDia(const Pedido &p, qint64 erpId, const QString &erpCodigo, const QJsonObject &record) {
    const std::optional<double> total = Api::_apiValorTotal(record);
    return (p.idPedVendaHadrel == erpId && p.codPedVendaHadrel == erpCodigo &&
            p.status == QStringLiteral("sincronizado") && p.sincronizado && total &&
            SyncPedidosRegistro::statusLocal(record) == p.status && !p.dispensado() &&
            FinancialPrecision::roundTo(std::abs(p.valorTotal - *total)) < 0.02) ||
           SyncPedidosCopia::emDia(p, record);
}

// The ERP's view of one order sent from here (an entry a list gave without its items is read whole
// first, `lerInteira`; one read by itself is whole), and what it leads to (SyncPedidosDesfecho, as on every
// path that finds a copy), written only while the row still reads as the rules saw it: a save or another
// write meanwhile wins and the order waits for the next pass. The order is named as the notice lists it when
// the pass changed it.
void mesclarConfirmado(DatabaseHelper &db, DrevantApiService &api, const Pedido &local,
                       const QJsonObject &record, const Clock &clock, SyncCount &contagem, bool lerInteira) {
    QJsonObject copia = record;
    try {
        if (lerInteira)
            copia = SyncPedidosCopia::inteira(api, record);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        contagem.complete = false;
        qWarning("confirmação do pedido %lld: cópia não lida inteira: %s",
                 static_cast<long long>(local.id.value_or(0)), qUtf8Printable(LogText::failure(e)));
        return;
    }
    const QList<PedidoItem> itens = db.getPedidoItensByPedido(*local.id);
    SyncPedidosRegistro::Consultas consultas(db);
    if (!SyncPedidosClientesDoErp::trazerDaCopia(db, api, consultas, copia, clock))
        contagem.complete = false;
    const SyncPedidosDesfecho::Desfecho desfecho =
        SyncPedidosDesfecho::decidir(db, consultas, local, itens, copia, true, clock);
    if (!SyncPedidosDesfecho::gravar(db, local, itens, desfecho))
        return;
    contagem.recusas.append(SyncPedidosDesfecho::registros(db, desfecho.pedido, true));
}

// A cancellation made here reached the server (`copia`, its entry: its header at least). What the
// office changed in the copy before it went is told in this run, not the next: the copy, read
// whole and cancelled now, is taken as every path takes one (SyncPedidosDesfecho). Read whole only
// when it changed since this computer last read it (a DELETE changes it). A copy not read now is
// read by the next run, which this one then says it leaves incomplete.
void tomarCopiaCancelada(DatabaseHelper &db, DrevantApiService &api, qint64 id, const QJsonObject &copia,
                         bool mudou, const Clock &clock, SyncCount &contagem) {
    if (!mudou)
        return;
    // The cancellation went: nothing here may count it as failed.
    try {
        if (const std::optional<Pedido> cancelado = db.getPedido(id))
            mesclarConfirmado(db, api, *cancelado, copia, clock, contagem, true);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        contagem.complete = false;
        qWarning("cancelamento do pedido %lld: cópia não tomada: %s", static_cast<long long>(id),
                 qUtf8Printable(LogText::failure(e)));
    }
}

QString textoCodigo(const std::optional<QString> &codigo) {
    return codigo.value_or(QString()).trimmed();
}

// Written with its kind, only while the order is still a pending cancellation (a reopen meanwhile
// is kept).
void gravarMotivoCancelamento(DatabaseHelper &db, qint64 id, const QString &motivo, TipoMotivo tipo) {
    constexpr int kMaxMotivo = 500;
    const QString texto =
        motivo.size() > kMaxMotivo ? motivo.left(kMaxMotivo) + QStringLiteral("...") : motivo;
    try {
        db.database()->update(
            QStringLiteral("UPDATE pedidos SET erro_envio = ?, erro_tipo = ? WHERE id = ? AND "
                           "status = 'cancelado' AND sincronizado = 0"),
            {texto, tipomotivo::texto(tipo), id});
    } catch (const std::exception &e) {
        qWarning("cancelamento do pedido %lld: motivo não gravado: %s", static_cast<long long>(id),
                 qUtf8Printable(LogText::failure(e)));
    }
}

// Only the cancellation's columns, and only while the order is still a pending cancellation: a
// reopen meanwhile is kept. A write that fails throws and leaves the order pending, and the next
// run sends the cancellation again. A reason an earlier refusal left goes with it.
void gravarCancelamento(DatabaseHelper &db, qint64 id, const Clock &clock) {
    db.database()->update(
        QStringLiteral("UPDATE pedidos SET status = 'cancelado', ultima_sincronizacao = ?, "
                       "sincronizado = 1, alterado_via_erp = 0, servidor_updated_at = NULL, "
                       "erro_envio = NULL, erro_tipo = NULL WHERE id = ? AND status = 'cancelado' AND "
                       "sincronizado = 0"),
        {DateTimeCodec::toIso(clock.now()), id});
}

// Phase 1: the seller's orders the server lists as synchronised lately. An answer that is not
// the list (no "success", another shape) leaves the pass incomplete, as a failed request does.
void fase1(DatabaseHelper &db, DrevantApiService &api, qint64 idPessoa, const Clock &clock,
           SyncCount &contagem) {
    const QString inicio = DateTimeCodec::toIso(clock.now().addSecs(-2592000).toLocalTime());
    const QJsonObject answer = api.get(kPedidos, {{QStringLiteral("syncStatus"), QStringLiteral("synced")},
                                                  {QStringLiteral("idVendedor"), QString::number(idPessoa)},
                                                  {QStringLiteral("dataInicio"), inicio},
                                                  {QStringLiteral("limit"), QStringLiteral("500")}});
    const QJsonValue data = answer.value(QStringLiteral("data"));
    const QJsonValue lista = data.toObject().value(kPedidos);
    if (!sucesso(answer) || !data.isObject() || !lista.isArray()) {
        contagem.complete = false;
        qWarning("confirmação de pedidos (recentes) sem a lista: %s",
                 qUtf8Printable(LogText::outside(mensagemErro(answer))));
        return;
    }
    const QJsonArray registros = lista.toArray();
    if (registros.isEmpty())
        return;
    const std::optional<Vendedor> vendedor = db.getVendedorByPessoa(idPessoa);
    if (!vendedor || !vendedor->id)
        return;
    QHash<QString, QList<Pedido>> porCodigo;
    for (const Pedido &p : db.getAllPedidos())
        if (p.idVendedor == *vendedor->id)
            porCodigo[textoCodigo(p.codigo)].append(p);

    for (const QJsonValue &valor : registros) {
        try {
            const QJsonObject record = valor.toObject();
            const auto erpId = Api::_apiIdPedVendaHadrel(record);
            const auto erpCodigo = Api::_apiCodPedVendaHadrel(record);
            const QJsonValue id = record.value(QStringLiteral("id"));
            const auto codigoApp = Api::_apiIdPedidoApp(record);
            const auto vendedorApi = Api::_apiIdVendedor(record);
            if ((vendedorApi && *vendedorApi != idPessoa) || !erpId || id.isUndefined() || id.isNull() ||
                !idInteiro(record))
                continue;
            if (!codigoApp)
                continue;
            const QList<Pedido> locais = porCodigo.value(codigoApp->trimmed());
            if (locais.size() != 1 || !erpCodigo)
                continue;
            const Pedido &local = locais.first();
            if (emDia(local, *erpId, *erpCodigo, record))
                continue;
            mesclarConfirmado(db, api, local, record, clock, contagem, true);
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            qWarning("confirmação de pedido: registro ignorado: %s", qUtf8Printable(LogText::failure(e)));
        }
    }
}

// Phase 2: the sent orders still without an ERP code, in batches; a batch not answered is asked
// order by order. An order whose record could not be read leaves the pass incomplete; one the
// server answers it does not have has nothing to confirm.
void fase2(DatabaseHelper &db, DrevantApiService &api, qint64 idPessoa, const Clock &clock,
           SyncCount &contagem) {
    const std::optional<Vendedor> vendedor = db.getVendedorByPessoa(idPessoa);
    if (!vendedor || !vendedor->id)
        return;
    static const QStringList statuses{QStringLiteral("enviado"), QStringLiteral("finalizado"),
                                      QStringLiteral("sincronizado")};
    QList<qint64> ordem;
    QHash<qint64, Pedido> indice;
    for (const Pedido &p : db.getAllPedidos()) {
        if (p.idVendedor != *vendedor->id || !p.idPedVendaHadrel ||
            !textoCodigo(p.codPedVendaHadrel).isEmpty() || !statuses.contains(p.status))
            continue;
        if (!indice.contains(*p.idPedVendaHadrel))
            ordem.append(*p.idPedVendaHadrel);
        indice.insert(*p.idPedVendaHadrel, p); // the older of two sharing an id stays
    }
    const auto tentar = [&](qint64 erpId, const QJsonObject &record, bool lerInteira) {
        try {
            Api::_tentarAtualizarPedidoLocalComCodigoHadrel(db, api, idPessoa, indice.value(erpId), record,
                                                            clock, &contagem, lerInteira);
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            qWarning("confirmação do pedido %lld ignorada: %s", static_cast<long long>(erpId),
                     qUtf8Printable(LogText::failure(e)));
        }
    };
    for (qsizetype inicio = 0; inicio < ordem.size(); inicio += 50) {
        const QList<qint64> grupo = ordem.mid(inicio, 50);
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
            DrevantReauthRequiredException::rethrowIfReauth(e);
            qWarning("confirmação: lote de pedidos sem resposta: %s", qUtf8Printable(LogText::failure(e)));
        }
        if (registros) {
            for (const QJsonValue &valor : *registros) {
                const QJsonObject record = valor.toObject();
                const auto id = Api::_parseIntApi(record.value(QStringLiteral("id")));
                if (id && indice.contains(*id))
                    tentar(*id, record, true);
            }
            continue;
        }
        for (const qint64 id : grupo) {
            try {
                const QJsonObject answer = api.get(caminhoPedido(id));
                exigirSucesso(answer, QString());
                if (const auto record = dataObjeto(answer))
                    tentar(id, *record, false);
            } catch (const std::exception &e) {
                DrevantReauthRequiredException::rethrowIfReauth(e);
                if (naoEncontrado(e))
                    continue;
                contagem.complete = false;
                qWarning("confirmação do pedido %lld sem resposta: %s", static_cast<long long>(id),
                         qUtf8Printable(LogText::failure(e)));
            }
        }
    }
}

} // namespace

void SyncPedidosEnviarApi::_tentarAtualizarPedidoLocalComCodigoHadrel(
    DatabaseHelper &db, DrevantApiService &api, qint64 idPessoa, const Pedido &local,
    const QJsonObject &record, const Clock &clock, SyncCount *contagem, bool lerInteira) {
    const auto codigoApp = _apiIdPedidoApp(record);
    if (!codigoApp || codigoApp->trimmed() != textoCodigo(local.codigo) || !local.id)
        return;
    const auto vendedor = _apiIdVendedor(record);
    if (vendedor && *vendedor != idPessoa)
        return;
    const auto erpCodigo = _apiCodPedVendaHadrel(record);
    const auto erpId = _apiIdPedVendaHadrel(record);
    if (_apiSyncStatus(record) != QStringLiteral("synced") || !erpCodigo || !erpId)
        return;
    if (emDia(local, *erpId, *erpCodigo, record))
        return;
    SyncCount semContagem;
    mesclarConfirmado(db, api, local, record, clock, contagem ? *contagem : semContagem, lerInteira);
}

SyncCount SyncPedidosEnviarApi::atualizarPedidosComDadosHadrel(DatabaseHelper &db, DrevantApiService &api,
                                                               qint64 idPessoa, const Clock &clock) {
    // Each phase on its own: a failure (a rate limit too) ends only it, and the pass is
    // incomplete; a session that ended ends the run.
    const SyncPedidosClientesDoErp::Execucao clientesDoErp; // the run's, else this pass's
    SyncCount contagem;
    try {
        fase1(db, api, idPessoa, clock, contagem);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        contagem.complete = false;
        qWarning("confirmação de pedidos (recentes) interrompida: %s", qUtf8Printable(LogText::failure(e)));
    }
    try {
        fase2(db, api, idPessoa, clock, contagem);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        contagem.complete = false;
        qWarning("confirmação de pedidos (sem código) interrompida: %s", qUtf8Printable(LogText::failure(e)));
    }
    return contagem;
}

SyncCount SyncPedidosEnviarApi::enviarCancelamentos(DatabaseHelper &db, DrevantApiService &api,
                                                    const Clock &clock) {
    QList<Pedido> cancelados;
    for (const Pedido &p : db.getAllPedidos())
        if (p.id && p.cancelamentoPorEnviar())
            cancelados.append(p);
    SyncCount contagem;
    for (const Pedido &p : cancelados) {
        std::optional<qint64> servidorId;
        bool achado = false; // the server holds the order under its code
        const QString registro =
            QStringLiteral("Cancelamento do pedido %1 (código %2)").arg(*p.id).arg(textoCodigo(p.codigo));
        try {
            // Whether the server may still hold the order: only a look-up answered with
            // "success" that finds nothing says it has none under this code.
            std::optional<QString> buscaRecusada;
            QString idLido;
            if (const QString codigo = textoCodigo(p.codigo); !codigo.isEmpty()) {
                if (const auto record = _buscarPedidoApiPorCodigo(api, codigo, &buscaRecusada)) {
                    achado = true;
                    // Cancelled there already (a DELETE whose answer was lost, the office): done,
                    // with nothing to send.
                    if (cancelStatus(_apiPedidoStatus(*record))) {
                        gravarCancelamento(db, *p.id, clock);
                        qInfo().noquote() << "[SYNC API]" << registro
                                          << "dado como feito: o servidor já tem o pedido cancelado";
                        const std::optional<QDateTime> tempo = servidorTempo(*record);
                        tomarCopiaCancelada(db, api, *p.id, *record,
                                            !tempo || !p.servidorUpdatedAt || *p.servidorUpdatedAt < *tempo,
                                            clock, contagem);
                        continue;
                    }
                    const QJsonValue id = record->value(QStringLiteral("id"));
                    servidorId = _parseIntApi(id);
                    idLido = JsonValues::toDisplayText(id).left(40);
                }
            }
            const auto semResposta = [&] { return PlainError(kFalhaBusca + *buscaRecusada); };
            QString caminho;
            if (servidorId) {
                caminho = caminhoPedido(*servidorId);
                SyncPedidosCopia::esquecer(*servidorId);
            } else if (p.idPedVendaHadrel)
                caminho = caminhoPedido(*p.idPedVendaHadrel) + QStringLiteral("?hadrelId=true");
            else if (buscaRecusada && !achado)
                throw semResposta();
            else if (achado)
                // The server holds the order, under an id no request can carry: it may still be
                // shipped, so the cancellation waits, and says why, until the server answers one.
                // The next run meets the same id: the office settles it.
                throw IdNaoNumerico(idLido);
            else
                continue; // the server never had it: nothing to cancel there
            try {
                exigirAceite(api.del(caminho), QString());
            } catch (const std::exception &e) {
                // Not found by its code and answered, by the API itself, that no order has
                // its ERP id: the ERP does not hold it, so nothing there can be shipped or
                // billed. Sending it again would meet the same answer on every run. After a
                // look-up that failed, the ERP id may name no order while the code does.
                if (achado || !naoEncontrado(e))
                    throw;
                if (buscaRecusada)
                    throw semResposta();
                gravarCancelamento(db, *p.id, clock);
                qInfo().noquote() << "[SYNC API]" << registro
                                  << "dado como feito: o servidor não tem o pedido:" << LogText::failure(e);
                continue;
            }
            gravarCancelamento(db, *p.id, clock);
            ++contagem.count;
            // The entry found before the DELETE is the copy before it: the copy is read anew.
            if (servidorId)
                tomarCopiaCancelada(db, api, *p.id, {{QStringLiteral("id"), *servidorId}}, true, clock,
                                    contagem);
        } catch (const std::exception &e) {
            const TipoMotivo tipo =
                SyncRecusas::contarFalha(e, registro, contagem, nomeParaVendedor(db, p, true), true, p.id);
            // The order says why its cancellation still waits, where the seller sees it; only
            // when the server knows the order (a look-up that failed may have been about one it
            // never had).
            if (achado || servidorId || p.idPedVendaHadrel)
                gravarMotivoCancelamento(db, *p.id, SyncRecusas::texto(e), tipo);
        }
    }
    return contagem;
}
