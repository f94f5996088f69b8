#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "services/DrevantApiService.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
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
    Pedido pedido;
    QVariantMap row;
    QList<QVariantMap> itens;
};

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

QString textoFalha(const std::exception &e) {
    if (const auto *rate = dynamic_cast<const RateLimitException *>(&e))
        return rate->mensagem();
    return errorText(e);
}

bool sucesso(const QJsonObject &answer) {
    return answer.value(QStringLiteral("success")) == QJsonValue(true);
}

std::optional<QJsonObject> dataObjeto(const QJsonObject &answer) {
    if (!sucesso(answer) || !answer.value(QStringLiteral("data")).isObject())
        return std::nullopt;
    return answer.value(QStringLiteral("data")).toObject();
}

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
    if (!id.isDouble())
        return std::nullopt;
    const double value = id.toDouble();
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<QDateTime> servidorTempo(const QJsonObject &record) {
    return Api::_parseDateTimeApi(
        Api::_apiValue(record, {"updatedAt", "updated_at", "sourceUpdatedAt", "source_updated_at"}));
}

// The order list of a look-up answer; with objetoApenas a list-shaped "data" counts as none.
QJsonArray listaPedidos(const QJsonObject &answer, bool objetoApenas = false) {
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (data.isObject())
        return data.toObject().value(kPedidos).toArray();
    if (data.isArray() && !objetoApenas)
        return data.toArray();
    return {};
}

DrevantApiService::QueryParams consulta(const QString &key, const QString &codigo) {
    return {{key, codigo}, {QStringLiteral("limit"), QStringLiteral("1")}};
}

const QString kFalhaBusca = QStringLiteral("Erro ao buscar pedido na API: ");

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

bool mesmoCodigo(const QJsonObject &record, const QString &codigo) {
    const auto app = Api::_apiIdPedidoApp(record);
    return app && app->trimmed().toLower() == codigo.trimmed().toLower();
}

bool sincronizado(const QJsonObject &record) {
    return Api::_apiSyncStatus(record) == QStringLiteral("synced");
}

QString caminhoPedido(qint64 id) {
    return kPedidos + QLatin1Char('/') + QString::number(id);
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
            resultado.erroEnvio = Api::_apiSyncError(*record);
            if (const auto tempo = servidorTempo(*record))
                resultado.servidorUpdatedAt = tempo;
        }
    } catch (const std::exception &e) {
        qWarning("pedido %lld: leitura após atualizar falhou: %s",
                 static_cast<long long>(*snapshot.pedido.id), e.what());
    }
    resultado.ultimaSincronizacao = clock.now();
    resultado.alteradoViaErp = false;
    gravarResultado(db, snapshot, resultado);
}

void criar(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot, const QJsonObject &payload,
           const Clock &clock);

// After a "not found" answer to an update: the copy under the app code is updated, or the
// order created.
void fallbackNaoEncontrado(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot,
                           const QString &codigo, const QJsonObject &payload, int &enviados,
                           const Clock &clock) {
    const auto record = buscarPorCodigo(api, codigo, true);
    const auto id = record ? idInteiro(*record) : std::nullopt;
    if (!id) {
        criar(api, db, snapshot, payload, clock);
        ++enviados;
        return;
    }
    api.put(caminhoPedido(*id), payload);
    Pedido resultado = snapshot.pedido;
    resultado.status = QStringLiteral("enviado");
    resultado.sincronizado = false;
    if (const auto erpId = Api::_apiIdPedVendaHadrel(*record))
        resultado.idPedVendaHadrel = erpId;
    if (const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record))
        resultado.codPedVendaHadrel = erpCodigo;
    resultado.erroEnvio.reset();
    resultado.ultimaSincronizacao = clock.now();
    resultado.alteradoViaErp = false;
    gravarResultado(db, snapshot, resultado);
    ++enviados;
}

