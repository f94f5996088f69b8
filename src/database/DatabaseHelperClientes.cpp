/*
 * Passes client, contact and client-store calls on to DatabaseClientes, adding the process's one
 * connection as first argument. Each method calls database(), which opens and prepares the file if
 * it is not open yet, and returns the module's result unchanged. No state is kept, no argument
 * checked and no error caught here, so a rule about the data belongs in the module. No transaction
 * is opened here either: several calls in a row form one unit only if the caller wraps them in a
 * transaction on database().
 */
#include "database/DatabaseHelper.h"

// DatabaseHelper's forwarders to the clients, their contacts and client-store links
// (DatabaseClientes).

std::optional<Cliente> DatabaseHelper::getCliente(qint64 id) {
    // database() returns a shared pointer by value. That temporary lives until the end of the full
    // expression, so the Database object outlasts the module call, in this forward and in those
    // below.
    return DatabaseClientes::getCliente(*database(), id);
}

QList<Cliente> DatabaseHelper::getAllClientes() {
    return DatabaseClientes::getAllClientes(*database());
}

QList<Cliente> DatabaseHelper::getPrimeirosClientes(int limite) {
    // limite goes through unchecked; what zero or a negative number means is decided by the
    // module.
    return DatabaseClientes::getPrimeirosClientes(*database(), limite);
}

QList<Cliente> DatabaseHelper::getClientesByLoja(qint64 idLoja) {
    return DatabaseClientes::getClientesByLoja(*database(), idLoja);
}

QList<qint64> DatabaseHelper::getIdsClientesByLoja(qint64 idLoja) {
    // Yields bare ids, where getClientesByLoja builds whole Cliente objects for the same store
    // argument.
    return DatabaseClientes::getIdsClientesByLoja(*database(), idLoja);
}

std::optional<Cliente> DatabaseHelper::getClienteByCnpj(const QString &cnpj,
                                                        std::optional<qint64> excluirId) {
    // cnpj is passed exactly as given. The digits are not normalised here, unlike in
    // getTenantCnpjAtual, which runs its value through normalizarCnpj.
    return DatabaseClientes::getClienteByCnpj(*database(), cnpj, excluirId);
}

std::optional<Cliente> DatabaseHelper::getClienteByCpf(const QString &cpf, std::optional<qint64> excluirId) {
    return DatabaseClientes::getClienteByCpf(*database(), cpf, excluirId);
}

std::optional<Cliente> DatabaseHelper::getClienteByIdPessoa(qint64 idPessoa) {
    return DatabaseClientes::getClienteByIdPessoa(*database(), idPessoa);
}

qint64 DatabaseHelper::insertCliente(const Cliente &cliente) {
    return DatabaseClientes::insertCliente(*database(), cliente);
}

int DatabaseHelper::updateCliente(const Cliente &cliente) {
    // The int comes straight from the module, and nothing here turns a zero into an error; a
    // caller that cares must look at it.
    return DatabaseClientes::updateCliente(*database(), cliente);
}

int DatabaseHelper::deleteCliente(qint64 id) {
    // openFile turned foreign keys on for this connection, so the delete obeys whatever foreign
    // keys the schema declares.
    return DatabaseClientes::deleteCliente(*database(), id);
}

std::optional<Responsavel> DatabaseHelper::getResponsavelByCliente(qint64 idCliente) {
    return DatabaseClientes::getResponsavelByCliente(*database(), idCliente);
}

QHash<qint64, QString> DatabaseHelper::getNomesResponsaveis() {
    // One call brings the names as a hash, for callers that would otherwise run
    // getResponsavelByCliente once per client.
    return DatabaseClientes::getNomesResponsaveis(*database());
}

qint64 DatabaseHelper::insertResponsavel(const Responsavel &responsavel) {
    return DatabaseClientes::insertResponsavel(*database(), responsavel);
}

int DatabaseHelper::updateResponsavel(const Responsavel &responsavel) {
    return DatabaseClientes::updateResponsavel(*database(), responsavel);
}

