#pragma once

#include "database/Database.h"
#include "database/DatabaseLifecycle.h"
#include "database/modules/DatabaseClientes.h"
#include "database/modules/DatabaseGeral.h"
#include "database/modules/DatabasePedidos.h"
#include "database/modules/DatabaseProdutos.h"
#include "database/modules/DatabaseRecusados.h"
#include "database/modules/DatabaseRotas.h"
#include "database/modules/DatabaseSyncControl.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The only way into the local database file. Owns the process's one connection, opens it on
// first use (create or upgrade, then the start-up pass) and forwards the data operations of
// the module classes. The forwarders are written per module, in DatabaseHelper<Module>.cpp
// (Geral, Clientes, Produtos, Pedidos, Rotas); the connection itself in DatabaseHelper.cpp.
class DatabaseHelper {
public:
    static DatabaseHelper &instance();

    // The open connection; opens the file on first use. Throws DatabaseError when the file
    // cannot be opened, created or upgraded (nothing is kept, the next call tries again).
    std::shared_ptr<Database> database();

    QString getDatabaseFilePath() const;
    // Closes the connection, if any; the next database() opens the file again.
    void closeAndReset();
    // Creates (version 0) or upgrades (1..52) the schema of an open file in one exclusive
    // transaction and stores the current version; a failure rolls it all back and throws.
    void bringToCurrentVersion(Database &db);
    // Replaces the file by a new empty database. Throws when the old file cannot be deleted.
    void resetLocalDatabase();

    // Digits of the CNPJ in the config_postgres row; none without row, value or digits.
    std::optional<QString> getTenantCnpjAtual();

    // ---- Reference and commercial data (DatabaseGeral) ----
    // Each opens the connection if needed and forwards to the DatabaseGeral routine of the same
    // name; errors reach the caller. The tenant-scoped ones read the tenant CNPJ first.
    QList<Loja> getAllLojas();
    // With scopedByTenant the store must also belong to the current tenant (when one is known).
    std::optional<Loja> getLoja(qint64 id, bool scopedByTenant = false);
    qint64 insertLoja(const Loja &loja);
    int updateLoja(const Loja &loja);

    std::optional<Vendedor> getVendedor(qint64 id);
    std::optional<Vendedor> getVendedorByPessoa(qint64 idPessoa);
    QList<Vendedor> getAllVendedores();
    qint64 insertVendedor(const Vendedor &vendedor);
    int updateVendedor(const Vendedor &vendedor);
    std::optional<Usuario> getUsuarioByUsuario(const QString &login);
    std::optional<Usuario> getUsuarioByLogin(const QString &login);
    qint64 insertUsuario(const Usuario &usuario);
    int updateUsuario(const Usuario &usuario);

    std::optional<ConfigPostgres> getConfigPostgres();
    qint64 insertConfigPostgres(const ConfigPostgres &config);
    std::optional<QString> getSenhaBloqueioHash();
    void setSenhaBloqueio(const QString &hash);
    void removerSenhaBloqueio();

    QList<Cidade> getAllCidades(const std::optional<QString> &filtro = std::nullopt,
                                std::optional<int> limit = std::nullopt);
    QList<Cidade> getCidadesByUf(qint64 idUf);
    std::optional<Cidade> getCidadeByIbge(const QString &ibge);
    qint64 insertCidade(const Cidade &cidade);
    int updateCidade(const Cidade &cidade);

    QList<FormaPagamento> getAllFormasPagamento(std::optional<qint64> codFilial = std::nullopt);
    std::optional<FormaPagamento> getFormaPagamento(qint64 id);
    std::optional<FormaPagamento> getFormaPagamentoByIdForma(qint64 idForma, std::optional<qint64> codFilial);
    qint64 insertFormaPagamento(const FormaPagamento &forma);
    int updateFormaPagamento(const FormaPagamento &forma);
    int getMaxOrdemFormaPagamento();
    void updateFormasPagamentoOrdem(const QList<qint64> &ids);
    void deleteAllFormasPagamento();

    QList<CondicaoPagamento> getAllCondicoesPagamento(std::optional<qint64> codFilial = std::nullopt);
    std::optional<CondicaoPagamento> getCondicaoPagamento(qint64 id);
    std::optional<CondicaoPagamento> getCondicaoPagamentoByIdCondicao(qint64 idCondicao,
                                                                      std::optional<qint64> codFilial);
    qint64 insertCondicaoPagamento(const CondicaoPagamento &condicao);
    int updateCondicaoPagamento(const CondicaoPagamento &condicao);
    int getMaxOrdemCondicaoPagamento();
    void updateCondicoesPagamentoOrdem(const QList<qint64> &ids);
    void deleteAllCondicoesPagamento();
    qint64 insertCondicaoPagamentoDetalhe(const CondicaoPagamentoDetalhe &detalhe);
    void deleteCondicaoPagamentoDetalhes(qint64 idCondicao);
    QList<CondicaoPagamentoDetalhe> getCondicaoPagamentoDetalhes(qint64 idCondicao); // by instalment

