/*
 * Gives the rest of the program one object to call for stores, sellers, users, settings, cities,
 * payment terms, price tables and address and phone types, without handling a connection itself.
 * Each method fetches the connection with database(), passes it with its own arguments to the
 * function of the same name in the layer below, and returns the answer untouched. No SQL,
 * validation or catch happens here, so an exception from below reaches the caller as it was
 * thrown. The methods share no state beyond that connection and, for some lookups, the current
 * tenant. Each call stands alone: nothing here joins two of them in one transaction.
 */
#include "database/DatabaseHelper.h"

// DatabaseHelper's forwarders to the reference and commercial data (DatabaseGeral) and the
// address and phone types (DatabaseClientes).

// The connection is taken before the tenant, and held for the whole call.

QList<Loja> DatabaseHelper::getAllLojas() {
    // A named local fixes the order. C++ leaves the evaluation order of function arguments
    // unspecified, so with *database() and getTenantCnpjAtual() written side by side in one call
    // the tenant could be read first. The local also keeps the handle alive until the method
    // returns.
    const auto db = database();
    return DatabaseGeral::getAllLojas(*db, getTenantCnpjAtual());
}

std::optional<Loja> DatabaseHelper::getLoja(qint64 id, bool scopedByTenant) {
    const auto db = database();
    // With the flag false the tenant is not read at all and the query gets nullopt, so the lookup
    // goes by id alone. With it true the tenant may still be an empty optional, which is passed on
    // as it is.
    return DatabaseGeral::getLoja(*db, id, scopedByTenant ? getTenantCnpjAtual() : std::nullopt);
}

qint64 DatabaseHelper::insertLoja(const Loja &loja) {
    // The unnamed handle is a temporary, and a temporary lives until the end of the full
    // expression, so it outlasts the call it is passed to. No local is needed here because there
    // is no second value whose order matters. The other one-line forwarders rely on the same rule.
    return DatabaseGeral::insertLoja(*database(), loja);
}

int DatabaseHelper::updateLoja(const Loja &loja) {
    return DatabaseGeral::updateLoja(*database(), loja);
}

std::optional<Vendedor> DatabaseHelper::getVendedor(qint64 id) {
    return DatabaseGeral::getVendedor(*database(), id);
}

std::optional<Vendedor> DatabaseHelper::getVendedorByPessoa(qint64 idPessoa) {
    return DatabaseGeral::getVendedorByPessoa(*database(), idPessoa);
}

QList<Vendedor> DatabaseHelper::getAllVendedores() {
    return DatabaseGeral::getAllVendedores(*database());
}

qint64 DatabaseHelper::insertVendedor(const Vendedor &vendedor) {
    return DatabaseGeral::insertVendedor(*database(), vendedor);
}

int DatabaseHelper::updateVendedor(const Vendedor &vendedor) {
    return DatabaseGeral::updateVendedor(*database(), vendedor);
}

std::optional<Usuario> DatabaseHelper::getUsuarioByUsuario(const QString &login) {
    // This and getUsuarioByLogin both take a parameter called login but run different queries, so
    // one cannot stand in for the other.
    return DatabaseGeral::getUsuarioByUsuario(*database(), login);
}

std::optional<Usuario> DatabaseHelper::getUsuarioByLogin(const QString &login) {
    return DatabaseGeral::getUsuarioByLogin(*database(), login);
}

qint64 DatabaseHelper::insertUsuario(const Usuario &usuario) {
    return DatabaseGeral::insertUsuario(*database(), usuario);
}

int DatabaseHelper::updateUsuario(const Usuario &usuario) {
    return DatabaseGeral::updateUsuario(*database(), usuario);
}

std::optional<ConfigPostgres> DatabaseHelper::getConfigPostgres() {
    return DatabaseGeral::getConfigPostgres(*database());
}

qint64 DatabaseHelper::insertConfigPostgres(const ConfigPostgres &config) {
    return DatabaseGeral::insertConfigPostgres(*database(), config);
}

std::optional<QString> DatabaseHelper::getSenhaBloqueioHash() {
    return DatabaseGeral::getSenhaBloqueioHash(*database());
}

void DatabaseHelper::setSenhaBloqueio(const QString &hash) {
    // The string is passed on exactly as received; this layer does no hashing of its own.
    DatabaseGeral::setSenhaBloqueio(*database(), hash);
}

