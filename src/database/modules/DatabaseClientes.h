#pragma once

#include "database/Database.h"
#include "database/RowModelAccess.h"
#include "models/Cliente.h"
#include "models/ClienteFoto.h"
#include "models/ClienteLoja.h"
#include "models/EmailCliente.h"
#include "models/EnderecoCliente.h"
#include "models/Responsavel.h"
#include "models/TelefoneCliente.h"
#include "models/TipoEndereco.h"
#include "models/TipoTelefone.h"
#include "platform/Clock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Data access of clients and their contacts. Stateless; every routine takes the connection
// first, and errors (DatabaseError, RowConversionError) reach the caller. Routines that stamp a
// creation or edit time take a Clock.
class DatabaseClientes {
public:
    // ---- Clients ----
    //
    // Deleting a client takes its responsible person, contacts, photos and authorised payment
    // forms, conditions and price tables with it (cascading keys); a store link, route stop,
    // route visit or order still referring to it makes the database refuse the delete.

    static std::optional<Cliente> getCliente(Database &db, qint64 id);
    // The clients with these ids, in one statement (ids not found are left out), each with the
    // values its row holds, for EscritaClientes::update.
    using ClienteLido = RowModelAccess::Read<Cliente>;
    static QList<ClienteLido> getClientesLidos(Database &db, const QList<qint64> &ids);
    // Ordered by razao_social.
    static QList<Cliente> getAllClientes(Database &db);
    // The first `limite` clients in the order of getAllClientes (a list's first screenful).
    static QList<Cliente> getPrimeirosClientes(Database &db, int limite);
    // Clients with an active link to the store, each once, ordered by razao_social.
    static QList<Cliente> getClientesByLoja(Database &db, qint64 idLoja);
    // The ids of the same clients, in no particular order.
    static QList<qint64> getIdsClientesByLoja(Database &db, qint64 idLoja);
    // By the digits of the given text (none, without a query, when it has no digit) against the
    // stored cnpj with ".", "-" and "/" removed (a stored CNPJ with blanks does not match), or
    // the stored cpf with ".", "-" and blanks removed (one with "/" does not match). excluirId
    // leaves out the client being edited. The first row found, in no particular order.
    static std::optional<Cliente> getClienteByCnpj(Database &db, const QString &cnpj,
                                                   std::optional<qint64> excluirId = std::nullopt);
    static std::optional<Cliente> getClienteByCpf(Database &db, const QString &cpf,
                                                  std::optional<qint64> excluirId = std::nullopt);
    // A person with that CPF (digits compared): the first client holding it that has no CNPJ of
    // 14 digits. A company row holding its owner's CPF is not that person.
    static std::optional<Cliente> getPessoaByCpf(Database &db, const QString &cpf);
    // Every client row by id, each followed by two values: its cnpj and its cpf as the two
    // lookups above compare them (NULL when the column is NULL). The lookups' table scan finds
    // the row of lowest id first. For callers that resolve many documents in one read.
    static DbTable getClientesComDocumentos(Database &db);
    static std::optional<Cliente> getClienteByIdPessoa(Database &db, qint64 idPessoa);
    static std::optional<Cliente> getClienteByIdRemoto(Database &db, qint64 idRemoto);
    // Both first make sure clientes.cod_pessoa exists (files that missed the start-up pass).
    // The insert uses the model's id when it has one; the update rewrites every column (ERP
    // ids, flags and dates included) and answers 0 without id.
    static qint64 insertCliente(Database &db, const Cliente &cliente);
    static int updateCliente(Database &db, const Cliente &cliente);
    static int deleteCliente(Database &db, qint64 id);
    // The same two writes for a writer of thousands of clients in one run (the download): the
    // column check runs once, when the writer is made, not before every row.
    class EscritaClientes {
    public:
        explicit EscritaClientes(Database &db);
        qint64 insert(const Cliente &cliente);
        int update(const Cliente &cliente);
        // The client read as `lido`, written only when it differs from what its row held: a full
        // download merges every client again, and most come back as they were. Answers 0 when
        // nothing was written.
        int update(const Cliente &cliente, const ClienteLido &lido);

    private:
        Database &db_;
    };