    QList<TabelaPreco> getAllTabelasPreco();
    std::optional<TabelaPreco> getTabelaPreco(qint64 id);
    std::optional<TabelaPreco> getTabelaPrecoByCodigo(const QString &codigo);
    qint64 insertTabelaPreco(const TabelaPreco &tabela);
    int updateTabelaPreco(const TabelaPreco &tabela);
    int getMaxOrdemTabelaPreco();
    void updateTabelasPrecoOrdem(const QList<qint64> &ids);

    // ---- Address and phone types (DatabaseClientes) ----
    QList<TipoEndereco> getAllTiposEndereco(std::optional<qint64> codFilial = std::nullopt);
    std::optional<TipoEndereco> getTipoEnderecoPadrao(qint64 codFilial);
    qint64 insertTipoEndereco(const TipoEndereco &tipo);
    int updateTipoEndereco(const TipoEndereco &tipo);
    QList<TipoTelefone> getAllTiposTelefone(std::optional<qint64> codFilial = std::nullopt);
    qint64 insertTipoTelefone(const TipoTelefone &tipo);
    int updateTipoTelefone(const TipoTelefone &tipo);
    // ---- end of reference and commercial data ----

    // ---- Clients, contacts and client-store links (DatabaseClientes) ----
    // Each forwards to the DatabaseClientes routine of the same name, whose header gives the
    // rules (upserts, defaults, link states); errors reach the caller.
    std::optional<Cliente> getCliente(qint64 id);
    QList<Cliente> getAllClientes();
    QList<Cliente> getPrimeirosClientes(int limite);
    QList<Cliente> getClientesByLoja(qint64 idLoja);
    QList<qint64> getIdsClientesByLoja(qint64 idLoja);
    std::optional<Cliente> getClienteByCnpj(const QString &cnpj,
                                            std::optional<qint64> excluirId = std::nullopt);
    std::optional<Cliente> getClienteByCpf(const QString &cpf,
                                           std::optional<qint64> excluirId = std::nullopt);
    std::optional<Cliente> getClienteByIdPessoa(qint64 idPessoa);
    qint64 insertCliente(const Cliente &cliente);
    int updateCliente(const Cliente &cliente);
    int deleteCliente(qint64 id);
    std::optional<Responsavel> getResponsavelByCliente(qint64 idCliente);
    QHash<qint64, QString> getNomesResponsaveis();
    qint64 insertResponsavel(const Responsavel &responsavel);
    int updateResponsavel(const Responsavel &responsavel);
    int deleteResponsavel(qint64 id);
    std::optional<ClienteFoto> getClienteFotoPadrao(qint64 idCliente);
    QList<ClienteFoto> getClienteFotosByCliente(qint64 idCliente);
    qint64 insertClienteFoto(const ClienteFoto &foto);
    int updateClienteFoto(const ClienteFoto &foto);
    int deleteClienteFotosByCliente(qint64 idCliente);
    DbRows getClienteFormasPagamento(qint64 idCliente);
    qint64 insertClienteFormaPagamento(qint64 idCliente, qint64 idForma, const QString &descForma);
    int deleteClienteFormasPagamento(qint64 idCliente);
    DbRows getClienteCondicoesPagamento(qint64 idCliente);
    qint64 insertClienteCondicaoPagamento(qint64 idCliente, qint64 idCondicao, const QString &descCondicao);
    int deleteClienteCondicoesPagamento(qint64 idCliente);
    DbRows getClienteTabelasPreco(qint64 idCliente);
    qint64 insertClienteTabelaPreco(qint64 idCliente, qint64 idTabela, const QString &descTabela,
                                    const std::optional<QString> &codTabela);
    int deleteClienteTabelasPreco(qint64 idCliente);
    // The link exchange calls getClienteLojaPendentesSync, limparPendenteClienteLojaPorPar and
    // aplicarClienteLojaRemoto on DatabaseClientes with the connection (the last one with
    // getTenantCnpjAtual()).
    qint64 insertClienteLoja(const ClienteLoja &link, const Clock &clock = Clock::system());
    int deleteClienteLoja(qint64 idCliente, qint64 idLoja, const Clock &clock = Clock::system());
    QList<EnderecoCliente> getEnderecosCliente(qint64 idCliente);
    std::optional<EnderecoCliente> getEnderecoPadraoCliente(qint64 idCliente);
    QHash<qint64, EnderecoCliente> getEnderecosPadrao();
    qint64 insertEnderecoCliente(const EnderecoCliente &endereco, const Clock &clock = Clock::system());
    qint64 updateEnderecoCliente(const EnderecoCliente &endereco, const Clock &clock = Clock::system());
    void setEnderecoPadrao(qint64 id, qint64 idCliente);
    int deleteEnderecoCliente(qint64 id);
    QList<TelefoneCliente> getTelefonesCliente(qint64 idCliente);
    std::optional<TelefoneCliente> getTelefonePadraoCliente(qint64 idCliente);
    qint64 insertTelefoneCliente(const TelefoneCliente &telefone, const Clock &clock = Clock::system());
    int updateTelefoneCliente(const TelefoneCliente &telefone);
    void setTelefonePadrao(qint64 id, qint64 idCliente);
    int deleteTelefoneCliente(qint64 id);
    QList<EmailCliente> getEmailsCliente(qint64 idCliente);
    qint64 insertEmailCliente(const EmailCliente &email, const Clock &clock = Clock::system());
    qint64 updateEmailCliente(const EmailCliente &email, const Clock &clock = Clock::system());
    void setEmailPadrao(qint64 id, qint64 idCliente);
    int deleteEmailCliente(qint64 id);

