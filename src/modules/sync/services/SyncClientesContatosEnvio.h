#pragma once

#include "models/Cliente.h"
#include "modules/sync/models/SyncRun.h"
#include "shared/errors/DrevantReauthRequiredException.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class DatabaseHelper;
class DrevantApiService;

// What the address, e-mail and phone uploads (steps 6 to 8) share: the choice of clients, the
// server id of each client, the list of a client's entries on the server, the integer reader
// and the address key.
//
// A client's list is trusted only when the server answered it cleanly ("success" true, "data"
// an object, the list a list or absent): any other answer skips the client and leaves its rows
// pending, since taking it for an empty list would create every pending row a second time.
class SyncClientesContatosEnvio {
public:
    // One kind of contact.
    struct Etapa {
        QString tipo; // "enderecos", "emails", "telefones": the list key and the path part
        // Addresses: the id map is built at every call, and a page entry that is not an object
        // ends the step. E-mails and phones: only when a pending client has no id_remoto, and
        // such entries are left out.
        bool enderecos = false;
        // The rows' table: only clients with a row there not marked as sent are looked at.
        QString tabela;
        // How many rows of the client are pending (read once per call).
        std::function<int(qint64 idCliente)> pendentes;
        // Sends the client's pending rows against its server list; answers how many were sent,
        // how many the server refused, and incomplete when one failed on the way.
        std::function<SyncCount(const Cliente &cliente, qint64 idRemoto, const QList<QJsonObject> &servidor)>
            enviar;
    };

    // Runs a contact upload; never throws. Incomplete when it could not reach every client with
    // rows to send (the client list, a client's entries or a row's request failed on the way, or
    // the server's client list does not hold the client): those rows stay pending for the next
    // run, and the log names each client left by its code and name.
    static SyncCount executar(DatabaseHelper &db, DrevantApiService &api, const Etapa &etapa);

    // executar over typed rows: pendentes gives a client's pending rows, enviar sends one (true
    // when it was written back after an accepted answer), nome is how the seller knows a row
    // (RegistroRecusado) of the client named. A failure of one row is logged and counted, the
    // row stays pending and the next one follows; a row the server refused keeps the server's
    // reason in its erro_envio, which the client's card shows until it is sent or saved again.
    template <typename Linha>
    static SyncCount executarLinhas(
        DatabaseHelper &db, DrevantApiService &api, const QString &tipo, bool enderecos,
        const std::function<QList<Linha>(qint64 idCliente)> &pendentes,
        const std::function<bool(const Linha &, qint64 idRemoto, const QList<QJsonObject> &servidor)> &enviar,
        const std::function<QString(const Linha &, const QString &cliente)> &nome) {
        QHash<qint64, QList<Linha>> porCliente;
        Etapa etapa;
        etapa.tipo = tipo;
        etapa.enderecos = enderecos;
        etapa.tabela = Linha::schema().table();
        etapa.pendentes = [&](qint64 idCliente) {
            const QList<Linha> linhas = pendentes(idCliente);
            porCliente.insert(idCliente, linhas);
            return int(linhas.size());
        };
        etapa.enviar = [&](const Cliente &cliente, qint64 idRemoto, const QList<QJsonObject> &servidor) {
            SyncCount contagem;
            for (const Linha &linha : porCliente.value(*cliente.id)) {
                try {
                    if (enviar(linha, idRemoto, servidor))
                        ++contagem.count;
                } catch (const std::exception &e) {
                    DrevantReauthRequiredException::rethrowIfReauth(e);
                    if (falhaDaLinha(tipo, linha.id, *cliente.id, e, contagem,
                                     nome(linha, cliente.razaoSocial)))
                        gravarMotivo(
                            db, etapa.tabela, *linha.id, linha.toMap(),
                            [](const QVariantMap &row) { return Linha::fromMap(row).toMap(); }, e);
                }
            }
            return contagem;
        };
        return executar(db, api, etapa);
    }
    // A row that was not sent: logged, and counted as SyncRecusas::contarFalha tells (named
    // `nome` in the run's message). Answers whether the row keeps the reason: anything but a
    // failure on the way, which is nothing to correct.
    static bool falhaDaLinha(const QString &tipo, std::optional<qint64> id, qint64 idCliente,
                             const std::exception &error, SyncCount &contagem, const QString &nome);
    // A refused row keeps the failure's text and its kind (as a client's erro_envio keeps it), written only
    // while the row still reads as `antes` (comum: a row read back as its model writes it): a
    // row the user saved meanwhile waits to be sent as it is now.
    static void gravarMotivo(DatabaseHelper &db, const QString &tabela, qint64 id, const QVariantMap &antes,
                             const std::function<QVariantMap(const QVariantMap &row)> &comum,
                             const std::exception &error);

