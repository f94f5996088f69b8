#pragma once

class Database;

class DatabaseMigrations {
public:
    // Brings a file stored at oldVersion (1..52) to newVersion, inside the open's transaction.
    static void onUpgrade(Database &db, int oldVersion, int newVersion);
    // The idempotent checks run after every open; a failing check is logged, never thrown.
    static void aplicarMigracoesManuais(Database &db);

    // ---- Start-up checks (DatabaseStartupChecks.cpp) ----------------------------------------
    // Each one looks for what it guards and changes the file only when something is missing.
    // They are run in this order by aplicarMigracoesManuais; some are also run by upgrade steps,
    // before every order write (the five pedidos checks), before every client write
    // (verificarEaplicarMigracaoCodPessoa) and before the client-store link operations
    // (verificarEaplicarMigracaoClientesLojasSync). Every check logs its own failures and
    // returns normally, except the two tenant checks, whose column additions throw: an
    // upgrade must not record the new version without them.
    static void verificarEaplicarMigracaoRotas(Database &db);
    static void verificarEaplicarMigracaoRotaExecucao(Database &db);
    static void verificarEaplicarMigracaoRegimeTributario(Database &db);
    static void verificarEaplicarMigracaoOrgaoPublico(Database &db);
    static void verificarEaplicarMigracaoCodPessoa(Database &db);
    static void verificarEaplicarMigracaoCidades(Database &db);
    static void verificarEaplicarMigracaoPagamentosCliente(Database &db);
    static void verificarEaplicarMigracaoEmailsCliente(Database &db);
    static void verificarEaplicarMigracaoUniqueEnderecosCliente(Database &db);
    static void verificarEaplicarMigracaoUniqueEmailsCliente(Database &db);
    static void verificarEaplicarMigracaoTelefonesCliente(Database &db);
    static void verificarEaplicarMigracaoUniqueTelefonesCliente(Database &db);
    static void verificarEaplicarMigracaoTiposTelefone(Database &db);
    static void verificarEaplicarMigracaoTabelasPrecoCliente(Database &db);
    static void verificarEaplicarMigracaoHistoricoPedidos(Database &db);
    static void verificarEaplicarMigracaoHorarioUsuario(Database &db);
    static void verificarEaplicarMigracaoPessoas(Database &db);
    static void verificarEaplicarMigracaoCodPedVendaHadrel(Database &db);
    static void verificarEaplicarMigracaoConfigPostgresCnpj(Database &db);
    static void verificarEaplicarMigracaoDrevantTokens(Database &db);
    static void verificarEaplicarMigracaoPercentualTabelaPreco(Database &db);
    static void verificarEaplicarMigracaoCodigoPedido(Database &db);
    static void verificarEaplicarMigracaoCodFilialCliente(Database &db);
    static void verificarEaplicarMigracaoIbgeCliente(Database &db);
    static void verificarEaplicarMigracaoUniqueEnderecoHadrel(Database &db);
    static void verificarEaplicarMigracaoIndicesProdutosTabelasPreco(Database &db);
    static void verificarEaplicarMigracaoLojasCnpj(Database &db);
    // The tenant_cnpj columns alone (verificarEaplicarMigracaoTenantCnpjCadastros adds them too,
    // then the tenant-scoped indexes); like it, throws when a column cannot be added.
    static void verificarEaplicarMigracaoColunasTenantCnpj(Database &db);
    static void verificarEaplicarMigracaoGuardasUnicidadeSync(Database &db);
    static void verificarEaplicarMigracaoRgTipoPessoaCliente(Database &db);
    static void verificarEaplicarMigracaoConfigSenhaBloqueio(Database &db);
    static void verificarEaplicarMigracaoIdPessoaClientePedido(Database &db);
    static void verificarEaplicarMigracaoErroEnvioPedido(Database &db);
    static void verificarEaplicarMigracaoClienteSnapshotPedido(Database &db);
    static void verificarEaplicarMigracaoCodFilialPedido(Database &db);
    static void verificarEaplicarMigracaoPedidoServidorUpdatedAt(Database &db);
    static void verificarEaplicarMigracaoPedidoAlteradoViaErp(Database &db);
    static void verificarEaplicarMigracaoPedidoAlteradoAposEnvio(Database &db);
    // What an order's update last carried (or took of the ERP's copy), and the office's values a
    // change replaced: empty on the rows of earlier files, which are updated as they were.
    static void verificarEaplicarMigracaoPedidoConteudoEnviado(Database &db);
    // What an order tells until read (the ERP's changes, the office's values a change replaced),
    // kept as values: the words an earlier version stored become one value each, whole.
    static void verificarEaplicarMigracaoAvisosDoPedido(Database &db);
    static void verificarEaplicarMigracaoErroEnvioCliente(Database &db);
    // Where an address, e-mail or phone keeps the ERP's reason for refusing it.
    static void verificarEaplicarMigracaoErroEnvioContatos(Database &db);
    // What a client's, contact's or order's erro_envio is (TipoMotivo, column erro_tipo). The
    // cancellations of earlier versions told it by how their reason began: those words become
    // the stored kind, on rows that have none. In a file of a version that kept no kind on the
    // contacts, a reason stored as a failure on the way may have been a 403: it goes.
    static void verificarEaplicarMigracaoErroTipo(Database &db);
    // The column alone, on orders (the order model writes it).
    static void verificarEaplicarMigracaoErroTipoPedido(Database &db);
    static void verificarEaplicarMigracaoTenantCnpjCadastros(Database &db);
    static void verificarEaplicarMigracaoProdutoEmbalagens(Database &db);
    static void verificarEaplicarMigracaoAvisoClienteServidor(Database &db);
    static void verificarEaplicarMigracaoClientesLojasSync(Database &db);
    static void verificarEaplicarMigracaoProdutoIdHadrel(Database &db);
    static void verificarEaplicarMigracaoOrdemTabelasPreco(Database &db);
    static void verificarEaplicarMigracaoOrdemFormasCondicoesPagamento(Database &db);
    // The order list's index (seller, store, order date), on files made before it existed.
    static void verificarEaplicarMigracaoIndicePedidosLista(Database &db);
    // The list of clients whose complete data is still to be fetched; a file from before it gets
    // every client that has an ERP person id on it.
    static void verificarEaplicarMigracaoDadosCompletosPendentes(Database &db);
    // The client-store links waiting for their client, on files made before the list.
    static void verificarEaplicarMigracaoVinculosSemCliente(Database &db);
    // ---- end of start-up checks ---------------------------------------------------------------
};