    // Responsible person: at most one per client (a second insert is refused).
    static std::optional<Responsavel> getResponsavelByCliente(Database &db, qint64 idCliente);
    static qint64 insertResponsavel(Database &db, const Responsavel &responsavel);
    static int updateResponsavel(Database &db, const Responsavel &responsavel);
    static int deleteResponsavel(Database &db, qint64 id);
    // The responsible persons of these clients in one read, as getResponsavelByCliente gives them
    // client by client.
    static QHash<qint64, Responsavel> getResponsaveisClientes(Database &db, const QList<qint64> &idClientes);
    // Every client's responsible-person name in one read, as getResponsavelByCliente would give
    // it client by client (the first row of a client; rows without a name are left out).
    static QHash<qint64, QString> getNomesResponsaveis(Database &db);

    // Photos. The default photo is the one marked padrao, else the one with the lowest cod_foto
    // (a photo without code first); a row that cannot be read as a photo answers none, while
    // database errors still reach the caller.
    static std::optional<ClienteFoto> getClienteFotoPadrao(Database &db, qint64 idCliente);
    // Default first, then by cod_foto.
    static QList<ClienteFoto> getClienteFotosByCliente(Database &db, qint64 idCliente);
    static qint64 insertClienteFoto(Database &db, const ClienteFoto &foto);
    static int updateClienteFoto(Database &db, const ClienteFoto &foto);
    static int deleteClienteFotosByCliente(Database &db, qint64 idCliente);

    // What the ERP authorises the client to use in an order, as row maps of all columns ordered
    // by description. The synchronisation replaces a client's list whole: delete, then insert
    // each item (the same item twice for a client is refused).
    static DbRows getClienteFormasPagamento(Database &db, qint64 idCliente);
    static qint64 insertClienteFormaPagamento(Database &db, qint64 idCliente, qint64 idForma,
                                              const QString &descForma);
    static int deleteClienteFormasPagamento(Database &db, qint64 idCliente);
    static DbRows getClienteCondicoesPagamento(Database &db, qint64 idCliente);
    static qint64 insertClienteCondicaoPagamento(Database &db, qint64 idCliente, qint64 idCondicao,
                                                 const QString &descCondicao);
    static int deleteClienteCondicoesPagamento(Database &db, qint64 idCliente);
    static DbRows getClienteTabelasPreco(Database &db, qint64 idCliente);
    static qint64 insertClienteTabelaPreco(Database &db, qint64 idCliente, qint64 idTabela,
                                           const QString &descTabela,
                                           const std::optional<QString> &codTabela);
    static int deleteClienteTabelasPreco(Database &db, qint64 idCliente);

    // ---- Client-store links ----
    //
    // One clientes_lojas row per (client, store). An unlink keeps the row (ativo 0) so that it
    // can reach the server; pendente_sync 1 marks a local change not yet confirmed. edited_at is
    // the time of the last change: UTC text ending in "Z" for a local change, the server's text
    // as received for a server change, which is also kept in updated_at_remoto. Every link
    // routine first makes sure the link columns exist. None is atomic or opens a transaction:
    // callers run them one at a time (a user action, the link exchange in sequence).

    // Links the pair, or re-links it (every row of the pair active again, with the given date):
    // pending, edited now. Only the link's client, store and dataVinculacao (written as local
    // time) are used. Answers the new row id, or the number of rows re-linked.
    static qint64 insertClienteLoja(Database &db, const ClienteLoja &link,
                                    const Clock &clock = Clock::system());
    // Unlinks the pair's active rows (inactive, pending, edited now) and answers their count;
    // with no active row, deletes the pair's rows and answers how many.
    static int deleteClienteLoja(Database &db, qint64 idCliente, qint64 idLoja,
                                 const Clock &clock = Clock::system());
    // Pending links whose client and store rows both exist, as maps with cl_id (the link's id),
    // id_cliente, id_loja, ativo, edited_at, id_pessoa and id_remoto (of the client) and
    // loja_codigo (the store's codigo); in no particular order.
    static DbRows getClienteLojaPendentesSync(Database &db);
    // The server confirmed the pair: no longer pending (ativo unchanged).
    static void limparPendenteClienteLojaPorPar(Database &db, qint64 idCliente, qint64 idLoja);
    // As above, only while the row's edited_at is still the one sent (NULL for none): a link
    // changed again after it was sent stays pending.
    static void limparPendenteClienteLojaPorPar(Database &db, qint64 idCliente, qint64 idLoja,
                                                const QVariant &editedAtEnviado);

