/*
 * Asks the server, in batches, for clients known by ERP person id, stores what it gives through
 * SyncClientesApi and reduces the outcome to one Resposta per id. trazerDaCopia and
 * trazerParaConsultas lead into trazer, which splits the ids and settles failures; pedir makes one
 * request through buscar and sorts its ids. The answers, the reasons and the rate-limit flag sit
 * in the thread's current Execucao, which has to exist before pedir runs, so trazer creates one
 * when the run has none.
 */
#include "modules/sync/services/SyncPedidosClientesDoErp.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesApi.h"
#include "modules/sync/services/SyncPedidosApi.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "platform/StopFlag.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/RateLimitException.h"
#include "utils/LogText.h"

#include <QJsonArray>

#include <algorithm>

using namespace pedidosenviar;

namespace {

// One pointer per thread, so runs on different threads never share answers. It points at an object
// the holder owns, and is null while no Execucao lives on the thread.
thread_local SyncPedidosClientesDoErp::Execucao *execucaoAtual = nullptr;

const QString kEndpoint = QStringLiteral("clientes/dados-completos-batch");

QString lista(const QList<qint64> &ids) {
    QStringList textos;
    for (const qint64 id : ids)
        textos << QString::number(id);
    return textos.join(QStringLiteral(", "));
}

// The server refusing a request as too large, by its exception or its words.
bool grandeDemais(const std::exception &e) {
    // The type is tested first; the text catches the same refusal when it arrives as another
    // exception type.
    if (dynamic_cast<const PayloadTooLargeException *>(&e))
        return true;
    const QString texto = LogText::failure(e);
    return texto.contains(QLatin1String("Payload muito grande")) ||
           texto.contains(QLatin1String("PAYLOAD_TOO_LARGE"));
}

} // namespace

// Only the first Execucao on a thread installs itself. A nested one records that it did not, and
// its own maps stay empty because all access goes through execucaoAtual.
SyncPedidosClientesDoErp::Execucao::Execucao()
    : anterior_(execucaoAtual)
    , instalada_(execucaoAtual == nullptr) {
    if (instalada_)
        execucaoAtual = this;
}

SyncPedidosClientesDoErp::Execucao::~Execucao() {
    // A nested instance must leave the pointer alone, or the outer run would lose its answers
    // halfway.
    if (instalada_)
        execucaoAtual = anterior_;
}

std::optional<QList<Cliente>>
SyncPedidosClientesDoErp::buscar(DrevantApiService &api, const QList<qint64> &idsPessoa, const Clock &clock) {
    QJsonArray ids;
    for (const qint64 id : idsPessoa)
        ids.append(id);
    const QJsonObject answer = api.post(kEndpoint, QJsonObject{{QStringLiteral("idPessoas"), ids}});
    const QJsonValue data = answer.value(QStringLiteral("data"));
    // No value and an empty list mean different things to pedir: the first makes each id
    // semResposta, the second leaves the ids to end as desconhecido.
    if (!sucesso(answer) || !data.isObject())
        return std::nullopt;
    QList<Cliente> clientes;
    for (const QJsonValue &entrada : data.toObject().value(QStringLiteral("clientes")).toArray()) {
        if (!entrada.isObject())
            continue;
        Cliente cliente;
        try {
            cliente = SyncClientesApi::mapApiClienteToModel(entrada, clock);
        } catch (const std::exception &e) {
            // The server's record, not the way to it: asked again, it would come back the same.
            qWarning("clientes do ERP: cliente ilegível ignorado: %s", qUtf8Printable(LogText::failure(e)));
            continue;
        }
        // With one id asked, the first record lacking a person id can only belong to that id. With
        // several there is no telling whose it is, so it falls to the next check and is dropped.
        if (!cliente.idPessoa && idsPessoa.size() == 1 && clientes.isEmpty())
            cliente.idPessoa = idsPessoa.first();
        if (!cliente.idPessoa || !idsPessoa.contains(*cliente.idPessoa))
            continue;
        // Of two records for the same person, the first one is kept.
        if (std::any_of(clientes.cbegin(), clientes.cend(),
                        [&](const Cliente &c) { return c.idPessoa == cliente.idPessoa; }))
            continue;
        clientes.append(cliente);
    }
    return clientes;
}

