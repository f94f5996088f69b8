#include "database/DatabaseHelper.h"

#include "database/DatabaseJournal.h"
#include "platform/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {
const QString kDatabaseFileName = QStringLiteral("tarnelo.db");
}

DatabaseHelper &DatabaseHelper::instance() {
    static DatabaseHelper helper;
    return helper;
}

DatabaseHelper::DatabaseHelper()
    : lifecycle_(DatabaseLifecycle::standard()) {}

QString DatabaseHelper::getDatabaseFilePath() const {
    return QDir(AppPaths::databasesDirectory()).filePath(kDatabaseFileName);
}

void DatabaseHelper::setLifecycle(DatabaseLifecycle lifecycle) {
    std::lock_guard lock(openMutex_);
    closeAndReset();
    lifecycle_ = std::move(lifecycle);
}

std::shared_ptr<Database> DatabaseHelper::database() {
    // Held through the start-up pass as well: a second thread waits for the first open and
    // its pass instead of running a pass of its own. The same thread may re-enter.
    std::lock_guard lock(openMutex_);
    if (connection_)
        return connection_;
    connection_ = openFile();
    try {
        if (lifecycle_.startupPass)
            lifecycle_.startupPass(*connection_);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Aviso ao verificar migração: " + QString::fromUtf8(e.what());
    }
    return connection_;
}

std::shared_ptr<Database> DatabaseHelper::openFile() {
    const QString path = getDatabaseFilePath();
    const QFileInfo info(path);
    if (!info.exists() && !QDir().mkpath(info.absolutePath()))
        throw DatabaseError(
            QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(info.absolutePath()),
            SQLITE_CANTOPEN);

    std::shared_ptr<Database> db = Database::open(path);
    try {
        db->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        bringToCurrentVersion(*db);
        // Only after the schema is in place: an open that fails leaves the file byte for byte.
        DatabaseJournal::useWriteAheadLog(*db);
    } catch (const DatabaseError &e) {
        db->close();
        if (e.code() == SQLITE_NOTADB)
            throw DatabaseError(QStringLiteral("O arquivo %1 não é um banco de dados SQLite válido: %2")
                                    .arg(path, e.message()),
                                e.extendedCode());
        throw;
    } catch (...) {
        db->close();
        throw;
    }
    return db;
}

void DatabaseHelper::bringToCurrentVersion(Database &db) {
    if (db.userVersion() == DatabaseLifecycle::kCurrentVersion)
        return;
    db.transaction(
        [&] {
            const int stored = db.userVersion();
            if (stored == 0) {
                if (lifecycle_.create)
                    lifecycle_.create(db);
            } else if (stored < DatabaseLifecycle::kCurrentVersion) {
                if (lifecycle_.upgrade)
                    lifecycle_.upgrade(db, stored, DatabaseLifecycle::kCurrentVersion);
            }
            // A file written by a newer release keeps its own version number.
            if (stored < DatabaseLifecycle::kCurrentVersion)
                db.setUserVersion(DatabaseLifecycle::kCurrentVersion);
        },
        TransactionMode::Exclusive);
}

void DatabaseHelper::closeAndReset() {
    std::lock_guard lock(openMutex_);
    if (!connection_)
        return;
    connection_->close();
    connection_.reset();
}

void DatabaseHelper::resetLocalDatabase() {
    std::lock_guard lock(openMutex_);
    const QString path = getDatabaseFilePath();
    closeAndReset();
    // Companions first: when one cannot go, the database itself is still intact.
    for (const QString &suffix : DatabaseJournal::companionSuffixes() + QStringList{QString()}) {
        QFile file(path + suffix);
        if (file.exists() && !file.remove())
            throw DatabaseError(QStringLiteral("Não foi possível apagar o banco de dados %1: %2")
                                    .arg(file.fileName(), file.errorString()),
                                SQLITE_IOERR_DELETE);
    }
    database();
}

std::optional<QString> DatabaseHelper::getTenantCnpjAtual() {
    // Only the cnpj column: the tenant must not depend on the rest of the row being readable.
    const auto row = database()->queryFirst(QStringLiteral("SELECT cnpj FROM config_postgres LIMIT 1"));
    if (!row || row->value(QStringLiteral("cnpj")).isNull())
        return std::nullopt;
    return DatabaseGeral::normalizarCnpj(row->value(QStringLiteral("cnpj")).toString());
}

// ---- Reference and commercial data (DatabaseGeral) ----
// The connection is taken before the tenant, and held for the whole call.

