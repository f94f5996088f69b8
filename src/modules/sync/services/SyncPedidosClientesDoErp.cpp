#include "modules/sync/services/SyncPedidosClientesDoErp.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesApi.h"
#include "modules/sync/services/SyncPedidosApi.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "utils/LogText.h"

#include <QJsonArray>

using namespace pedidosenviar;

std::optional<QList<Cliente>>
SyncPedidosClientesDoErp::buscar(DrevantApiService &api, const QList<qint64> &idsPessoa, const Clock &clock) {
    QJsonArray ids;
    for (const qint64 id : idsPessoa)
        ids.append(id);
    const QJsonObject answer = api.post(QStringLiteral("clientes/dados-completos-batch"),
                                        QJsonObject{{QStringLiteral("idPessoas"), ids}});
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (!sucesso(answer) || !data.isObject())
        return std::nullopt;
    QList<Cliente> clientes;
    for (const QJsonValue &entrada : data.toObject().value(QStringLiteral("clientes")).toArray()) {
        if (!entrada.isObject())
            continue;
        Cliente cliente = SyncClientesApi::mapApiClienteToModel(entrada, clock);
        // One client asked is the one answered, as its person id or not.
        if (!cliente.idPessoa && idsPessoa.size() == 1)
            cliente.idPessoa = idsPessoa.first();
        if (cliente.idPessoa && idsPessoa.contains(*cliente.idPessoa))
            clientes.append(cliente);
    }
    return clientes;
}

qint64 SyncPedidosClientesDoErp::guardar(DatabaseHelper &db, qint64 idPessoa, const Cliente &recebido) {
    return db.database()->transaction([&] {
        std::optional<Cliente> local = db.getClienteByIdPessoa(idPessoa);
        if (!local && digitos(recebido.cnpj).size() == 14)
            local = db.getClienteByCnpj(*recebido.cnpj);
        if (!local && digitos(recebido.cpf).size() == 11)
            local = db.getClienteByCpf(*recebido.cpf);
        if (!local) {
            Cliente novo = recebido;
            novo.idPessoa = idPessoa;
            return db.insertCliente(novo);
        }
        if (!local->idPessoa)
            db.database()->update(QStringLiteral("UPDATE clientes SET id_pessoa = ? WHERE id = ?"),
                                  {idPessoa, *local->id});
        return *local->id;
    });
}

QList<qint64> SyncPedidosClientesDoErp::emFalta(SyncPedidosRegistro::Consultas &consultas,
                                                const QList<QJsonObject> &copias,
                                                const QSet<qint64> &perguntados) {
    QList<qint64> ids;
    for (const QJsonObject &copia : copias) {
        const std::optional<qint64> pessoa = SyncPedidosApi::_intValue(copia, "idCliente", "id_cliente");
        if (pessoa && !ids.contains(*pessoa) && !perguntados.contains(*pessoa) &&
            !consultas.clientePorPessoa(*pessoa))
            ids.append(*pessoa);
    }
    return ids;
}

void SyncPedidosClientesDoErp::trazer(DatabaseHelper &db, DrevantApiService &api,
                                      SyncPedidosRegistro::Consultas &consultas,
                                      const QList<qint64> &idsPessoa, const Clock &clock,
                                      QSet<qint64> *perguntados) {
    if (idsPessoa.isEmpty())
        return;
    const std::optional<QList<Cliente>> recebidos = buscar(api, idsPessoa, clock);
    if (!recebidos)
        throw PlainError(QStringLiteral("Clientes do ERP sem resposta legível."));
    if (perguntados)
        for (const qint64 id : idsPessoa)
            perguntados->insert(id);
    for (const Cliente &recebido : *recebidos) {
        guardar(db, *recebido.idPessoa, recebido);
        consultas.esquecerCliente(*recebido.idPessoa);
    }
}

bool SyncPedidosClientesDoErp::trazerDaCopia(DatabaseHelper &db, DrevantApiService &api,
                                             SyncPedidosRegistro::Consultas &consultas,
                                             const QJsonObject &copia, const Clock &clock) {
    try {
        trazer(db, api, consultas, emFalta(consultas, {copia}), clock);
        return true;
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        qWarning("pedido %lld: cliente do ERP não lido: %s",
                 static_cast<long long>(copia.value(QStringLiteral("id")).toInteger()),
                 qUtf8Printable(LogText::failure(e)));
        return false;
    }
}
