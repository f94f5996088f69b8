#include "modules/sync/services/SyncPedidosApi.h"

#include "database/DatabaseHelper.h"
#include "modules/order/PedidoClienteSnapshot.h"
#include "modules/order/PedidoEnviado.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncPedidosClientesDoErp.h"
#include "modules/sync/services/SyncPedidosCopia.h"
#include "modules/sync/services/SyncPedidosDesfecho.h"
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "modules/sync/services/SyncPedidosLado.h"
#include "modules/sync/services/SyncPedidosRegistro.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "utils/LogText.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>

#include <cmath>

namespace {

using Api = SyncPedidosApi;
using Records = SyncPedidosEnviarApi;

constexpr int kPagina = 100;
constexpr int kLote = 50;
const QString kPedidos = QStringLiteral("pedidos");

// Ends the download quietly with the count so far (no rate-limit mark in its text).
class ListaInvalida : public std::runtime_error {
public:
    ListaInvalida()
        : std::runtime_error("lista de pedidos com id que não é inteiro") {}
};

QString chaveCodigo(const std::optional<QString> &codigo) {
    return codigo.value_or(QString()).trimmed().toLower();
}

// The local orders by ERP id and by app code (trimmed, lower-cased); the first order in the
// newest-first listing wins, as a scan of that listing would find it.
class IndicePedidos {
public:
    explicit IndicePedidos(DatabaseHelper &db) {
        for (const Pedido &p : db.getAllPedidos())
            registrar(p);
    }
    void registrar(const Pedido &p) {
        if (!p.id)
            return;
        if (p.idPedVendaHadrel && !porErp_.contains(*p.idPedVendaHadrel))
            porErp_.insert(*p.idPedVendaHadrel, *p.id);
        if (const QString c = chaveCodigo(p.codigo); !c.isEmpty() && !porCodigo_.contains(c))
            porCodigo_.insert(c, *p.id);
    }
    // After an update whose ERP id changed: the old id no longer leads to this order.
    void atualizar(const Pedido &antes, const Pedido &depois) {
        if (antes.idPedVendaHadrel != depois.idPedVendaHadrel && antes.idPedVendaHadrel &&
            porErp_.value(*antes.idPedVendaHadrel) == antes.id.value_or(-1))
            porErp_.remove(*antes.idPedVendaHadrel);
        registrar(depois);
    }
    std::optional<qint64> porErp(qint64 erpId) const {
        return porErp_.contains(erpId) ? std::optional(porErp_.value(erpId)) : std::nullopt;
    }
    std::optional<qint64> porCodigo(const QString &codigo) const {
        const QString c = chaveCodigo(codigo);
        return porCodigo_.contains(c) ? std::optional(porCodigo_.value(c)) : std::nullopt;
    }
    void esquecer(qint64 idLocal) {
        for (auto it = porErp_.begin(); it != porErp_.end();)
            it = it.value() == idLocal ? porErp_.erase(it) : std::next(it);
        for (auto it = porCodigo_.begin(); it != porCodigo_.end();)
            it = it.value() == idLocal ? porCodigo_.erase(it) : std::next(it);
    }

private:
    QHash<qint64, qint64> porErp_;
    QHash<QString, qint64> porCodigo_;
};

bool emRepouso(const Pedido &p) {
    return p.sincronizado && (p.status == QStringLiteral("sincronizado") || Api::_isClosedStatus(p.status));
}

class Download {
public:
    Download(DatabaseHelper &db, qint64 idPessoa, const Clock &clock)
        : db_(db)
        , idPessoa_(idPessoa)
        , clock_(clock)
        , consultas_(db)
        , indice_(db) {}

    // True when the record was inserted or written.
    bool processar(const QJsonObject &record);
    // The local order a record would meet, when there is one (read outside the page's writes).
    std::optional<Pedido> localDe(const QJsonObject &record) const;
    // The orders the run names, as the home screen's notice lists them.
    const QList<RegistroRecusado> &registros() const { return registros_; }
    // Brings the clients that copies of this seller's orders kept here name and this computer
    // lacks (SyncPedidosClientesDoErp), each asked once a run; whether each got the server's word.
    bool trazerClientes(DrevantApiService &api, const QList<QJsonObject> &detalhes);

private:
    bool inserir(const QJsonObject &record, const Pedido &server);
    bool mesclar(const QJsonObject &record, const Pedido &local, bool porCodigo);