QList<Loja> DatabaseHelper::getAllLojas() {
    const auto db = database();
    return DatabaseGeral::getAllLojas(*db, getTenantCnpjAtual());
}

std::optional<Loja> DatabaseHelper::getLoja(qint64 id, bool scopedByTenant) {
    const auto db = database();
    return DatabaseGeral::getLoja(*db, id, scopedByTenant ? getTenantCnpjAtual() : std::nullopt);
}

qint64 DatabaseHelper::insertLoja(const Loja &loja) {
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
    DatabaseGeral::setSenhaBloqueio(*database(), hash);
}

void DatabaseHelper::removerSenhaBloqueio() {
    DatabaseGeral::removerSenhaBloqueio(*database());
}

QList<Cidade> DatabaseHelper::getAllCidades(const std::optional<QString> &filtro, std::optional<int> limit) {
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
    const auto db = database();
    return DatabaseGeral::getAllFormasPagamento(*db, codFilial, getTenantCnpjAtual());
}

std::optional<FormaPagamento> DatabaseHelper::getFormaPagamento(qint64 id) {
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
    DatabaseGeral::updateFormasPagamentoOrdem(*database(), ids);
}

void DatabaseHelper::deleteAllFormasPagamento() {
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

// ---- Clients, contacts and client-store links (DatabaseClientes) ----

std::optional<Cliente> DatabaseHelper::getCliente(qint64 id) {
    return DatabaseClientes::getCliente(*database(), id);
}

QList<Cliente> DatabaseHelper::getAllClientes() {
    return DatabaseClientes::getAllClientes(*database());
}

QList<Cliente> DatabaseHelper::getPrimeirosClientes(int limite) {
    return DatabaseClientes::getPrimeirosClientes(*database(), limite);
}

QList<Cliente> DatabaseHelper::getClientesByLoja(qint64 idLoja) {
    return DatabaseClientes::getClientesByLoja(*database(), idLoja);
}

QList<qint64> DatabaseHelper::getIdsClientesByLoja(qint64 idLoja) {
    return DatabaseClientes::getIdsClientesByLoja(*database(), idLoja);
}

std::optional<Cliente> DatabaseHelper::getClienteByCnpj(const QString &cnpj,
                                                        std::optional<qint64> excluirId) {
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
    return DatabaseClientes::updateCliente(*database(), cliente);
}

int DatabaseHelper::deleteCliente(qint64 id) {
    return DatabaseClientes::deleteCliente(*database(), id);
}

std::optional<Responsavel> DatabaseHelper::getResponsavelByCliente(qint64 idCliente) {
    return DatabaseClientes::getResponsavelByCliente(*database(), idCliente);
}

QHash<qint64, QString> DatabaseHelper::getNomesResponsaveis() {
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
    return DatabaseClientes::deleteClienteFotosByCliente(*database(), idCliente);
}

DbRows DatabaseHelper::getClienteFormasPagamento(qint64 idCliente) {
    return DatabaseClientes::getClienteFormasPagamento(*database(), idCliente);
}

qint64 DatabaseHelper::insertClienteFormaPagamento(qint64 idCliente, qint64 idForma,
                                                   const QString &descForma) {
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
    return DatabaseClientes::insertClienteTabelaPreco(*database(), idCliente, idTabela, descTabela,
                                                      codTabela);
}

int DatabaseHelper::deleteClienteTabelasPreco(qint64 idCliente) {
    return DatabaseClientes::deleteClienteTabelasPreco(*database(), idCliente);
}

qint64 DatabaseHelper::insertClienteLoja(const ClienteLoja &link, const Clock &clock) {
    return DatabaseClientes::insertClienteLoja(*database(), link, clock);
}

int DatabaseHelper::deleteClienteLoja(qint64 idCliente, qint64 idLoja, const Clock &clock) {
    return DatabaseClientes::deleteClienteLoja(*database(), idCliente, idLoja, clock);
}

QList<EnderecoCliente> DatabaseHelper::getEnderecosCliente(qint64 idCliente) {
    return DatabaseClientes::getEnderecosCliente(*database(), idCliente);
}

std::optional<EnderecoCliente> DatabaseHelper::getEnderecoPadraoCliente(qint64 idCliente) {
    return DatabaseClientes::getEnderecoPadraoCliente(*database(), idCliente);
}

QHash<qint64, EnderecoCliente> DatabaseHelper::getEnderecosPadrao() {
    return DatabaseClientes::getEnderecosPadrao(*database());
}

qint64 DatabaseHelper::insertEnderecoCliente(const EnderecoCliente &endereco, const Clock &clock) {
    return DatabaseClientes::insertEnderecoCliente(*database(), endereco, clock);
}

qint64 DatabaseHelper::updateEnderecoCliente(const EnderecoCliente &endereco, const Clock &clock) {
    return DatabaseClientes::updateEnderecoCliente(*database(), endereco, clock);
}

void DatabaseHelper::setEnderecoPadrao(qint64 id, qint64 idCliente) {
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
    return DatabaseClientes::updateTelefoneCliente(*database(), telefone);
}

void DatabaseHelper::setTelefonePadrao(qint64 id, qint64 idCliente) {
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
    return DatabaseClientes::updateEmailCliente(*database(), email, clock);
}

void DatabaseHelper::setEmailPadrao(qint64 id, qint64 idCliente) {
    DatabaseClientes::setEmailPadrao(*database(), id, idCliente);
}

int DatabaseHelper::deleteEmailCliente(qint64 id) {
    return DatabaseClientes::deleteEmailCliente(*database(), id);
}

// ---- Products, packagings, prices and stock (DatabaseProdutos) ----

QList<Produto> DatabaseHelper::searchProdutos(const SearchProdutosArgs &args) {
    return DatabaseGeral::searchProdutos(*database(), args);
}

std::optional<Produto> DatabaseHelper::getProduto(qint64 id) {
    return DatabaseProdutos::getProduto(*database(), id);
}

QList<Produto> DatabaseHelper::getProdutosByIds(const QList<qint64> &ids) {
    return DatabaseProdutos::getProdutosByIds(*database(), ids);
}

std::optional<Produto> DatabaseHelper::getProdutoByIdHadrel(qint64 idProdutoHadrel) {
    return DatabaseProdutos::getProdutoByIdHadrel(*database(), idProdutoHadrel);
}

QList<Produto> DatabaseHelper::getAllProdutos() {
    return DatabaseProdutos::getAllProdutos(*database());
}

int DatabaseHelper::updateProduto(const Produto &produto) {
    return DatabaseProdutos::updateProduto(*database(), produto);
}

int DatabaseHelper::deleteProduto(qint64 id) {
    return DatabaseProdutos::deleteProduto(*database(), id);
}

std::optional<ProdutoFoto> DatabaseHelper::getProdutoFotoPadrao(qint64 idProduto) {
    return DatabaseProdutos::getProdutoFotoPadrao(*database(), idProduto);
}

QList<ProdutoFoto> DatabaseHelper::getProdutoFotosByProduto(qint64 idProduto) {
    return DatabaseProdutos::getProdutoFotosByProduto(*database(), idProduto);
}

qint64 DatabaseHelper::insertProdutoFoto(const ProdutoFoto &foto) {
    return DatabaseProdutos::insertProdutoFoto(*database(), foto);
}

int DatabaseHelper::updateProdutoFoto(const ProdutoFoto &foto) {
    return DatabaseProdutos::updateProdutoFoto(*database(), foto);
}

QList<ProdutoEmbalagem> DatabaseHelper::getEmbalagensByProduto(qint64 idProduto) {
    return DatabaseProdutos::getEmbalagensByProduto(*database(), idProduto);
}

int DatabaseHelper::deleteEmbalagensByProduto(qint64 idProduto) {
    return DatabaseProdutos::deleteEmbalagensByProduto(*database(), idProduto);
}

std::optional<double> DatabaseHelper::getPrecoProdutoTabela(qint64 idProduto, qint64 idTabelaPreco) {
    return DatabaseProdutos::getPrecoProdutoTabela(*database(), idProduto, idTabelaPreco);
}

QList<ProdutoTabelaPreco> DatabaseHelper::getPrecosTabelaByProduto(qint64 idProduto) {
    return DatabaseGeral::getPrecosTabelaByProduto(*database(), idProduto);
}

QList<ProdutoEstoque> DatabaseHelper::getEstoqueByProduto(qint64 idProduto) {
    return DatabaseGeral::getEstoqueByProduto(*database(), idProduto);
}

QList<ProdutoEstoque> DatabaseHelper::getAllProdutoEstoque() {
    return DatabaseGeral::getAllProdutoEstoque(*database());
}

// ---- Orders, items and order history (DatabasePedidos) ----

std::optional<Pedido> DatabaseHelper::getPedido(qint64 id) {
    return DatabasePedidos::getPedido(*database(), id);
}

QList<Pedido> DatabaseHelper::getAllPedidos() {
    return DatabasePedidos::getAllPedidos(*database());
}

QList<Pedido> DatabaseHelper::getPedidosByRota(qint64 idRota) {
    return DatabasePedidos::getPedidosByRota(*database(), idRota);
}

QList<Pedido> DatabaseHelper::getPedidosComFiltros(const PedidosComFiltrosArgs &args) {
    return DatabasePedidos::getPedidosComFiltros(*database(), args);
}

QList<PedidoListaLinha> DatabaseHelper::getPedidosListaPagina(const PedidosListaPaginaArgs &args) {
    return DatabasePedidos::getPedidosListaPagina(*database(), args);
}

PedidosListaPeriodo DatabaseHelper::getPedidosListaPeriodo(const PedidosComFiltrosArgs &args) {
    return DatabasePedidos::getPedidosListaPeriodo(*database(), args);
}

PedidosListaBusca DatabaseHelper::getPedidosListaBusca(const PedidosComFiltrosArgs &args) {
    return DatabasePedidos::getPedidosListaBusca(*database(), args);
}

ClientesListaBusca DatabaseHelper::getClientesListaBusca() {
    return DatabasePedidos::getClientesListaBusca(*database());
}

QList<Pedido> DatabaseHelper::getPedidosByIds(const QList<qint64> &ids) {
    return DatabasePedidos::getPedidosByIds(*database(), ids);
}

int DatabaseHelper::marcarStatusPedido(qint64 id, const QString &status) {
    return DatabasePedidos::marcarStatusPedido(*database(), id, status);
}

qint64 DatabaseHelper::insertPedido(const Pedido &pedido) {
    return DatabasePedidos::insertPedido(*database(), pedido);
}

int DatabaseHelper::updatePedido(const Pedido &pedido) {
    return DatabasePedidos::updatePedido(*database(), pedido);
}

int DatabaseHelper::deletePedido(qint64 id) {
    return DatabasePedidos::deletePedido(*database(), id);
}

void DatabaseHelper::deleteAllPedidos() {
    DatabasePedidos::deleteAllPedidos(*database());
}

int DatabaseHelper::reenfileirarPedidoSemCodigoErp(qint64 id) {
    return DatabasePedidos::reenfileirarPedidoSemCodigoErp(*database(), id);
}

QList<PedidoItem> DatabaseHelper::getPedidoItensByPedido(qint64 idPedido) {
    return DatabasePedidos::getPedidoItensByPedido(*database(), idPedido);
}

qint64 DatabaseHelper::insertPedidoItem(const PedidoItem &item) {
    return DatabasePedidos::insertPedidoItem(*database(), item);
}

int DatabaseHelper::deletePedidoItensByPedido(qint64 idPedido) {
    return DatabasePedidos::deletePedidoItensByPedido(*database(), idPedido);
}

QList<qint64> DatabaseHelper::substituirItensPedido(qint64 idPedido, const QList<PedidoItem> &itens) {
    return DatabasePedidos::substituirItensPedido(*database(), idPedido, itens);
}

QList<PedidoHistorico> DatabaseHelper::getHistoricoPedido(qint64 idPedido) {
    return DatabasePedidos::getHistoricoPedido(*database(), idPedido);
}

qint64 DatabaseHelper::insertPedidoHistorico(const PedidoHistorico &historico) {
    return DatabasePedidos::insertPedidoHistorico(*database(), historico);
}

DbRows DatabaseHelper::getUltimosItensPedidosByCliente(qint64 idCliente) {
    return DatabasePedidos::getUltimosItensPedidosByCliente(*database(), idCliente);
}

QMap<qint64, int> DatabaseHelper::countPedidosGroupByCliente() {
    return DatabasePedidos::countPedidosGroupByCliente(*database());
}

int DatabaseHelper::countPedidosAEnviar(qint64 idLoja, std::optional<qint64> idVendedor) {
    return DatabasePedidos::countPedidosAEnviar(*database(), idLoja, idVendedor);
}

// ---- Routes and route runs (DatabaseRotas) ----

std::optional<Rota> DatabaseHelper::getRota(qint64 id) {
    return DatabaseRotas::getRota(*database(), id);
}

QList<Rota> DatabaseHelper::getRotasByVendedorAndLoja(qint64 idVendedor, qint64 idLoja) {
    return DatabaseRotas::getRotasByVendedorAndLoja(*database(), idVendedor, idLoja);
}

qint64 DatabaseHelper::insertRota(const Rota &rota) {
    return DatabaseRotas::insertRota(*database(), rota);
}

int DatabaseHelper::updateRota(const Rota &rota) {
    return DatabaseRotas::updateRota(*database(), rota);
}

int DatabaseHelper::deleteRota(qint64 id) {
    return DatabaseRotas::deleteRota(*database(), id);
}

DatabaseRotas::Exclusao DatabaseHelper::excluirRota(qint64 id) {
    return DatabaseRotas::excluirRota(*database(), id);
}

QList<RotaCliente> DatabaseHelper::getRotaClientesByRota(qint64 idRota) {
    return DatabaseRotas::getRotaClientesByRota(*database(), idRota);
}

qint64 DatabaseHelper::insertRotaCliente(const RotaCliente &cliente) {
    return DatabaseRotas::insertRotaCliente(*database(), cliente);
}

int DatabaseHelper::deleteRotaClientesByRota(qint64 idRota) {
    return DatabaseRotas::deleteRotaClientesByRota(*database(), idRota);
}

std::optional<RotaExecucao> DatabaseHelper::getRotaExecucaoHoje(qint64 idRota, const Clock &clock) {
    return DatabaseRotas::getRotaExecucaoHoje(*database(), idRota, clock);
}

StatusRota DatabaseHelper::getStatusRota(qint64 idRota, const Clock &clock) {
    return DatabaseRotas::getStatusRota(*database(), idRota, clock);
}

qint64 DatabaseHelper::insertRotaExecucao(const RotaExecucao &execucao) {
    return DatabaseRotas::insertRotaExecucao(*database(), execucao);
}

int DatabaseHelper::updateRotaExecucao(const RotaExecucao &execucao) {
    return DatabaseRotas::updateRotaExecucao(*database(), execucao);
}

QList<RotaExecucao> DatabaseHelper::getExecucoesByData(const QDate &dia) {
    return DatabaseRotas::getExecucoesByData(*database(), dia);
}

QList<RotaExecucao> DatabaseHelper::getExecucoesByPeriodo(const QDate &inicio, const QDate &fim) {
    return DatabaseRotas::getExecucoesByPeriodo(*database(), inicio, fim);
}

QList<RotaExecucaoStatus> DatabaseHelper::getRotaExecucaoStatus(qint64 idExecucao) {
    return DatabaseRotas::getRotaExecucaoStatus(*database(), idExecucao);
}

qint64 DatabaseHelper::insertOrUpdateRotaExecucaoStatus(const RotaExecucaoStatus &status) {
    return DatabaseRotas::insertOrUpdateRotaExecucaoStatus(*database(), status);
}

void DatabaseHelper::deleteRotaExecucaoStatus(qint64 id) {
    DatabaseRotas::deleteRotaExecucaoStatus(*database(), id);
}

// ---- Synchronisation bookkeeping (sync_control) ----

void DatabaseHelper::registrarSincronizacao(const QString &tipoSync, const Clock &clock) {
    DatabaseSyncControl::registrarSincronizacao(*database(), tipoSync, clock);
}

void DatabaseHelper::registrarSincronizacaoEm(const QString &tipoSync, const QDateTime &instante) {
    DatabaseSyncControl::registrarSincronizacaoEm(*database(), tipoSync, instante);
}

std::optional<QDateTime> DatabaseHelper::getUltimaSincronizacao(const QString &tipoSync) {
    return DatabaseSyncControl::getUltimaSincronizacao(*database(), tipoSync);
}

bool DatabaseHelper::podeSincronizar(const QString &tipoSync, int dias, const Clock &clock) {
    return DatabaseSyncControl::podeSincronizar(*database(), tipoSync, dias, clock);
}

std::optional<QDateTime> DatabaseHelper::getUltimaSincronizacaoGeral() {
    return DatabaseSyncControl::getUltimaSincronizacaoGeral(*database());
}

void DatabaseHelper::resetarSincronizacao() {
    DatabaseSyncControl::resetarSincronizacao(*database());
}

// ---- Backup and restore ----

void DatabaseHelper::replaceDatabaseFile(const std::function<void(const QString &path)> &replace) {
    std::lock_guard lock(openMutex_);
    // The old file made whole first: should the swap stop after its log is removed, the file
    // left in place still holds every commit.
    if (connection_)
        DatabaseJournal::checkpointIntoFile(*connection_);
    closeAndReset();
    replace(getDatabaseFilePath());
}
// ---- end of backup and restore ----
