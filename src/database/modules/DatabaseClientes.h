#pragma once

#include "models/EmailCliente.h"
#include "models/EnderecoCliente.h"
#include "models/TelefoneCliente.h"
#include "models/TipoEndereco.h"
#include "models/TipoTelefone.h"
#include "platform/Clock.h"

#include <QList>

#include <optional>

class Database;

// Data access of clients and their contacts. Stateless; every routine takes the connection
// first, and errors (DatabaseError, RowConversionError) reach the caller. Routines that stamp a
// creation or edit time take a Clock.
class DatabaseClientes {
public:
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
    static std::optional<EnderecoCliente> getEnderecoPadraoCliente(Database &db, qint64 idCliente);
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
