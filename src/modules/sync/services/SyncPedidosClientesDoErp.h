#pragma once

#include "models/Cliente.h"
#include "modules/sync/services/SyncPedidosRegistro.h"
#include "platform/Clock.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Clients the ERP names by person id and this computer lacks, brought from the server
// ("clientes/dados-completos-batch") and kept here by the client download's own rule
// (SyncClientesApi::guardarClientesDoErp). The office may move an order to such a client: the
// copies of orders kept here that name one bring it before they are judged (the order download,
// the upload's look-ups, the confirmation pass), so that the order takes the office's client as
// the ERP set it; and the upload links an order whose client row is gone the same way.
//
// The server takes at most 50 ids a request: the ids go 50 a request, and a request it refuses
// as too large goes again 10 ids at a time. A run asks the server about each client once: what
// it answered serves every later path of the run (Execucao). A request that failed on the way
// answered nothing, and the next path that needs the client asks again; after a rate limit,
// nothing more is asked in the run.
class SyncPedidosClientesDoErp {
public:
    static constexpr int kLote = 50;
    static constexpr int kLoteReduzido = 10;

    // What a run learnt of a client it asked for.
    enum class Resposta {
        trazido,      // the server gave it, and it is kept here
        desconhecido, // the server answered without it: it knows no such client (or gave one the
                      // keeping rule leaves out)
        semResposta,  // the server answered without "success" or without its data
        naoGuardado,  // the server gave it, and it cannot be kept here (motivo())
        falhou,       // the request failed on the way, or the client could not be written here
    };

    // The answers of one run, for the thread while it lives: the order step holds one, so that
    // the download, the upload and the confirmation pass ask for a client once between them. One
    // made while another lives leaves that one in place; with none, each call keeps its own.
    class [[nodiscard]] Execucao {
    public:
        Execucao();
        ~Execucao();
        Execucao(const Execucao &) = delete;
        Execucao &operator=(const Execucao &) = delete;

    private:
        friend class SyncPedidosClientesDoErp;
        QHash<qint64, Resposta> respostas_; // the server's answers (never falhou)
        QHash<qint64, QString> motivos_;    // why each client not kept was not
        bool limitado_ = false;             // the server asked for a pause
        Execucao *anterior_ = nullptr;
        bool instalada_ = false;
    };

    // Brings and keeps the clients of `idsPessoa` the server has not answered for in this run; the
    // answer for each id given (this call's, or the one the run had already). An ended session
    // throws; every other failure is an answer.
    static QHash<qint64, Resposta> trazer(DatabaseHelper &db, DrevantApiService &api,
                                          const QList<qint64> &idsPessoa, const Clock &clock);
    // Whether each client asked for got the server's word and, when it gave the client, was kept
    // (none without an answer, failed, or not kept).
    static bool respondidos(const QHash<qint64, Resposta> &respostas);
    // Why the run could not keep the client of that person id (empty when it did, or did not try).
    static QString motivo(qint64 idPessoa);

    // The person ids of the clients `copias` name that this computer lacks, each once.
    static QList<qint64> emFalta(SyncPedidosRegistro::Consultas &consultas, const QList<QJsonObject> &copias);
    // Brings the clients of `idsPessoa` and tells `consultas` of those kept; whether each got the
    // server's word (logged when not: the copies that name them are judged without them).
    static bool trazerParaConsultas(DatabaseHelper &db, DrevantApiService &api,
                                    SyncPedidosRegistro::Consultas &consultas, const QList<qint64> &idsPessoa,
                                    const Clock &clock);
    // The client the copy of an order kept here names, brought before the copy is judged.
    static bool trazerDaCopia(DatabaseHelper &db, DrevantApiService &api,
                              SyncPedidosRegistro::Consultas &consultas, const QJsonObject &copia,
                              const Clock &clock);

private:
    // The clients the server answers for `idsPessoa`, each with its person id; a client the server
    // does not know, or whose record cannot be read, is left out, and one answered under another
    // person id is not taken for one asked. The one client answered for a single id asked is that
    // client, with its person id or without. None when the server answered without "success" or
    // its data; a failure on the way throws.
    static std::optional<QList<Cliente>> buscar(DrevantApiService &api, const QList<qint64> &idsPessoa,
                                                const Clock &clock);
    // One request's ids asked and answered into the run's answers.
    static void pedir(DatabaseHelper &db, DrevantApiService &api, const QList<qint64> &idsPessoa,
                      const Clock &clock, QHash<qint64, Resposta> &respostas);
};