    // One link state sent by the server.
    struct ClienteLojaRemoto {
        bool ativo = true;
        qint64 codFilial = 0;                    // the store's ERP branch code
        std::optional<qint64> idClienteRemoto{}; // the client's record id in the ERP API
        std::optional<qint64> idPessoa{};        // the client's person id in the ERP
        QString updatedAt{};                     // the server's change time, ISO-8601
    };
    // Applies a server link state. The client is the one with that person id, else with that
    // record id; the store is the first whose codigo reads as a whole number (blanks around and
    // leading zeros allowed: "001" is branch 1; "1.0" and "1A" are not numbers) equal to the
    // branch code. Store codes repeat between companies, so when the tenant is known (its CNPJ,
    // as DatabaseHelper::getTenantCnpjAtual gives it) only the tenant's stores are looked at;
    // only without a tenant is every store a candidate.
    // Nothing changes when the client or the store is not found, when updatedAt is not a
    // date-time, when the pair is pending with a local edit at least as recent as updatedAt (it
    // will be sent), or when a server change at least as recent was applied already (times
    // compared in UTC). Otherwise the pair's rows take ativo, stop being pending, and get
    // updatedAt as received in edited_at and updated_at_remoto; a pair without row gets one,
    // linked now (local time). The caller cannot tell an applied change from a skipped one.
    static void aplicarClienteLojaRemoto(Database &db, const ClienteLojaRemoto &remoto,
                                         const std::optional<QString> &tenantCnpj,
                                         const Clock &clock = Clock::system());
    // The same for a list of states (a downloaded page), in one transaction: the clients and
    // stores are looked up once for the whole list, each link row inside the transaction. A
    // state naming a client this computer lacks waits for it (aplicarVinculosSemCliente).
    static void aplicarClientesLojasRemotos(Database &db, const QList<ClienteLojaRemoto> &remotos,
                                            const std::optional<QString> &tenantCnpj,
                                            const Clock &clock = Clock::system());
    // The local clients by person id and by record id (the first row of a repeated id wins, as
    // a look-up by that id finds it), kept between the pages of one download: read again only
    // when something else wrote since the last page's writes (the data version, read just before
    // that page committed, moved) or a page failed.
    struct ClientesDosVinculos {
        QHash<qint64, qint64> porPessoa;
        QHash<qint64, qint64> porRemoto;
        std::optional<DbDataVersion> lidos;
    };
    static void aplicarClientesLojasRemotos(Database &db, const QList<ClienteLojaRemoto> &remotos,
                                            const std::optional<QString> &tenantCnpj, const Clock &clock,
                                            ClientesDosVinculos &clientes);
    // Called once a page of links has committed: the first moment another thread's save can land.
    static void setGanchoAposGravarVinculosParaTeste(std::function<void()> gancho);
    // A state whose client is not here (yet) is kept aside, the latest per client and branch code
    // (table clientes_lojas_sem_cliente), for when that client is kept: these are applied, as the
    // server sent them, to the clients now here with one of `idsPessoa` as their person id, in
    // one transaction (or the caller's). States whose client is still missing stay aside.
    static void aplicarVinculosSemCliente(Database &db, const QList<qint64> &idsPessoa,
                                          const std::optional<QString> &tenantCnpj,
                                          const Clock &clock = Clock::system());

    // ---- Contacts: addresses, phones and e-mails ----
    //
    // A contact can be entered in the form and arrive from the ERP, so addresses and e-mails
    // are written as upserts: a write first looks for the same contact of the client, by ERP id
    // and then by its normalised content, and writes into that row instead of adding a second
    // one. The normalised content is SQLite's lower(trim(coalesce(x, ''))), the very expression
    // of the unique indexes, applied in SQL to both the stored and the given value: the lookup
    // finds exactly the row an index would collide with (SQLite folds only ASCII letters and
    // trims only spaces, unlike QString). Each upsert runs in one transaction; a write the
    // indexes still refuse (the merged values equal a third row) undoes all of it.
    //
    // Deleting a contact does not choose a new default.

