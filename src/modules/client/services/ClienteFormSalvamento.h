#pragma once

#include "models/Loja.h"
#include "modules/client/services/ClienteFormDados.h"

#include <optional>

class Clock;
class DatabaseHelper;

// The client form's save: the clientes row, its addresses, e-mails and phones, the responsible
// person and, for a new client, the link to the selected store, all in one transaction. A failure
// anywhere throws and leaves every table as it was, so the user can correct and save again
// without a second client appearing. The store link runs in a savepoint of its own: its failure is
// logged and undone alone.
namespace ClienteFormSalvamento {

struct Resultado {
    qint64 idCliente = 0;
    QList<EmailCliente> emails;       // as stored after the save
    QList<TelefoneCliente> telefones; // with the ids the save gave
};

// The clientes row the form writes: the stored client's own columns where the form has no say,
// the form's values elsewhere (blank texts absent), not synchronised, no upload error.
Cliente montarCliente(const ClienteFormDados &dados, const std::optional<Cliente> &armazenado,
                      const std::optional<Loja> &loja, const QDateTime &agora);

Resultado salvar(DatabaseHelper &database, const ClienteFormDados &dados,
                 const std::optional<Cliente> &armazenado, const std::optional<Loja> &loja,
                 const Clock &clock);

// The list writers, each for one client id. `lidos` false says the form could not read the
// stored list at load: the rows it never saw are neither deleted nor stripped of their default
// mark, what the user added goes in as not default, and a blank address (the one the addresses
// section offers by itself) is not written.
void salvarEnderecos(DatabaseHelper &database, QList<EnderecoCliente> enderecos, qint64 idCliente,
                     bool lidos = true);
QList<TelefoneCliente> salvarTelefones(DatabaseHelper &database, QList<TelefoneCliente> telefones,
                                       qint64 idCliente, bool lidos = true);
void salvarEmails(DatabaseHelper &database, QList<EmailCliente> emails, qint64 idCliente, bool lidos = true);
void salvarResponsavel(DatabaseHelper &database, const ClienteFormDados &dados, qint64 idCliente);

} // namespace ClienteFormSalvamento