int DatabaseHelper::deleteResponsavel(qint64 id) {
    return DatabaseClientes::deleteResponsavel(*database(), id);
}

std::optional<ClienteFoto> DatabaseHelper::getClienteFotoPadrao(qint64 idCliente) {
    // An empty optional is a normal answer, so callers must test it before reading the photo.
    return DatabaseClientes::getClienteFotoPadrao(*database(), idCliente);
}

QList<ClienteFoto> DatabaseHelper::getClienteFotosByCliente(qint64 idCliente) {
    return DatabaseClientes::getClienteFotosByCliente(*database(), idCliente);
}

qint64 DatabaseHelper::insertClienteFoto(const ClienteFoto &foto) {
    return DatabaseClientes::insertClienteFoto(*database(), foto);
}

int DatabaseHelper::updateClienteFoto(const ClienteFoto &foto) {
    return DatabaseClientes::updateClienteFoto(*database(), foto);
}

int DatabaseHelper::deleteClienteFotosByCliente(qint64 idCliente) {
    // Takes the client's id, not a photo's. Both are qint64, so the compiler does not notice a
    // mix-up.
    return DatabaseClientes::deleteClienteFotosByCliente(*database(), idCliente);
}

DbRows DatabaseHelper::getClienteFormasPagamento(qint64 idCliente) {
    // Returns DbRows rather than a list of model objects, so callers work with the rows as the
    // module shaped them.
    return DatabaseClientes::getClienteFormasPagamento(*database(), idCliente);
}

qint64 DatabaseHelper::insertClienteFormaPagamento(qint64 idCliente, qint64 idForma,
                                                   const QString &descForma) {
    // Client first, then payment form: (7, 3, ...) means client 7 and form 3. Swapped ids would
    // still compile.
    return DatabaseClientes::insertClienteFormaPagamento(*database(), idCliente, idForma, descForma);
}

int DatabaseHelper::deleteClienteFormasPagamento(qint64 idCliente) {
    return DatabaseClientes::deleteClienteFormasPagamento(*database(), idCliente);
}

DbRows DatabaseHelper::getClienteCondicoesPagamento(qint64 idCliente) {
    return DatabaseClientes::getClienteCondicoesPagamento(*database(), idCliente);
}

qint64 DatabaseHelper::insertClienteCondicaoPagamento(qint64 idCliente, qint64 idCondicao,
                                                      const QString &descCondicao) {
    // Same argument order as the payment form above: the client's id leads.
    return DatabaseClientes::insertClienteCondicaoPagamento(*database(), idCliente, idCondicao, descCondicao);
}

int DatabaseHelper::deleteClienteCondicoesPagamento(qint64 idCliente) {
    return DatabaseClientes::deleteClienteCondicoesPagamento(*database(), idCliente);
}

DbRows DatabaseHelper::getClienteTabelasPreco(qint64 idCliente) {
    return DatabaseClientes::getClienteTabelasPreco(*database(), idCliente);
}

qint64 DatabaseHelper::insertClienteTabelaPreco(qint64 idCliente, qint64 idTabela, const QString &descTabela,
                                                const std::optional<QString> &codTabela) {
    // codTabela stays optional all the way, so the module can tell a missing code from an empty
    // one.
    return DatabaseClientes::insertClienteTabelaPreco(*database(), idCliente, idTabela, descTabela,
                                                      codTabela);
}

int DatabaseHelper::deleteClienteTabelasPreco(qint64 idCliente) {
    return DatabaseClientes::deleteClienteTabelasPreco(*database(), idCliente);
}

qint64 DatabaseHelper::insertClienteLoja(const ClienteLoja &link, const Clock &clock) {
    // The clock defaults to the system one in the header; passing another fixes the time the
    // module sees.
    return DatabaseClientes::insertClienteLoja(*database(), link, clock);
}

int DatabaseHelper::deleteClienteLoja(qint64 idCliente, qint64 idLoja, const Clock &clock) {
    // The link is named by its client and store pair, not by an id of its own. Of the deletes in
    // this class's client section, this one alone takes a clock.
    return DatabaseClientes::deleteClienteLoja(*database(), idCliente, idLoja, clock);
}