    DatabaseHelper &db_;
    qint64 idPessoa_;
    const Clock &clock_;
    SyncPedidosRegistro::Consultas consultas_;
    IndicePedidos indice_;
    QList<RegistroRecusado> registros_;
    SyncPedidosClientesDoErp::Execucao clientesDoErp_; // the run's, else this download's
};

bool Download::trazerClientes(DrevantApiService &api, const QList<QJsonObject> &detalhes) {
    QList<qint64> ids;
    for (const QJsonObject &record : detalhes) {
        const QList<qint64> emFalta = SyncPedidosClientesDoErp::emFalta(consultas_, {record});
        if (emFalta.isEmpty() || ids.contains(emFalta.first()))
            continue;
        if (const auto vendedor = Api::_intValue(record, "idVendedor", "id_vendedor");
            vendedor && *vendedor != idPessoa_)
            continue;
        if (localDe(record)) // an order new here keeps to the clients this computer has
            ids.append(emFalta.first());
    }
    return SyncPedidosClientesDoErp::trazerParaConsultas(db_, api, consultas_, ids, clock_);
}

std::optional<Pedido> Download::localDe(const QJsonObject &record) const {
    std::optional<qint64> idLocal;
    if (const auto erpId = Api::_intValue(record, "idPedVendaHadrel", "id_ped_venda_hadrel"))
        idLocal = indice_.porErp(*erpId);
    if (!idLocal)
        if (const auto codigo = Api::_stringValue(record, "idPedidoApp", "id_pedido_app"))
            idLocal = indice_.porCodigo(*codigo);
    return idLocal ? db_.getPedido(*idLocal) : std::nullopt;
}

bool Download::processar(const QJsonObject &record) {
    if (const auto vendedor = Api::_intValue(record, "idVendedor", "id_vendedor");
        vendedor && *vendedor != idPessoa_)
        return false;

    std::optional<qint64> idLocal;
    bool porCodigo = false;
    if (const auto erpId = Api::_intValue(record, "idPedVendaHadrel", "id_ped_venda_hadrel"))
        idLocal = indice_.porErp(*erpId);
    if (!idLocal) {
        const auto codigo = Api::_stringValue(record, "idPedidoApp", "id_pedido_app");
        if (codigo && (idLocal = indice_.porCodigo(*codigo)))
            porCodigo = true;
    }
    std::optional<Pedido> local;
    if (idLocal) {
        local = db_.getPedido(*idLocal);
        if (!local) { // removed here since the index was built
            indice_.esquecer(*idLocal);
            porCodigo = false;
        }
    }
    if (!local)
        return inserir(record,
                       SyncPedidosRegistro::lerPedido(consultas_, record, std::nullopt, clock_).pedido);

    const auto pessoa = consultas_.pessoaDoVendedor(local->idVendedor);
    if (pessoa && *pessoa != idPessoa_)
        return false;
    return mesclar(record, *local, porCodigo);
}

bool Download::inserir(const QJsonObject &record, const Pedido &server) {
    if (server.idCliente == 0)
        return false; // the client is not on this device
    if (server.idLoja == 0 || server.idVendedor == 0) {
        qWarning().noquote() << "⚠️ [SYNC PEDIDOS] pedido" << server.codigo.value_or(QString())
                             << "sem loja ou vendedor local; ignorado";
        return false;
    }
    // Items first: a record that fails them writes nothing.
    const QList<PedidoItem> itens =
        SyncPedidosRegistro::itensLocais(consultas_, record, 0).value_or(QList<PedidoItem>{});
    Pedido novo = server;
    // What this computer takes of the ERP's order: a later change of the seller's is met with it.
    novo.conteudoEnviado = SyncPedidosLado::doPedido(consultas_, novo, itens, std::nullopt).texto();
    novo.id = db_.database()->transaction([&] {
        const qint64 id = db_.insertPedido(novo);
        for (PedidoItem item : itens) {
            item.idPedido = id;
            db_.insertPedidoItem(item);
        }
        return id;
    });
    indice_.registrar(novo);
    return true;
}

bool Download::mesclar(const QJsonObject &record, const Pedido &local, bool porCodigo) {
    // Most records of a page leave their order as it is: an order at rest whose copy did not change
    // since it was last taken (its change time) is not read further. A dismissal, or a value the
    // copy named that this computer lacked, is read again whatever the times.
    const std::optional<QDateTime> tempo = Api::_parseUpdatedAtIso(record, "updatedAt", "updated_at");
    if (emRepouso(local) && !porCodigo && tempo && local.servidorUpdatedAt &&
        !(*local.servidorUpdatedAt < *tempo) && !local.dispensado() && !local.tipoMotivo() &&
        !SyncPedidosLado::guardaValorSoDoErp(local))
        return false;
    // A record listed without its items that shows the copy the order is in step with was not read
    // whole (below): there is nothing to judge. A whole one serves the rest of the run: the upload
    // and the confirmation pass meet the same copy.
    if (!record.value(QStringLiteral("itens")).isArray()) {
        if (SyncPedidosCopia::emDia(local, record))
            return false;
    } else {
        SyncPedidosCopia::guardar(record);
    }

    const QList<PedidoItem> itens = db_.getPedidoItensByPedido(*local.id);
    const SyncPedidosDesfecho::Desfecho desfecho =
        SyncPedidosDesfecho::decidir(db_, consultas_, local, itens, record, porCodigo, clock_);
    // A change the copy lacks goes first, as the upload's update. An order the copy leaves as it
    // is, read whole because something of it waits (a value of the ERP's this computer lacks), is
    // named as the notice lists it, as the upload names it: the run and the notice agree.
    if (!SyncPedidosDesfecho::gravar(db_, local, itens, desfecho)) {
        if (desfecho.acao == SyncPedidosDesfecho::Desfecho::Acao::nada)
            registros_.append(SyncPedidosDesfecho::registros(db_, local, false));
        return false;
    }
    indice_.atualizar(local, desfecho.pedido);
    registros_.append(SyncPedidosDesfecho::registros(db_, desfecho.pedido, true));
    return true;
}

// The listed ids of a page; a listed order whose "id" is not an integer ends the download.
QList<qint64> idsDaPagina(const QJsonArray &lista) {
    QList<qint64> ids;
    for (const QJsonValue &entrada : lista) {
        const QJsonValue id = entrada.toObject().value(QStringLiteral("id"));
        if (id.isUndefined() || id.isNull())
            continue;
        const double d = id.toDouble();
        if (!id.isDouble() || !std::isfinite(d) || std::trunc(d) != d)
            throw ListaInvalida();
        ids.append(static_cast<qint64>(d));
    }
    return ids;
}

// The full records of one group; throws when the group was not answered.
QList<QJsonObject> detalharLote(DrevantApiService &api, const QList<qint64> &grupo) {
    QJsonArray ids;
    for (const qint64 id : grupo)
        ids.append(id);
    const QJsonObject answer = api.post(QStringLiteral("pedidos/batch"), {{QStringLiteral("ids"), ids}});
    QList<QJsonObject> registros;
    const QJsonValue lista = answer.value(QStringLiteral("data")).toObject().value(kPedidos);
    if (answer.value(QStringLiteral("success")) != QJsonValue(true) || !lista.isArray())
        return registros;
    for (const QJsonValue &r : lista.toArray()) {
        if (!r.isObject())
            throw PlainError(QStringLiteral("Lote de pedidos com registro que não é objeto."));
        registros.append(r.toObject());
    }
    return registros;
}

} // namespace