    // Default first, then by id.
    static QList<EnderecoCliente> getEnderecosCliente(Database &db, qint64 idCliente);
    // The same for several clients in one read (a batch of clients merged together).
    static QHash<qint64, QList<EnderecoCliente>> getEnderecosClientes(Database &db,
                                                                      const QList<qint64> &idClientes);
    static std::optional<EnderecoCliente> getEnderecoPadraoCliente(Database &db, qint64 idCliente);
    // Every client's default address in one read, the same row getEnderecoPadraoCliente picks; a
    // row that cannot be read leaves its client out, as the single read's failure would.
    static QHash<qint64, EnderecoCliente> getEnderecosPadrao(Database &db);
    // Upsert; answers the id of the row written. data_criacao is the model's or now (an upsert
    // into a found row replaces that row's creation time). Without an ERP address id, an equal
    // address of the client (same normalised cep, street, number, district and city; a blank
    // street never matches) takes the values and keeps its own ERP ids where the model has none.
    // With one, the client's row of that ERP id takes the values, else an equal address does,
    // else a new row is inserted.
    static qint64 insertEnderecoCliente(Database &db, const EnderecoCliente &endereco,
                                        const Clock &clock = Clock::system());
    // Without an id: insertEnderecoCliente, answering the row id. When the edited address
    // equals another address of the client, that row takes the values (keeping its ERP ids and
    // creation time where the model has none), the edited row is deleted and the answer is 1.
    // Otherwise every column of the model's row is rewritten (data_criacao cleared when the
    // model has none); the answer is the count.
    static qint64 updateEnderecoCliente(Database &db, const EnderecoCliente &endereco,
                                        const Clock &clock = Clock::system());
    // In one transaction: no default left among the client's addresses, then the given row,
    // when it belongs to the client, becomes the default. Any other id leaves none.
    static void setEnderecoPadrao(Database &db, qint64 id, qint64 idCliente);
    static int deleteEnderecoCliente(Database &db, qint64 id);

    // Default first, then by number. Phones are written plainly: a second phone with the ERP
    // id or the digits of one the client has is refused by the database (constraint error).
    static QList<TelefoneCliente> getTelefonesCliente(Database &db, qint64 idCliente);
    static QHash<qint64, QList<TelefoneCliente>> getTelefonesClientes(Database &db,
                                                                      const QList<qint64> &idClientes);
    static std::optional<TelefoneCliente> getTelefonePadraoCliente(Database &db, qint64 idCliente);
    // data_criacao = now (local) when the model has none; answers the new id.
    static qint64 insertTelefoneCliente(Database &db, const TelefoneCliente &telefone,
                                        const Clock &clock = Clock::system());
    // Every column by id (the number is stored as given); 0 without id.
    static int updateTelefoneCliente(Database &db, const TelefoneCliente &telefone);
    static void setTelefonePadrao(Database &db, qint64 id, qint64 idCliente);
    static int deleteTelefoneCliente(Database &db, qint64 id);

    // Default first, then by address.
    static QList<EmailCliente> getEmailsCliente(Database &db, qint64 idCliente);
    static QHash<qint64, QList<EmailCliente>> getEmailsClientes(Database &db,
                                                                const QList<qint64> &idClientes);
    // Upsert with the e-mail trimmed; answers the id of the row written. The client's row with
    // the same ERP e-mail id, else with the same normalised address, takes the values (its ERP
    // ids kept where the model has none) and stays default when it was; data_criacao is the
    // model's or now.
    static qint64 insertEmailCliente(Database &db, const EmailCliente &email,
                                     const Clock &clock = Clock::system());
    // Without an id: insertEmailCliente. When the edited e-mail equals another e-mail of the
    // client, that row takes the values (its ERP ids and creation time kept where the model has
    // none; default only when the model is), the edited row is deleted and the answer is 1.
    // Otherwise every column by id, e-mail trimmed; the answer is the count.
    static qint64 updateEmailCliente(Database &db, const EmailCliente &email,
                                     const Clock &clock = Clock::system());
    static void setEmailPadrao(Database &db, qint64 id, qint64 idCliente);
    static int deleteEmailCliente(Database &db, qint64 id);

    // ---- Address and phone types ----
    // Address and phone types of a branch (a NULL situacao counts as active).
    static QList<TipoEndereco> getAllTiposEndereco(Database &db,
                                                   std::optional<qint64> codFilial = std::nullopt);
    // The type described exactly "PADRÃO" of the branch.
    static std::optional<TipoEndereco> getTipoEnderecoPadrao(Database &db, qint64 codFilial);
    static qint64 insertTipoEndereco(Database &db, const TipoEndereco &tipo);
    // Throws std::invalid_argument, touching nothing, when the type has no local id.
    static int updateTipoEndereco(Database &db, const TipoEndereco &tipo);
    static QList<TipoTelefone> getAllTiposTelefone(Database &db,
                                                   std::optional<qint64> codFilial = std::nullopt);
    static qint64 insertTipoTelefone(Database &db, const TipoTelefone &tipo);
    static int updateTipoTelefone(Database &db, const TipoTelefone &tipo);
};