void criar(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot, const QJsonObject &payload,
           const Clock &clock) {
    const Pedido &pedido = snapshot.pedido;
    try {
        const QJsonObject answer = api.post(kPedidos, payload);
        if (!sucesso(answer))
            throw PlainError(QStringLiteral("Erro ao criar pedido na API: ") + mensagemErro(answer));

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
                // The order is on the server; only its confirmation is unknown.
                qWarning("pedido %lld: leitura após criar falhou: %s",
                         static_cast<long long>(pedido.id.value_or(0)), e.what());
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
        resultado.erroEnvio = erroSync;
        resultado.ultimaSincronizacao = clock.now();
        resultado.alteradoViaErp = false;
        resultado.servidorUpdatedAt.reset();
        gravarResultado(db, snapshot, resultado);
    } catch (const std::exception &e) {
        // A refused duplicate of the app code: the server holds the order already, and a
        // confirmed copy is taken; anything else (the look-up failing included) is the refusal.
        const std::exception_ptr recusa = std::current_exception();
        const QString codigoApp = payload.value(QStringLiteral("idPedidoApp")).toString().trimmed();
        if (!duplicidadeCodigoApp(textoFalha(e)) || codigoApp.isEmpty())
            std::rethrow_exception(recusa);
        std::optional<QJsonObject> record;
        try {
            record = buscarPorCodigo(api, codigoApp);
        } catch (const std::exception &) {
            std::rethrow_exception(recusa);
        }
        if (!record || !mesmoCodigo(*record, codigoApp) || !idInteiro(*record))
            std::rethrow_exception(recusa);
        const auto erpId = Api::_apiIdPedVendaHadrel(*record);
        const auto erpCodigo = Api::_apiCodPedVendaHadrel(*record);
        if (!erpId || !erpCodigo)
            std::rethrow_exception(recusa);
        gravarResultado(db, snapshot,
                        Api::_mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
    }
}

} // namespace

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