    // ---- Products, packagings, prices and stock (DatabaseProdutos) ----
    // Each forwards to the routine of the same name (the catalogue search and the price and stock
    // lists of a product are DatabaseGeral's); errors reach the caller.
    QList<Produto> searchProdutos(const SearchProdutosArgs &args);
    std::optional<Produto> getProduto(qint64 id);
    QList<Produto> getProdutosByIds(const QList<qint64> &ids);
    std::optional<Produto> getProdutoByIdHadrel(qint64 idProdutoHadrel);
    QList<Produto> getAllProdutos();
    int updateProduto(const Produto &produto);
    int deleteProduto(qint64 id);
    std::optional<ProdutoFoto> getProdutoFotoPadrao(qint64 idProduto);
    QList<ProdutoFoto> getProdutoFotosByProduto(qint64 idProduto);
    qint64 insertProdutoFoto(const ProdutoFoto &foto);
    int updateProdutoFoto(const ProdutoFoto &foto);
    QList<ProdutoEmbalagem> getEmbalagensByProduto(qint64 idProduto);
    int deleteEmbalagensByProduto(qint64 idProduto);
    std::optional<double> getPrecoProdutoTabela(qint64 idProduto, qint64 idTabelaPreco);
    QList<ProdutoTabelaPreco> getPrecosTabelaByProduto(qint64 idProduto);
    QList<ProdutoEstoque> getEstoqueByProduto(qint64 idProduto);
    QList<ProdutoEstoque> getAllProdutoEstoque();

    // ---- Orders, items and order history (DatabasePedidos) ----
    // Each forwards to the DatabasePedidos routine of the same name; errors reach the caller.
    std::optional<Pedido> getPedido(qint64 id);
    QList<Pedido> getAllPedidos();
    QList<Pedido> getPedidosByRota(qint64 idRota);
    QList<Pedido> getPedidosComFiltros(const PedidosComFiltrosArgs &args);
    QList<PedidoListaLinha> getPedidosListaPagina(const PedidosListaPaginaArgs &args);
    PedidosListaPeriodo getPedidosListaPeriodo(const PedidosComFiltrosArgs &args);
    PedidosListaBusca getPedidosListaBusca(const PedidosComFiltrosArgs &args);
    ClientesListaBusca getClientesListaBusca();
    QList<Pedido> getPedidosByIds(const QList<qint64> &ids);
    int marcarStatusPedido(qint64 id, const QString &status);
    int refinalizarPedido(qint64 id, const std::optional<QString> &conteudoEnviado = std::nullopt);
    qint64 insertPedido(const Pedido &pedido);
    int updatePedido(const Pedido &pedido);
    int deletePedido(qint64 id);
    void deleteAllPedidos();
    int reenfileirarPedidoSemCodigoErp(qint64 id);
    QList<PedidoItem> getPedidoItensByPedido(qint64 idPedido);
    qint64 insertPedidoItem(const PedidoItem &item);
    int deletePedidoItensByPedido(qint64 idPedido);
    // The order's lines replaced in one transaction (see DatabasePedidos::substituirItensPedido).
    QList<qint64> substituirItensPedido(qint64 idPedido, const QList<PedidoItem> &itens);
    QList<PedidoHistorico> getHistoricoPedido(qint64 idPedido);
    qint64 insertPedidoHistorico(const PedidoHistorico &historico);
    DbRows getUltimosItensPedidosByCliente(qint64 idCliente);
    QMap<qint64, int> countPedidosGroupByCliente();
    int countPedidosAEnviar(qint64 idLoja, std::optional<qint64> idVendedor);
    int countCancelamentosPendentes(qint64 idLoja, std::optional<qint64> idVendedor);

