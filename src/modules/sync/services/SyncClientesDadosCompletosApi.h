#pragma once

#include "models/EmailCliente.h"
#include "models/EnderecoCliente.h"
#include "models/TabelaPreco.h"
#include "models/TelefoneCliente.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class Database;
class DatabaseHelper;
class DrevantApiService;
class SyncNextRequest;

// Step 22: what hangs off a client (contacts, photos, responsible person, authorised payment
// forms, conditions and price tables) for the clients still marked as waiting for it (the client
// download marks each client it writes, in the same transaction), those this run's download
// changed and those still missing contacts, fetched from "clientes/dados-completos-batch" 50
// clients a request (10 after the server refuses a request as too large).
//
// The answer is read with strict JSON types: a value of the wrong type fails its entry, or the
// rest of the slice when it is the client object's own. Each answer is applied in one
// transaction, each client in a savepoint of its own (each entry in a further one), so a failure
// outside an entry leaves that client's rows as they were. A client's mark is cleared in the
// transaction that applies its data, or once an answer read to its end leaves it out (the server
// does not know it); a slice that fails keeps its clients marked for the next run. The contact
// merges never overwrite a contact the device still has to send: a pending row that matches
// only takes the ERP ids it lacks.
class SyncClientesDadosCompletosApi {
public:
    static constexpr int kLote = 50;
    static constexpr int kLoteReduzido = 10;
    static constexpr int kMaxIncompletos = 250;

    // The counters "emails", "telefones", "enderecos", "fotos", "responsaveis",
    // "formasPagamento", "condicoesPagamento", "tabelasPreco" (entries applied). A rate limit
    // leaves as RateLimitException; other failures are logged.
    static QMap<QString, int> sincronizarDadosCompletos(DatabaseHelper &db, DrevantApiService &api,
                                                        const QSet<qint64> &idPessoasModificados,
                                                        const Clock &clock = Clock::system());

    struct Resultado {
        QMap<QString, int> contadores;
        // The ERP person ids asked for whose data did not arrive (their slice failed); they stay
        // marked for the next run.
        QList<qint64> pendentes;
    };
    // The same, also telling which clients are left for the next run.
    static Resultado sincronizar(DatabaseHelper &db, DrevantApiService &api,
                                 const QSet<qint64> &idPessoasModificados,
                                 const Clock &clock = Clock::system());

    // A phone as the merges compare it: its digits. (Addresses compare by the upload's address
    // key, SyncClientesEnviarEnderecosApi::_chaveEndereco.)
    static QString _normalizarTelefone(const QString &telefone);

    // Called with the client's id after the phone merge has read the client's phones and before
    // it writes any.
    static void setGanchoAntesDeGravarParaTeste(std::function<void(qint64 idCliente)> gancho);

private:
    static QMap<QString, int> zeros();
    static QSet<qint64> _idPessoasComDadosRelacionadosIncompletos(DatabaseHelper &db);
    static QJsonObject _bodyBatch(const QList<qint64> &idPessoas);

    // Runs one entry of an applier in its own savepoint: its failure undoes only its own writes
    // and is logged; the merge goes on with the next entry.
    static void porEntrada(Database &database, const char *tipo, const std::function<void()> &aplicar);
    // The value as an object; JsonTypeError naming `tipo` otherwise.
    static QJsonObject objeto(const QJsonValue &valor, const char *tipo);

    // A slice and the one after it (empty after the last).
    struct Lotes {
        QList<qint64> este;
        QList<qint64> seguinte;
    };
    // One slice: request (unless `proximo` already has it on its way) and apply; a
    // payload-too-large answer is retried in sub-slices. Once the slice's answer is in, the next
    // slice is asked for on `proximo` while this one is applied. Answers the slice's clients
    // whose data did not arrive.
    static QList<qint64> processarLote(DatabaseHelper &db, DrevantApiService &api, const Lotes &lotes,
                                       SyncNextRequest &proximo, const QMap<qint64, qint64> &localPorPessoa,
                                       QMap<QString, int> &contadores, const Clock &clock);
    // Applies the answer's clients in order, in one transaction; a client object of the wrong
    // shape (or a client's failure outside an entry) ends the answer there. Answers the clients
    // asked for (`pedidos`) whose data did not arrive; a malformed answer throws.
    static QList<qint64> aplicarResposta(DatabaseHelper &db, const QJsonObject &resposta,
                                         const QList<qint64> &pedidos,
                                         const QMap<qint64, qint64> &localPorPessoa,
                                         QMap<QString, int> &contadores, const Clock &clock);
    // Adds the entries applied to `contadores`; runs inside the caller's transaction.
    // `tabelasPreco` is the local price tables, read once for the answer.
    static void aplicarCliente(DatabaseHelper &db, qint64 idCliente, const QJsonObject &cliente,
                               const QList<TabelaPreco> &tabelasPreco, QMap<QString, int> &contadores,
                               const Clock &clock);

    static int _processarFotos(DatabaseHelper &db, qint64 idCliente, const QJsonArray &fotos,
                               const Clock &clock);
    static int _processarResponsavel(DatabaseHelper &db, qint64 idCliente, const QJsonObject &responsavel);
    static int _processarFormasPagamento(DatabaseHelper &db, qint64 idCliente, const QJsonArray &formas);
    static int _processarCondicoesPagamento(DatabaseHelper &db, qint64 idCliente,
                                            const QJsonArray &condicoes);
    static int _processarTabelasPreco(DatabaseHelper &db, qint64 idCliente, const QJsonArray &tabelas,
                                      const QList<TabelaPreco> &locais);
    // A client's authorised payment form, condition or price table: its id and other columns.
    struct Autorizacao {
        qint64 id = 0;
        QVariantMap valores;
    };
    // Makes the client's rows of `tabela` the wanted ones (by the id column `coluna`), writing
    // only the rows that differ, so that a run over unchanged data keeps every row and id.
    // Returns the wanted rows applied (a repeated id counts once).
    static int gravarAutorizacoes(Database &database, const QString &tabela, const QString &coluna,
                                  qint64 idCliente, const QList<Autorizacao> &desejadas);

    static int _processarEnderecos(DatabaseHelper &db, qint64 idCliente, const QJsonArray &enderecos,
                                   const Clock &clock);
    static int _processarTelefones(DatabaseHelper &db, qint64 idCliente, const QJsonArray &telefones,
                                   const Clock &clock);
    static int _processarEmails(DatabaseHelper &db, qint64 idCliente, const QJsonArray &emails,
                                const Clock &clock);

    static std::optional<EnderecoCliente> _buscarEnderecoPorDados(const QList<EnderecoCliente> &locais,
                                                                  const QJsonObject &entrada);
    static std::optional<TelefoneCliente> _buscarTelefonePorValor(const QList<TelefoneCliente> &locais,
                                                                  const QString &telefone);
    static std::optional<EmailCliente> _buscarEmailPorValor(const QList<EmailCliente> &locais,
                                                            const QString &email);
};