// Either gives every id of the request an answer or throws before giving any, so trazer can repeat
// the same ids in smaller parts or mark them all as failed.
void SyncPedidosClientesDoErp::pedir(DatabaseHelper &db, DrevantApiService &api,
                                     const QList<qint64> &idsPessoa, const Clock &clock,
                                     QHash<qint64, Resposta> &respostas) {
    // Kept outside the try below: a failed request has to reach trazer, which alone decides
    // between smaller parts and falhou.
    const std::optional<QList<Cliente>> recebidos = buscar(api, idsPessoa, clock);
    // An answer that came while the run was asked to stop is not kept.
    StopFlag::throwIfRaised();
    const auto responder = [&](Resposta resposta) {
        for (const qint64 id : idsPessoa)
            respostas.insert(id, resposta);
    };
    if (!recebidos) {
        qWarning("clientes do ERP %s: resposta sem sucesso ou sem dados", qPrintable(lista(idsPessoa)));
        responder(Resposta::semResposta);
        return;
    }
    SyncClientesApi::Guardados guardados;
    try {
        guardados = SyncClientesApi::guardarClientesDoErp(db, *recebidos, clock);
    } catch (const std::exception &e) {
        qWarning("clientes do ERP %s: não gravados: %s", qPrintable(lista(idsPessoa)),
                 qUtf8Printable(LogText::failure(e)));
        // A failed write counts as falhou for the whole request, which trazer does not remember,
        // so a later path may ask for these ids again.
        responder(Resposta::falhou);
        return;
    }
    for (const qint64 id : idsPessoa) {
        if (guardados.locais.contains(id)) {
            respostas.insert(id, Resposta::trazido);
        } else if (const auto motivo = guardados.naoGuardados.constFind(id);
                   motivo != guardados.naoGuardados.cend()) {
            respostas.insert(id, Resposta::naoGuardado);
            // trazer holds an Execucao for as long as it calls here, so the pointer is not null.
            execucaoAtual->motivos_.insert(id, *motivo);
        } else {
            respostas.insert(id, Resposta::desconhecido);
        }
    }
}

QString SyncPedidosClientesDoErp::motivo(qint64 idPessoa) {
    return execucaoAtual ? execucaoAtual->motivos_.value(idPessoa) : QString();
}

QHash<qint64, SyncPedidosClientesDoErp::Resposta>
SyncPedidosClientesDoErp::trazer(DatabaseHelper &db, DrevantApiService &api, const QList<qint64> &idsPessoa,
                                 const Clock &clock) {
    const Execucao propria; // this call's memory, when the run keeps none
    // Refers to the outer run's map when there is one, otherwise to that of propria, which lives
    // until this method returns.
    QHash<qint64, Resposta> &daExecucao = execucaoAtual->respostas_;
    QList<qint64> novos;
    for (const qint64 id : idsPessoa)
        if (!daExecucao.contains(id) && !novos.contains(id))
            novos.append(id);

    QHash<qint64, Resposta> respostas;
    bool &limitado = execucaoAtual->limitado_; // after a rate limit, nothing more is asked this run
    const auto falhar = [&](const QList<qint64> &ids, const std::exception &e) {
        // An ended session leaves trazer at once, before the merge below, so answers gathered
        // earlier in this call are not remembered by the run.
        DrevantReauthRequiredException::rethrowIfReauth(e);
        // Once set, the flag stays set for the rest of the run, whatever later failures are.
        limitado = limitado || dynamic_cast<const RateLimitException *>(&e);
        qWarning("clientes do ERP %s: pedido falhou: %s", qPrintable(lista(ids)),
                 qUtf8Printable(LogText::failure(e)));
        for (const qint64 id : ids)
            respostas.insert(id, Resposta::falhou);
    };
    // mid() cuts the last batch short: 120 new ids go as 50, 50 and 20.
    for (qsizetype inicio = 0; inicio < novos.size(); inicio += kLote) {
        const QList<qint64> lote = novos.mid(inicio, kLote);
        // These ids get falhou without a request. Since that is not remembered, a later run is
        // free to ask for them.
        if (limitado) {
            for (const qint64 id : lote)
                respostas.insert(id, Resposta::falhou);
            continue;
        }
        try {
            pedir(db, api, lote, clock, respostas);
        } catch (const std::exception &e) {
            if (!grandeDemais(e)) {
                falhar(lote, e);
                continue;
            }
            // Too large for the server: the same clients, fewer at a time.
            for (qsizetype parte = 0; parte < lote.size(); parte += kLoteReduzido) {
                const QList<qint64> menor = lote.mid(parte, kLoteReduzido);
                try {
                    // A rate limit met by an earlier part stops the remaining ones; throwing sends
                    // them through the same falhar as a real refusal.
                    if (limitado)
                        throw RateLimitException::standard(clock);
                    pedir(db, api, menor, clock, respostas);
                } catch (const std::exception &e) {
                    falhar(menor, e);
                }
            }
        }
    }
    // Leaving falhou out is what lets the next path ask again; the other answers stand until the
    // run ends.
    for (auto it = respostas.cbegin(); it != respostas.cend(); ++it)
        if (it.value() != Resposta::falhou)
            daExecucao.insert(it.key(), it.value());
    // An id still without an answer was skipped above because the run already had one. That must
    // hold: value() on a missing id would give the enum's first value, trazido.
    for (const qint64 id : idsPessoa)
        if (!respostas.contains(id))
            respostas.insert(id, daExecucao.value(id));
    return respostas;
}