    // ---- Routes and route runs (DatabaseRotas) ----
    // Each opens the connection if needed and forwards to the DatabaseRotas routine of the same
    // name; errors reach the caller. "Today" comes from the clock.
    std::optional<Rota> getRota(qint64 id);
    QList<Rota> getRotasByVendedorAndLoja(qint64 idVendedor, qint64 idLoja);
    qint64 insertRota(const Rota &rota);
    int updateRota(const Rota &rota);
    int deleteRota(qint64 id);
    DatabaseRotas::Exclusao excluirRota(qint64 id);
    QList<RotaCliente> getRotaClientesByRota(qint64 idRota);
    qint64 insertRotaCliente(const RotaCliente &cliente);
    int deleteRotaClientesByRota(qint64 idRota);
    std::optional<RotaExecucao> getRotaExecucaoHoje(qint64 idRota, const Clock &clock = Clock::system());
    StatusRota getStatusRota(qint64 idRota, const Clock &clock = Clock::system());
    qint64 insertRotaExecucao(const RotaExecucao &execucao);
    int updateRotaExecucao(const RotaExecucao &execucao);
    QList<RotaExecucao> getExecucoesByData(const QDate &dia);
    QList<RotaExecucao> getExecucoesByPeriodo(const QDate &inicio, const QDate &fim);
    QList<RotaExecucaoStatus> getRotaExecucaoStatus(qint64 idExecucao);
    qint64 insertOrUpdateRotaExecucaoStatus(const RotaExecucaoStatus &status);
    void deleteRotaExecucaoStatus(qint64 id);

    // ---- Synchronisation bookkeeping (sync_control) ----
    // A failure to open the database reaches the caller; after that, see DatabaseSyncControl:
    // only resetarSincronizacao lets a failure through.
    bool registrarSincronizacao(const QString &tipoSync, const Clock &clock = Clock::system());
    bool registrarSincronizacaoEm(const QString &tipoSync, const QDateTime &instante);
    std::optional<QDateTime> getUltimaSincronizacao(const QString &tipoSync);
    bool podeSincronizar(const QString &tipoSync, int dias, const Clock &clock = Clock::system());
    std::optional<QDateTime> getUltimaSincronizacaoGeral();
    void resetarSincronizacao();

    // ---- Records the ERP refused (DatabaseRecusados) ----
    QList<RegistroRecusado> getRegistrosRecusados(std::optional<qint64> idLoja,
                                                  std::optional<qint64> idVendedor);
    QSet<qint64> getClientesComContatoRecusado(const std::optional<QList<qint64>> &entre = std::nullopt);
    QList<RegistroRecusado> getContatosRecusados(qint64 idCliente);
    // The order's record as the home screen's notice words it, when something of it waits.
    std::optional<RegistroRecusado> getRegistroDoPedido(qint64 idPedido);
    // Every record the notice lists of the order: its state, and what it tells until read.
    QList<RegistroRecusado> getRegistrosDoPedido(qint64 idPedido);
    bool dispensarCancelamentoRecusado(qint64 idPedido, const QString &motivo);
    bool dispensarAlteracaoRecusada(qint64 idPedido, const QString &motivo);
    bool dispensarRegistro(const RegistroRecusado &registro);

    // ---- Backup and restore ----
    // Brings every commit of the write-ahead log into the file, closes the connection and runs
    // `replace` with the database file's path while no thread can open the file again; the next
    // database() opens whatever replace left there. Throws (nothing closed) when readers keep
    // the log from being copied.
    void replaceDatabaseFile(const std::function<void(const QString &path)> &replace);
    // ---- end of backup and restore ----

    // Test seam: replaces the create, upgrade and start-up steps (closes any open connection).
    void setLifecycle(DatabaseLifecycle lifecycle);

private:
    DatabaseHelper();
    std::shared_ptr<Database> openFile();

    std::recursive_mutex openMutex_;
    std::shared_ptr<Database> connection_;
    DatabaseLifecycle lifecycle_;
};
