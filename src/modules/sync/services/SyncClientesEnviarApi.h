#pragma once

#include "models/Cliente.h"
#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 4: clients created or edited on this device go to the ERP API. A new client is created
// on the server only after a search by its document was answered cleanly and found no usable
// record: a create whose answer was lost is then found by the next run's search instead of being
// created a second time. Every failure is written to the row's erro_envio and the loop goes on;
// rate limits and required re-logins included, nothing leaves either operation but a failure to
// read the local clients.
//
// Results are written in one transaction that reads the row again: a row the user saved while
// its request was under way gets only the ERP ids and stays pending, so the edit is sent next.
class SyncClientesEnviarApi {
public:
    static constexpr int kMaxErro = 500;

    // New clients (novo_cliente, not synchronised): updated in place when they have an
    // id_remoto, adopted when the search finds them with an ERP person id, else updated or
    // created. Answers how many were written back as sent or adopted, how many the server
    // refused, and incomplete when a request failed on the way.
    static SyncCount enviarNovosClientes(DatabaseHelper &db, DrevantApiService &api,
                                         const std::optional<QString> &nomeUsuario,
                                         const Clock &clock = Clock::system());
    // Known clients changed here: located by a search, then updated. Answers how many were
    // updated, counted as enviarNovosClientes does; a search answered cleanly without the
    // client writes nothing to the row (it is offered again next run) and leaves the upload
    // incomplete.
    static SyncCount enviarAlteracoesClientes(DatabaseHelper &db, DrevantApiService &api,
                                              const std::optional<QString> &nomeUsuario,
                                              const Clock &clock = Clock::system());

    // ---- Helpers ----
    // The request body; codFilial only for a new client. Absent values are null.
    static QJsonObject _buildClienteData(const Cliente &cliente, const std::optional<QString> &nomeUsuario,
                                         bool novo = true);
    // "cpf_<11 digits>", else "cnpj_<14 digits>", else none.
    static std::optional<QString> _chaveCliente(const Cliente &cliente);
    static bool _clienteValidoParaEnvio(const Cliente &cliente);
    // Why a new client cannot be sent (blank name, no CPF of 11 or CNPJ of 14 digits), or none.
    // The upload writes it to erro_envio, marked as a correction to make here, so the client's card
    // shows it like an upload failure and the home screen's notice says what is missing.
    static std::optional<QString> _motivoNaoEnviavel(const Cliente &cliente);
    // One client per document key, the first one unless a later one has an ERP person id and
    // the taken one has none; in the order the keys first appear.
    static QList<Cliente> _deduplicarClientesParaEnvio(const QList<Cliente> &clientes);
    // The first client of each ERP person id.
    static QList<Cliente> _deduplicarPorIdPessoa(const QList<Cliente> &clientes);
    // A whole number: an integer, a real truncated, a text parsed as a decimal integer; else none.
    static std::optional<qint64> _intValue(const QJsonValue &value);
    // The text stored in erro_envio: over kMaxErro characters cut and followed by "...".
    static QString _limitarErro(const QString &erro);
};