// Only trazido and desconhecido pass, so a client the server does not know counts as answered. An
// empty map gives true.
bool SyncPedidosClientesDoErp::respondidos(const QHash<qint64, Resposta> &respostas) {
    return std::none_of(respostas.cbegin(), respostas.cend(), [](Resposta r) {
        return r == Resposta::semResposta || r == Resposta::naoGuardado || r == Resposta::falhou;
    });
}

// Keeps the order in which the copies first name each client. The look-up comes last in the
// condition, so an id already listed is not looked up again.
QList<qint64> SyncPedidosClientesDoErp::emFalta(SyncPedidosRegistro::Consultas &consultas,
                                                const QList<QJsonObject> &copias) {
    QList<qint64> ids;
    for (const QJsonObject &copia : copias) {
        const std::optional<qint64> pessoa = SyncPedidosApi::_intValue(copia, "idCliente", "id_cliente");
        if (pessoa && !ids.contains(*pessoa) && !consultas.clientePorPessoa(*pessoa))
            ids.append(*pessoa);
    }
    return ids;
}

bool SyncPedidosClientesDoErp::trazerParaConsultas(DatabaseHelper &db, DrevantApiService &api,
                                                   SyncPedidosRegistro::Consultas &consultas,
                                                   const QList<qint64> &idsPessoa, const Clock &clock) {
    if (idsPessoa.isEmpty())
        return true;
    const Execucao propria; // keeps the reasons below, when the run keeps none
    const QHash<qint64, Resposta> respostas = trazer(db, api, idsPessoa, clock);
    // Covers answers the run already had as well as new ones, so consultas also hears of clients
    // brought by an earlier path.
    for (auto it = respostas.cbegin(); it != respostas.cend(); ++it) {
        if (it.value() == Resposta::trazido)
            consultas.esquecerCliente(it.key());
        else if (it.value() == Resposta::naoGuardado)
            consultas.clienteNaoGuardado(it.key(), motivo(it.key()));
    }
    return respondidos(respostas);
}

// True also when the copy names no client or one already here, since nothing is then asked. False
// is no error: it tells the caller that the client was not settled.
bool SyncPedidosClientesDoErp::trazerDaCopia(DatabaseHelper &db, DrevantApiService &api,
                                             SyncPedidosRegistro::Consultas &consultas,
                                             const QJsonObject &copia, const Clock &clock) {
    try {
        if (trazerParaConsultas(db, api, consultas, emFalta(consultas, {copia}), clock))
            return true;
        qWarning("pedido %lld: cliente do ERP não trazido; a cópia é julgada sem ele",
                 static_cast<long long>(copia.value(QStringLiteral("id")).toInteger()));
    } catch (const std::exception &e) {
        // An ended session must still reach the caller; other standard exceptions end here as a
        // log line and false, so one order's client does not stop the rest.
        DrevantReauthRequiredException::rethrowIfReauth(e);
        qWarning("pedido %lld: cliente do ERP não lido: %s",
                 static_cast<long long>(copia.value(QStringLiteral("id")).toInteger()),
                 qUtf8Printable(LogText::failure(e)));
    }
    return false;
}