SyncCount SyncPedidosApi::sincronizarPedidos(DatabaseHelper &db, DrevantApiService &api,
                                             std::optional<qint64> idPessoa, const Clock &clock) {
    if (!idPessoa)
        return 0;
    Download download(db, *idPessoa, clock);
    int total = 0;
    bool lotesCompletos = true;
    SyncPageLoopConfig config{
        .path = kPedidos,
        .limit = kPagina,
        .extraQuery = {{QStringLiteral("idVendedor"), QString::number(*idPessoa)}},
        .listKeys = {QLatin1StringView("pedidos")},
        .errors = SyncPageErrors::standard,
        .what = QStringLiteral("pedidos"),
    };
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &lista, const QJsonObject &) {
            const QList<qint64> ids = idsDaPagina(lista);
            QList<QJsonObject> detalhes;
            for (qsizetype inicio = 0; inicio < ids.size(); inicio += kLote) {
                try {
                    detalhes.append(detalharLote(api, ids.mid(inicio, kLote)));
                } catch (const std::exception &e) {
                    // A rate limit here too: the group's orders wait for the next run.
                    DrevantReauthRequiredException::rethrowIfReauth(e);
                    lotesCompletos = false;
                    qWarning().noquote()
                        << "⚠️ [SYNC PEDIDOS] lote de pedidos ignorado:" << LogText::failure(e);
                }
            }
            // A record of an order kept here is judged and taken whole, items and all: one listed
            // without them is read whole now, before the page's writes, which never wait on the
            // network, unless its header shows the copy the order is in step with. One that cannot
            // be read leaves its order as it is, for the next run.
            for (auto record = detalhes.begin(); record != detalhes.end();) {
                if (record->value(QStringLiteral("itens")).isArray()) {
                    ++record;
                    continue;
                }
                const std::optional<Pedido> local = download.localDe(*record);
                if (!local || SyncPedidosCopia::emDia(*local, *record)) {
                    ++record;
                    continue;
                }
                try {
                    *record = SyncPedidosCopia::inteira(api, *record);
                    ++record;
                } catch (const std::exception &e) {
                    DrevantReauthRequiredException::rethrowIfReauth(e);
                    lotesCompletos = false;
                    qWarning().noquote()
                        << "⚠️ [SYNC PEDIDOS] pedido" << record->value(QStringLiteral("id")).toInteger()
                        << "não lido inteiro:" << LogText::failure(e);
                    record = detalhes.erase(record);
                }
            }
            // A client the office gave an order kept here, that this computer lacks, comes before the
            // page's writes: the order then takes it as the ERP set it. A client not brought (a
            // failure on the way, an answer without its data) leaves those orders as they are, for
            // the next run.
            try {
                if (!download.trazerClientes(api, detalhes))
                    lotesCompletos = false;
            } catch (const std::exception &e) {
                DrevantReauthRequiredException::rethrowIfReauth(e);
                lotesCompletos = false;
                qWarning().noquote() << "⚠️ [SYNC PEDIDOS] clientes do ERP não lidos:"
                                     << LogText::failure(e);
            }
            // The page's orders in one transaction, each order in a savepoint of its own: an order is
            // written whole or not at all, and the disk is flushed once a page, not once an order.
            // All requests of the page have ended by now. The page counts once it is committed.
            int gravados = 0;
            const std::shared_ptr<Database> database = db.database();
            database->transaction([&] {
                for (const QJsonObject &record : std::as_const(detalhes)) {
                    try {
                        if (download.processar(record))
                            ++gravados;
                    } catch (const std::exception &e) {
                        // SQLite itself may have ended the page's transaction (a full disk): then
                        // the page fails, rather than write the next orders outside it.
                        if (!database->inTransaction())
                            throw;
                        qWarning().noquote() << "⚠️ [SYNC PEDIDOS] pedido"
                                             << record.value(QStringLiteral("id")).toInteger()
                                             << "ignorado:" << LogText::failure(e);
                    }
                }
            });
            total += gravados;
        });
    SyncCount contagem{total, end == SyncLoopEnd::lastPage && lotesCompletos};
    contagem.recusas = download.registros();
    return contagem;
}