QString textoDe(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}
} // namespace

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
        const double d = std::trunc(value.toDouble());
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    bool ok = false;
    const qint64 parsed = textoDe(value).trimmed().toLongLong(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

std::optional<double> SyncPedidosEnviarApi::_parseDoubleApi(const QJsonValue &value) {
    if (ausente(value))
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = textoDe(value).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(parsed) ? std::optional(parsed) : std::nullopt;
}

std::optional<QDateTime> SyncPedidosEnviarApi::_parseDateTimeApi(const QJsonValue &value) {
    if (ausente(value) || !value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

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
std::optional<QString> SyncPedidosEnviarApi::_apiSyncStatus(const QJsonObject &r) {
    const auto s = _parseStringApi(_apiValue(r, {"syncStatus", "sync_status"}));
    return s ? std::optional(s->toLower()) : std::nullopt;
}
std::optional<QString> SyncPedidosEnviarApi::_apiSyncError(const QJsonObject &r) {
    return _parseStringApi(_apiValue(r, {"syncError", "sync_error", "erroEnvio", "erro_envio"}));
}
std::optional<QString> SyncPedidosEnviarApi::_apiPedidoStatus(const QJsonObject &r) {
    const auto s = _parseStringApi(_apiValue(r, {"status"}));
    return s ? std::optional(s->toLower()) : std::nullopt;
}

bool SyncPedidosEnviarApi::temParidade(double local, const std::optional<double> &servidor) {
    return servidor && FinancialPrecision::roundTo(std::abs(local - *servidor)) <= 0.02;
}

bool SyncPedidosEnviarApi::_apiPedidoTerminal(const QJsonObject &record) {
    const auto status = _apiPedidoStatus(record);
    return status == QStringLiteral("fechado") || status == QStringLiteral("cancelado");
}

std::optional<QJsonObject> SyncPedidosEnviarApi::_buscarPedidoApiPorCodigo(DrevantApiService &api,
                                                                           const QString &codigo) {
    const QString code = codigo.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    for (const QString &key : {QStringLiteral("idPedidoApp"), QStringLiteral("id_pedido_app")}) {
        const QJsonObject answer = api.get(kPedidos, consulta(key, code));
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

Pedido SyncPedidosEnviarApi::_mergePedidoConfirmadoComApi(const Pedido &local, const QJsonObject &record,
                                                          qint64 idPedVendaHadrel,
                                                          const QString &codPedVendaHadrel,
                                                          const Clock &clock) {
    Pedido p = local;
    const auto servidorTotal = _apiValorTotal(record);
    const bool paridade = temParidade(local.valorTotal, servidorTotal);
    const bool terminal = _apiPedidoTerminal(record);
    p.status = terminal ? *_apiPedidoStatus(record)
                        : (paridade ? QStringLiteral("sincronizado") : QStringLiteral("enviado"));
    p.sincronizado = terminal || paridade;
    if (terminal)
        p.erroEnvio = _apiSyncError(record);
    else if (paridade)
        p.erroEnvio.reset();
    else
        p.erroEnvio =
            QStringLiteral("Aguardando paridade com Hadrel: TN R$ %1 x Hadrel R$ %2.")
                .arg(QString::number(local.valorTotal, 'f', 2),
                     servidorTotal ? QString::number(*servidorTotal, 'f', 2) : QStringLiteral("N/D"));

    if (const auto v = _parseIntApi(_apiValue(record, {"codFilial", "cod_filial"})))
        p.codFilial = v;
    if (const auto v = _parseIntApi(_apiValue(record, {"idTabelaPreco", "id_tabela_preco"})))
        p.idTabelaPreco = v;
    if (const auto v = _parseDateTimeApi(_apiValue(record, {"dataPedido", "data_pedido"})))
        p.dataPedido = *v;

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
    if (!observacoes.isUndefined()) {
        if (!observacoes.isString())
            throw PlainError(QStringLiteral("Observações do pedido no servidor não são texto."));
        p.observacoes = observacoes.toString();
    }

    p.ultimaSincronizacao = clock.now();
    p.idPedVendaHadrel = idPedVendaHadrel;
    p.codPedVendaHadrel = codPedVendaHadrel;
    p.servidorUpdatedAt = servidorTempo(record).value_or(clock.now());
    p.alteradoViaErp = false;
    return p;
}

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

    if (!pedido.idPedVendaHadrel) {
        try {
            const auto record = buscarPorCodigo(api, codigo);
            if (record && mesmoCodigo(*record, codigo)) {
                const auto erpId = _apiIdPedVendaHadrel(*record);
                const auto erpCodigo = _apiCodPedVendaHadrel(*record);
                if (idPessoa && _apiIdVendedor(*record) == idPessoa && idInteiro(*record) && erpId &&
                    erpCodigo) {
                    gravarResultado(db, snapshot,
                                    _mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
                    ++enviados;
                    return;
                }
            }
            criar(api, db, snapshot, payload, clock);
            ++enviados;
        } catch (const std::exception &e) {
            SyncPedidosUtils::registrarErroSincronizacao(db, pedido, textoFalha(e), {}, clock);
        }
        return;
    }

    try {
        std::optional<QJsonObject> record = _buscarPedidoApiPorCodigo(api, codigo);
        if (!record) {
            const QJsonObject answer = api.get(caminhoPedido(*pedido.idPedVendaHadrel));
            exigirSucesso(answer, QStringLiteral("Erro ao ler pedido na API: "));
            record = dataObjeto(answer);
        }
        if (!record) {
            criar(api, db, snapshot, payload, clock);
            ++enviados;
            return;
        }
        const auto erpId = _apiIdPedVendaHadrel(*record);
        const auto erpCodigo = _apiCodPedVendaHadrel(*record);
        if (sincronizado(*record) && _apiPedidoTerminal(*record) && erpId && erpCodigo) {
            gravarResultado(db, snapshot,
                            _mergePedidoConfirmadoComApi(pedido, *record, *erpId, *erpCodigo, clock));
            ++enviados;
            return;
        }
        const qint64 alvo = idInteiro(*record).value_or(*pedido.idPedVendaHadrel);
        api.put(caminhoPedido(alvo), payload);
        gravarAposAtualizar(api, db, snapshot, alvo, clock);
        ++enviados;
    } catch (const std::exception &e) {
        const QString texto = textoFalha(e);
        if (texto.contains(QStringLiteral("já sincronizado")) ||
            texto.contains(QStringLiteral("SYNCED_ORDER")))
            return;
        if (texto.contains(QStringLiteral("404")) || texto.contains(QStringLiteral("não encontrado")) ||
            texto.contains(QStringLiteral("NOT_FOUND"))) {
            try {
                fallbackNaoEncontrado(api, db, snapshot, codigo, payload, enviados, clock);
            } catch (const std::exception &fallback) {
                SyncPedidosUtils::registrarErroSincronizacao(db, pedido, textoFalha(fallback), {}, clock);
            }
            return;
        }
        SyncPedidosUtils::registrarErroSincronizacao(db, pedido, texto, {}, clock);
    }
}
