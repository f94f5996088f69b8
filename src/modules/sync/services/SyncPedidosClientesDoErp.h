#pragma once

#include "models/Cliente.h"
#include "modules/sync/services/SyncPedidosRegistro.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QList>
#include <QSet>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Clients the ERP names by person id and this computer lacks, brought from the server
// ("clientes/dados-completos-batch") and kept here: found by person id, CNPJ or CPF (one found
// without a person id gets it), else inserted. The office may move an order to such a client: the
// copies of orders kept here that name one bring it before they are judged, so that the order
// takes the office's client as the ERP set it, and the upload links an order whose client row is
// gone the same way.
class SyncPedidosClientesDoErp {
public:
    // The clients the server answers for `idsPessoa`, each with its person id; a client the server
    // does not know is left out. None when the server answered without "success" or its data; a
    // failure on the way throws.
    static std::optional<QList<Cliente>> buscar(DrevantApiService &api, const QList<qint64> &idsPessoa,
                                                const Clock &clock);
    // `recebido`, the server's client with person id `idPessoa`, kept here; its local id. Runs in
    // a transaction of its own, or in the caller's.
    static qint64 guardar(DatabaseHelper &db, qint64 idPessoa, const Cliente &recebido);

    // The person ids of the clients `copias` name that this computer lacks, each once and never
    // one in `perguntados`.
    static QList<qint64> emFalta(SyncPedidosRegistro::Consultas &consultas, const QList<QJsonObject> &copias,
                                 const QSet<qint64> &perguntados = {});
    // Brings and keeps the clients of `idsPessoa` (asked in one request), and tells `consultas`.
    // A request that failed or came without its data throws, with nothing kept; each id joins
    // `perguntados` once answered.
    static void trazer(DatabaseHelper &db, DrevantApiService &api, SyncPedidosRegistro::Consultas &consultas,
                       const QList<qint64> &idsPessoa, const Clock &clock,
                       QSet<qint64> *perguntados = nullptr);
    // The client the copy of an order kept here names, brought before the copy is judged. False
    // when the request failed or came without its data (logged; the copy is judged without it);
    // an ended session throws.
    static bool trazerDaCopia(DatabaseHelper &db, DrevantApiService &api,
                              SyncPedidosRegistro::Consultas &consultas, const QJsonObject &copia,
                              const Clock &clock);
};