// ---- Readers ----

namespace {
template <typename T, typename F>
std::optional<T> lerComSegunda(const QJsonObject &record, const QString &key, const QString &key2,
                               F converter) {
    if (auto v = converter(record.value(key)))
        return v;
    if (!key2.isEmpty())
        return converter(record.value(key2));
    return std::nullopt;
}
} // namespace

std::optional<QString> SyncPedidosApi::_stringValue(const QJsonObject &record, const QString &key,
                                                    const QString &key2) {
    return lerComSegunda<QString>(record, key, key2, &Records::_parseStringApi);
}

std::optional<qint64> SyncPedidosApi::_intValue(const QJsonObject &record, const QString &key,
                                                const QString &key2) {
    return lerComSegunda<qint64>(record, key, key2, &Records::_parseIntApi);
}

std::optional<double> SyncPedidosApi::_doubleValue(const QJsonObject &record, const QString &key,
                                                   const QString &key2) {
    return lerComSegunda<double>(record, key, key2, &Records::_parseDoubleApi);
}

std::optional<QDateTime> SyncPedidosApi::_parseUpdatedAtIso(const QJsonObject &record, const QString &key,
                                                            const QString &key2) {
    return lerComSegunda<QDateTime>(record, key, key2, &Records::_parseDateTimeApi);
}

bool SyncPedidosApi::_isCancelStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QStringLiteral("cancelado") || s == QStringLiteral("canceled") ||
           s == QStringLiteral("cancelled");
}

bool SyncPedidosApi::_isClosedStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QStringLiteral("fechado") || s == QStringLiteral("closed");
}

Pedido SyncPedidosApi::_mapApiPedidoToModel(DatabaseHelper &db, const QJsonObject &record,
                                            const std::optional<Pedido> &local, const Clock &clock) {
    SyncPedidosRegistro::Consultas consultas(db);
    return SyncPedidosRegistro::lerPedido(consultas, record, local, clock).pedido;
}

PedidoItem SyncPedidosApi::_mapApiItemToModel(DatabaseHelper &db, const QJsonObject &item, qint64 idPedido) {
    SyncPedidosRegistro::Consultas consultas(db);
    QJsonObject record{{QStringLiteral("itens"), QJsonArray{item}}};
    return SyncPedidosRegistro::itensLocais(consultas, record, idPedido)->first();
}
