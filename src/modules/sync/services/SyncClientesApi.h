#pragma once

#include "models/Cliente.h"
#include "models/RegistroRecusado.h"
#include "modules/sync/services/SyncOperations.h"
#include "platform/Clock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

class Database;
class DatabaseHelper;
class DrevantApiService;

// Step 5: the ERP's clients into `clientes`. Incremental ("since" the newest change seen last
// time) or full (at least weekly, and whenever the ERP lists more clients than the device
// holds); each page is merged in one transaction under rules that never overwrite a client with
// unsent local changes; after a complete full download, synchronised clients the ERP no longer
// lists are removed, or flagged when orders refer to them.
class SyncClientesApi {
public:
    static inline const QString kSinceKey = QStringLiteral("clientes_api_since");
    static inline const QString kLastFullKey = QStringLiteral("clientes_last_full_sync");
    static constexpr int kPageSize = 250;

    // A rate limit leaves as RateLimitException; any other page failure ends the download early
    // (no removal, no watermark). Errors of the nameless-client clean-up reach the caller.
    static SyncClientesRecebidos sincronizarClientes(DatabaseHelper &db, DrevantApiService &api,
                                                     const Clock &clock = Clock::system());

    // One ERP client record as a local row (no local id). Throws JsonTypeError when the value is
    // not an object, a document, address or contact field is not text, or `bloqueado` is not a
    // boolean. Texts are kept as received; callers compare documents by their digits.
    static Cliente mapApiClienteToModel(const QJsonValue &record, const Clock &clock = Clock::system());

    // A client the ERP sent that this computer cannot keep: its document belongs here to a client
    // of another ERP person id, or the database refuses its row (a unique key). Thrown by the
    // merge of one record; the record fails alone.
    class NaoGuardado : public std::runtime_error {
    public:
        NaoGuardado(std::optional<qint64> idPessoa, const QString &razaoSocial, const QString &motivo);
        std::optional<qint64> idPessoa;
        QString razaoSocial; // a copy of its own, not a view of the page
        QString motivo;      // why, in the seller's words
        // The client as the run names it, with what the seller can do.
        RegistroRecusado registro() const;
    };

    // What keeping the clients another path brought did: the local id of each client kept, and
    // why each one it could not keep was left out, by person id.
    struct Guardados {
        QHash<qint64, qint64> locais;
        QHash<qint64, QString> naoGuardados;
    };

    // Clients the ERP names that another path brought (the client of a copy of an order, of an
    // order whose client row is gone), kept by this download's own rule, in one transaction: each
    // found by person id, else a company by its CNPJ, else a person by its CPF, and merged or
    // adopted as a record of a page is (a client made here that the ERP has takes its ids and is
    // no longer new), else inserted; each marked for its complete data, and the store links
    // waiting for it applied. A client that cannot be kept (NaoGuardado) is left out alone, with
    // its reason; any other write that fails throws, with nothing kept.
    static Guardados guardarClientesDoErp(DatabaseHelper &db, const QList<Cliente> &recebidos,
                                          const Clock &clock = Clock::system());

    // The ERP's update stamp rule: ISO-8601 text only (a zone or offset gives UTC, none local
    // time); anything else none.
    static std::optional<QDateTime> parseApiDataAtualizacao(const QJsonValue &value);

    // Called with the local client's id after the merge has read it and before it writes it.
    static void setGanchoAntesDeGravarParaTeste(std::function<void(qint64 idCliente)> gancho);
    // Called once a page has committed: the first moment another thread's save can land.
    static void setGanchoAposGravarPaginaParaTeste(std::function<void()> gancho);

private:
    // Where each local client is found: ERP person id, 14 CNPJ digits, 11 CPF digits. A later
    // entry under a key replaces an earlier one.
    struct Indices {
        QHash<qint64, qint64> porIdPessoa;
        QHash<QString, qint64> porCnpj;
        QHash<QString, qint64> porCpf;
        // Document keys dropped from the index while the page was merged. Every local client is
        // indexed when the page starts, so only under these can the database still hold a client
        // the index no longer finds; other misses need no lookup.
        QSet<QString> documentosRemovidos;
    };
    struct Download;
    // One record of a page as the merge takes it, read off the writer's thread.
    struct RegistroCliente {
        std::optional<Cliente> cliente; // without the stamps the writer's clock gives
        std::exception_ptr falha;       // why it could not be read, in place of cliente
        std::optional<QDateTime> ultima;
        // Read apart from the client: a record that cannot be read is still listed, and its
        // stamp still counts for the watermark.
        std::optional<qint64> idPessoa;
        std::optional<QDateTime> dataAtualizacao;
    };

    static Cliente _mapApiClienteToModelImpl(const QJsonValue &record, const Clock &clock);
    // The record as a client but for its two stamps: ultima gets the record's own time, if any.
    static Cliente _lerCliente(const QJsonValue &record, std::optional<QDateTime> &ultima);
    static void _carimbar(Cliente &cliente, const std::optional<QDateTime> &ultima, const QDateTime &agora);
    // A page's records. Their clients' texts only view `textos` (no reference of their own):
    // valid while the page is, so nothing of a record's texts is kept beyond its merge but as a
    // copy made by a write (the database, an index key of its digits).
    struct PaginaDeClientes {
        QList<RegistroCliente> registros;
        QString textos;
    };
    static PaginaDeClientes _lerRegistros(const QJsonArray &lista);
    static void lerClientesDaPagina(Database &database, const QList<RegistroCliente> &registros,
                                    const Indices &indices, Download &download);
    static std::optional<qint64> _intValue(const QJsonObject &json, QLatin1StringView key,
                                           QLatin1StringView fallback = {});
    static std::optional<QString> _stringValue(const QJsonObject &json, QLatin1StringView key,
                                               QLatin1StringView fallback = {});
    static std::optional<QDateTime> _parseApiDataAtualizacao(const QJsonValue &value);

    static bool _deveForcarFullPorDivergenciaDeTotal(DatabaseHelper &db, DrevantApiService &api);
    static void _limparClientesInvalidosLocais(DatabaseHelper &db);
    // The number removed, and whether the pass did its work: a client other rows still refer to
    // stays by design; reading the clients or any other failure leaves the step incomplete.
    static SyncCount _removerClientesNaoSincronizados(DatabaseHelper &db, const QSet<qint64> &vistos,
                                                      const QMap<qint64, int> &pedidosPorCliente);
    static void _adicionarIndicesCliente(const Cliente &cliente, Indices &indices);
    static void _removerIndicesCliente(const Cliente &cliente, Indices &indices);
    // The client's keys once it is written: from what it was to what it is now.
    static void _moverIndicesCliente(const Cliente &antes, const Cliente &depois, Indices &indices);
    static QString _normDigits(const std::optional<QString> &text);
    // The 11 CPF digits of a person; none for a company (14 CNPJ digits), whose CPF is its owner's.
    static QString _cpfDePessoa(const std::optional<QString> &cpf, const std::optional<QString> &cnpj);

    static Indices lerIndices(DatabaseHelper &db);
    static void processarRegistro(DatabaseHelper &db, RegistroCliente &registro, Indices &indices,
                                  Download &download, const Clock &clock);
    static Cliente mesclar(const Cliente &local, const Cliente &recebido, bool pendente);
};