    // The server's client list as an id map, and whether every page of it came whole.
    struct MapaRemoto {
        QHash<qint64, qint64> ids;
        bool completo = true;
    };

    // ERP person id -> server client id over every page of "GET clientes" (limit 200), until a
    // page comes back empty or the pagination says it was the last. A page request that fails
    // throws; naoObjetoFalha makes a page entry that is not an object throw. A page answered
    // without "success" or without its list stops the map there, incomplete: the clients of the
    // pages not read are not known to be missing from the server.
    static MapaRemoto mapaIdPessoaParaIdRemoto(DrevantApiService &api, bool naoObjetoFalha);

    // The client's entries of a kind, from a clean answer only (throws otherwise); entries that
    // are not objects throw when naoObjetoFalha, else are left out.
    static QList<QJsonObject> listaDoCliente(DrevantApiService &api, qint64 idRemoto, const QString &tipo,
                                             bool naoObjetoFalha);

    // A whole number: an integer unchanged, another number truncated toward zero, null none,
    // any other value as its text, trimmed, with an optional sign, decimal or "0x" hexadecimal
    // ("010" is ten; "1.0" and "" are none).
    static std::optional<qint64> lerInteiro(const QJsonValue &value);
    // lerInteiro of the value under key, or under fallback when that value is missing or null.
    static std::optional<qint64> intValue(const QJsonObject &map, QLatin1StringView key,
                                          QLatin1StringView fallback = {});

    // The address key: street, number, district, city and CEP, each as text, trimmed and
    // lower-cased, empty parts dropped, joined with "|".
    static QString chaveEndereco(const QJsonValue &endereco, const QJsonValue &numero,
                                 const QJsonValue &bairro, const QJsonValue &cidade, const QJsonValue &cep);

    // A result written in one transaction that reads the row again: a row gone is left alone;
    // a row the user saved since its body was built gets only the ERP ids (those known) and
    // stays pending, so the edit is sent at the next run; otherwise gravar() writes it whole.
    struct Gravacao {
        QString tabela; // a table name of this code, never outside text
        qint64 id = 0;
        QVariantMap antes;
        std::function<std::optional<QVariantMap>()> reler;
        std::function<void()> gravar;
        QList<std::pair<QString, std::optional<qint64>>> ids;
    };
    static void gravarProtegido(DatabaseHelper &db, const Gravacao &gravacao);

    // One pending row sent: PUT to "<base>/<id>" when the matched server entry's "id" is not
    // null, else POST to base. A server id that is not a whole number sends nothing (it would
    // otherwise be pasted into the path). Answers the accepted answer's "data" (undefined when
    // missing) and whether it was a creation; none when nothing was sent. An answer whose
    // "success" is not true throws RecusaDoServidor with the server's message.
    struct Resposta {
        QJsonValue data;
        bool criado = false;
    };
    static std::optional<Resposta> enviarLinha(DrevantApiService &api, const QString &base,
                                               const std::optional<QJsonObject> &existente,
                                               const QJsonObject &body, const QString &rotulo);

    // "success" true and, when the answer has one, the server's error message.
    static bool sucesso(const QJsonObject &answer);
    static QString mensagem(const QJsonObject &answer);
    static QJsonValue texto(const std::optional<QString> &value);
    static QJsonValue inteiro(const std::optional<qint64> &value);
};
