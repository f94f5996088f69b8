#pragma once

#include "database/Database.h"
#include "models/Cliente.h"
#include "utils/OrderedJson.h"

#include <QHash>

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>

class Clock;
class DatabaseHelper;
class FileDialogs;
class Sleeper;

// A seller's routes in a store as a JSON payload: saved to and restored from a backup file, and
// the same payload the server copy uses. Restoring replaces every route of the seller and store.
// The public operations answer with result maps ("success", "message" and counters) and never
// throw; they block, so screens run them on a worker.
class SyncRotasBackupService {
public:
    struct Contagem {
        int clientes = 0;  // stops created
        int ignorados = 0; // stops whose client was not found
        int rotas = 0;     // routes created

        // The answer of an applied payload: success, `mensagem` with the routes, stops and
        // clients not found put in for %1, %2 and %3, and the three counters.
        QVariantMap resultado(const QString &mensagem) const;
    };

    // The answer of an operation that did not happen: "success" false and the message.
    static QVariantMap falha(const QString &mensagem);

    static SyncRotasBackupService &instance();
    SyncRotasBackupService(DatabaseHelper &database, Clock &clock, Sleeper &sleeper);

    QVariantMap salvarBackup(FileDialogs &dialogs, qint64 idVendedor, qint64 idLoja);
    QVariantMap recuperarBackup(FileDialogs &dialogs, qint64 idVendedor, qint64 idLoja);

    // The active routes of the seller and store by name, each with its stops by order.
    static OrderedJson montarListaRotasParaPayload(Database &db, qint64 idVendedor, qint64 idLoja,
                                                   int *quantidade = nullptr);
    // Reads the whole payload first (a bad object changes nothing), then in one transaction
    // deletes the seller's routes in the store and creates those of the payload. Orders of a
    // deleted route move to the new route of the same name (the first one), else to none.
    static Contagem aplicarListaRotasFromPayload(Database &db, const QJsonArray &rotas, qint64 idVendedor,
                                                 qint64 idLoja, const QDateTime &agora);
    // The clients as getCliente, getClienteByCnpj and getClienteByCpf find them, read in one
    // query, so that a payload of thousands of stops does not cost a query per stop. A row is
    // read into a Cliente only when a stop finds it, as those lookups would.
    class IndiceClientes {
    public:
        explicit IndiceClientes(Database &db);
        std::optional<Cliente> porId(qint64 id) const;
        std::optional<Cliente> porCnpj(const QString &digitos) const;
        std::optional<Cliente> porCpf(const QString &digitos) const;

    private:
        std::optional<Cliente> linha(std::optional<qsizetype> indice) const;

        DbTable tabela_;
        QList<qsizetype> posicoes_;
        QHash<qint64, qsizetype> porId_;
        QHash<QString, qsizetype> porCnpj_; // the first row (lowest id) of each document
        QHash<QString, qsizetype> porCpf_;
    };

    // The local client of a stop: by id when its registration agrees, else by CNPJ, else by CPF.
    // The first form reads every client; resolving many stops takes one index for them all.
    static std::optional<qint64> resolverIdCliente(Database &db, const QJsonObject &parada);
    static std::optional<qint64> resolverIdCliente(const IndiceClientes &clientes, const QJsonObject &parada);

    // The backup file's name for this seller, store and local time.
    static QString nomeArquivo(qint64 idVendedor, qint64 idLoja, const QDateTime &quando);

private:
    DatabaseHelper &database_;
    Clock &clock_;
    Sleeper &sleeper_;
};