void DatabaseHelper::removerSenhaBloqueio() {
    DatabaseGeral::removerSenhaBloqueio(*database());
}

QList<Cidade> DatabaseHelper::getAllCidades(const std::optional<QString> &filtro, std::optional<int> limit) {
    // Both optionals go on unchanged, so an absent filter (nullopt) and a present but empty string
    // stay two different inputs for the query, as do no limit and a limit of 0.
    return DatabaseGeral::getAllCidades(*database(), filtro, limit);
}

QList<Cidade> DatabaseHelper::getCidadesByUf(qint64 idUf) {
    return DatabaseGeral::getCidadesByUf(*database(), idUf);
}

std::optional<Cidade> DatabaseHelper::getCidadeByIbge(const QString &ibge) {
    return DatabaseGeral::getCidadeByIbge(*database(), ibge);
}

qint64 DatabaseHelper::insertCidade(const Cidade &cidade) {
    return DatabaseGeral::insertCidade(*database(), cidade);
}

int DatabaseHelper::updateCidade(const Cidade &cidade) {
    return DatabaseGeral::updateCidade(*database(), cidade);
}

QList<FormaPagamento> DatabaseHelper::getAllFormasPagamento(std::optional<qint64> codFilial) {
    // Same order as in getAllLojas: connection first, then tenant. The branch comes from the
    // caller and the tenant from this object, so two calls with the same codFilial can differ if
    // the tenant has changed in between.
    const auto db = database();
    return DatabaseGeral::getAllFormasPagamento(*db, codFilial, getTenantCnpjAtual());
}

std::optional<FormaPagamento> DatabaseHelper::getFormaPagamento(qint64 id) {
    // Takes id alone, with neither branch nor tenant, unlike getFormaPagamentoByIdForma. Both keys
    // are qint64, so passing an idForma here compiles and looks up by the wrong key.
    return DatabaseGeral::getFormaPagamento(*database(), id);
}

std::optional<FormaPagamento> DatabaseHelper::getFormaPagamentoByIdForma(qint64 idForma,
                                                                         std::optional<qint64> codFilial) {
    const auto db = database();
    return DatabaseGeral::getFormaPagamentoByIdForma(*db, idForma, codFilial, getTenantCnpjAtual());
}

qint64 DatabaseHelper::insertFormaPagamento(const FormaPagamento &forma) {
    return DatabaseGeral::insertFormaPagamento(*database(), forma);
}

int DatabaseHelper::updateFormaPagamento(const FormaPagamento &forma) {
    return DatabaseGeral::updateFormaPagamento(*database(), forma);
}

int DatabaseHelper::getMaxOrdemFormaPagamento() {
    return DatabaseGeral::getMaxOrdemFormaPagamento(*database());
}

void DatabaseHelper::updateFormasPagamentoOrdem(const QList<qint64> &ids) {
    // The ids go on in the caller's order, neither sorted nor stripped of duplicates here: a list
    // of 7, 3, 5 arrives as 7, 3, 5.
    DatabaseGeral::updateFormasPagamentoOrdem(*database(), ids);
}

void DatabaseHelper::deleteAllFormasPagamento() {
    // Receives no branch and no tenant, so nothing at this level narrows the deletion to the rows
    // getAllFormasPagamento would list.
    DatabaseGeral::deleteAllFormasPagamento(*database());
}

QList<CondicaoPagamento> DatabaseHelper::getAllCondicoesPagamento(std::optional<qint64> codFilial) {
    const auto db = database();
    return DatabaseGeral::getAllCondicoesPagamento(*db, codFilial, getTenantCnpjAtual());
}

std::optional<CondicaoPagamento> DatabaseHelper::getCondicaoPagamento(qint64 id) {
    return DatabaseGeral::getCondicaoPagamento(*database(), id);
}

std::optional<CondicaoPagamento>
DatabaseHelper::getCondicaoPagamentoByIdCondicao(qint64 idCondicao, std::optional<qint64> codFilial) {
    // Branch and tenant travel with idCondicao here, while getCondicaoPagamento passes only its
    // id. Keep the connection in the local, ahead of the tenant, if arguments are added.
    const auto db = database();
    return DatabaseGeral::getCondicaoPagamentoByIdCondicao(*db, idCondicao, codFilial, getTenantCnpjAtual());
}

qint64 DatabaseHelper::insertCondicaoPagamento(const CondicaoPagamento &condicao) {
    return DatabaseGeral::insertCondicaoPagamento(*database(), condicao);
}