QList<EnderecoCliente> DatabaseHelper::getEnderecosCliente(qint64 idCliente) {
    return DatabaseClientes::getEnderecosCliente(*database(), idCliente);
}

std::optional<EnderecoCliente> DatabaseHelper::getEnderecoPadraoCliente(qint64 idCliente) {
    return DatabaseClientes::getEnderecoPadraoCliente(*database(), idCliente);
}

QHash<qint64, EnderecoCliente> DatabaseHelper::getEnderecosPadrao() {
    // Bulk counterpart of getEnderecoPadraoCliente: one call returns a hash instead of one address
    // for one client.
    return DatabaseClientes::getEnderecosPadrao(*database());
}

qint64 DatabaseHelper::insertEnderecoCliente(const EnderecoCliente &endereco, const Clock &clock) {
    return DatabaseClientes::insertEnderecoCliente(*database(), endereco, clock);
}

qint64 DatabaseHelper::updateEnderecoCliente(const EnderecoCliente &endereco, const Clock &clock) {
    // Returns qint64 like the insert, not int like updateCliente. Keep the wide type in callers: a
    // value such as 2147483648 does not fit a 32-bit int.
    return DatabaseClientes::updateEnderecoCliente(*database(), endereco, clock);
}

void DatabaseHelper::setEnderecoPadrao(qint64 id, qint64 idCliente) {
    // The address id comes first and the client second, the reverse of the insertCliente...
    // methods above that take loose ids.
    DatabaseClientes::setEnderecoPadrao(*database(), id, idCliente);
}

int DatabaseHelper::deleteEnderecoCliente(qint64 id) {
    return DatabaseClientes::deleteEnderecoCliente(*database(), id);
}

QList<TelefoneCliente> DatabaseHelper::getTelefonesCliente(qint64 idCliente) {
    return DatabaseClientes::getTelefonesCliente(*database(), idCliente);
}

std::optional<TelefoneCliente> DatabaseHelper::getTelefonePadraoCliente(qint64 idCliente) {
    return DatabaseClientes::getTelefonePadraoCliente(*database(), idCliente);
}

qint64 DatabaseHelper::insertTelefoneCliente(const TelefoneCliente &telefone, const Clock &clock) {
    return DatabaseClientes::insertTelefoneCliente(*database(), telefone, clock);
}

int DatabaseHelper::updateTelefoneCliente(const TelefoneCliente &telefone) {
    // Unlike the address and email updates, this one takes no clock and returns int.
    return DatabaseClientes::updateTelefoneCliente(*database(), telefone);
}

void DatabaseHelper::setTelefonePadrao(qint64 id, qint64 idCliente) {
    // Same order as setEnderecoPadrao: the phone's own id, then the client's.
    DatabaseClientes::setTelefonePadrao(*database(), id, idCliente);
}

int DatabaseHelper::deleteTelefoneCliente(qint64 id) {
    return DatabaseClientes::deleteTelefoneCliente(*database(), id);
}

QList<EmailCliente> DatabaseHelper::getEmailsCliente(qint64 idCliente) {
    return DatabaseClientes::getEmailsCliente(*database(), idCliente);
}

qint64 DatabaseHelper::insertEmailCliente(const EmailCliente &email, const Clock &clock) {
    return DatabaseClientes::insertEmailCliente(*database(), email, clock);
}

qint64 DatabaseHelper::updateEmailCliente(const EmailCliente &email, const Clock &clock) {
    // Follows the address update in taking a clock and returning qint64.
    return DatabaseClientes::updateEmailCliente(*database(), email, clock);
}

void DatabaseHelper::setEmailPadrao(qint64 id, qint64 idCliente) {
    DatabaseClientes::setEmailPadrao(*database(), id, idCliente);
}

int DatabaseHelper::deleteEmailCliente(qint64 id) {
    // Expects the email's own id; the client's id belongs to getEmailsCliente.
    return DatabaseClientes::deleteEmailCliente(*database(), id);
}