int DatabaseHelper::updateCondicaoPagamento(const CondicaoPagamento &condicao) {
    return DatabaseGeral::updateCondicaoPagamento(*database(), condicao);
}

int DatabaseHelper::getMaxOrdemCondicaoPagamento() {
    return DatabaseGeral::getMaxOrdemCondicaoPagamento(*database());
}

void DatabaseHelper::updateCondicoesPagamentoOrdem(const QList<qint64> &ids) {
    DatabaseGeral::updateCondicoesPagamentoOrdem(*database(), ids);
}

void DatabaseHelper::deleteAllCondicoesPagamento() {
    DatabaseGeral::deleteAllCondicoesPagamento(*database());
}

qint64 DatabaseHelper::insertCondicaoPagamentoDetalhe(const CondicaoPagamentoDetalhe &detalhe) {
    return DatabaseGeral::insertCondicaoPagamentoDetalhe(*database(), detalhe);
}

void DatabaseHelper::deleteCondicaoPagamentoDetalhes(qint64 idCondicao) {
    // Removing the details and inserting new ones through insertCondicaoPagamentoDetalhe are
    // separate calls, each fetching the connection again, so a failure between them is not undone
    // by anything here.
    DatabaseGeral::deleteCondicaoPagamentoDetalhes(*database(), idCondicao);
}

QList<CondicaoPagamentoDetalhe> DatabaseHelper::getCondicaoPagamentoDetalhes(qint64 idCondicao) {
    return DatabaseGeral::getCondicaoPagamentoDetalhes(*database(), idCondicao);
}

QList<TabelaPreco> DatabaseHelper::getAllTabelasPreco() {
    return DatabaseGeral::getAllTabelasPreco(*database());
}

std::optional<TabelaPreco> DatabaseHelper::getTabelaPreco(qint64 id) {
    return DatabaseGeral::getTabelaPreco(*database(), id);
}

std::optional<TabelaPreco> DatabaseHelper::getTabelaPrecoByCodigo(const QString &codigo) {
    return DatabaseGeral::getTabelaPrecoByCodigo(*database(), codigo);
}

qint64 DatabaseHelper::insertTabelaPreco(const TabelaPreco &tabela) {
    return DatabaseGeral::insertTabelaPreco(*database(), tabela);
}

int DatabaseHelper::updateTabelaPreco(const TabelaPreco &tabela) {
    return DatabaseGeral::updateTabelaPreco(*database(), tabela);
}

int DatabaseHelper::getMaxOrdemTabelaPreco() {
    return DatabaseGeral::getMaxOrdemTabelaPreco(*database());
}

void DatabaseHelper::updateTabelasPrecoOrdem(const QList<qint64> &ids) {
    DatabaseGeral::updateTabelasPrecoOrdem(*database(), ids);
}

// ---- Address and phone types (DatabaseClientes) ----

QList<TipoEndereco> DatabaseHelper::getAllTiposEndereco(std::optional<qint64> codFilial) {
    // Only the optional branch is passed, without the tenant that the payment lookups add.
    // getTipoEnderecoPadrao differs again: its branch is a plain qint64, so the caller must have
    // one.
    return DatabaseClientes::getAllTiposEndereco(*database(), codFilial);
}

std::optional<TipoEndereco> DatabaseHelper::getTipoEnderecoPadrao(qint64 codFilial) {
    return DatabaseClientes::getTipoEnderecoPadrao(*database(), codFilial);
}

qint64 DatabaseHelper::insertTipoEndereco(const TipoEndereco &tipo) {
    return DatabaseClientes::insertTipoEndereco(*database(), tipo);
}

int DatabaseHelper::updateTipoEndereco(const TipoEndereco &tipo) {
    return DatabaseClientes::updateTipoEndereco(*database(), tipo);
}

QList<TipoTelefone> DatabaseHelper::getAllTiposTelefone(std::optional<qint64> codFilial) {
    return DatabaseClientes::getAllTiposTelefone(*database(), codFilial);
}

qint64 DatabaseHelper::insertTipoTelefone(const TipoTelefone &tipo) {
    return DatabaseClientes::insertTipoTelefone(*database(), tipo);
}

int DatabaseHelper::updateTipoTelefone(const TipoTelefone &tipo) {
    return DatabaseClientes::updateTipoTelefone(*database(), tipo);
}
// ---- end of reference and commercial data ----
