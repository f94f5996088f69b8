/*
 * Binds each operation the run can call to the service that performs it. The run passes a step
 * context at call time, and each entry picks from it what its service needs: database, API client,
 * clock and, for some, the user name or person id. Most entries return the service's own result;
 * the client-store links and the complete data are converted here, and report an incomplete step
 * through the context.
 */
#include "modules/sync/services/SyncOperations.h"

#include "modules/sync/services/SyncCidadesApi.h"
#include "modules/sync/services/SyncClientesApi.h"
#include "modules/sync/services/SyncClientesDadosCompletosApi.h"
#include "modules/sync/services/SyncClientesEnviarApi.h"
#include "modules/sync/services/SyncClientesEnviarEmailsApi.h"
#include "modules/sync/services/SyncClientesEnviarEnderecosApi.h"
#include "modules/sync/services/SyncClientesEnviarTelefonesApi.h"
#include "modules/sync/services/SyncClientesLojasApi.h"
#include "modules/sync/services/SyncCondicoesPagamentoApi.h"
#include "modules/sync/services/SyncEstoqueApi.h"
#include "modules/sync/services/SyncFormasPagamentoApi.h"
#include "modules/sync/services/SyncLojasApi.h"
#include "modules/sync/services/SyncPedidosApi.h"
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "modules/sync/services/SyncProdutosApi.h"
#include "modules/sync/services/SyncProdutosEmbalagensApi.h"
#include "modules/sync/services/SyncProdutosFotosApi.h"
#include "modules/sync/services/SyncProdutosTabelasPrecoApi.h"
#include "modules/sync/services/SyncTabelasPrecoApi.h"
#include "modules/sync/services/SyncTiposEnderecoApi.h"
#include "modules/sync/services/SyncTiposTelefoneApi.h"
#include "modules/sync/services/SyncUsuariosApi.h"
#include "modules/sync/services/SyncVendedoresApi.h"
#include "platform/PreferenceStore.h"

// The lambdas capture nothing, so the table holds no reference to a database or a run and can
// outlive both. The order of the assignments has no effect on the order of the steps.
SyncOperations SyncOperations::standard() {
    using C = const SyncStepContext &;
    SyncOperations ops;
    ops.sincronizarUsuarios = [](C c) { return SyncUsuariosApi::sincronizarUsuarios(c.db, c.api, c.clock); };
    ops.sincronizarVendedores = [](C c) {
        return SyncVendedoresApi::sincronizarVendedores(c.db, c.api, c.clock);
    };
    ops.sincronizarLojas = [](C c) { return SyncLojasApi::sincronizarLojas(c.db, c.api, c.clock); };
    // The sending operations for clients, addresses, emails and telephones also take the user name
    // from the run's arguments.
    ops.enviarNovosClientes = [](C c) {
        return SyncClientesEnviarApi::enviarNovosClientes(c.db, c.api, c.args.nomeUsuario, c.clock);
    };
    ops.enviarAlteracoesClientes = [](C c) {
        return SyncClientesEnviarApi::enviarAlteracoesClientes(c.db, c.api, c.args.nomeUsuario, c.clock);
    };
    // Answers a SyncClientesRecebidos rather than a plain count; its idPessoasModificados has the
    // type that the complete-data operation below takes as input.
    ops.sincronizarClientes = [](C c) { return SyncClientesApi::sincronizarClientes(c.db, c.api, c.clock); };
    ops.enviarEnderecosPendentes = [](C c) {
        return SyncClientesEnviarEnderecosApi::enviarEnderecosPendentes(c.db, c.api, c.args.nomeUsuario,
                                                                        c.clock);
    };
    ops.enviarEmailsPendentes = [](C c) {
        return SyncClientesEnviarEmailsApi::enviarEmailsPendentes(c.db, c.api, c.args.nomeUsuario, c.clock);
    };
    ops.enviarTelefonesPendentes = [](C c) {
        return SyncClientesEnviarTelefonesApi::enviarTelefonesPendentes(c.db, c.api, c.args.nomeUsuario,
                                                                        c.clock);
    };
    ops.sincronizarProdutos = [](C c) { return SyncProdutosApi::sincronizarProdutos(c.db, c.api, c.clock); };
    ops.sincronizarProdutosFotos = [](C c) {
        return SyncProdutosFotosApi::sincronizarProdutosFotos(c.db, c.api, c.clock);
    };
    ops.sincronizarProdutosEmbalagens = [](C c) {
        return SyncProdutosEmbalagensApi::sincronizarProdutosEmbalagens(c.db, c.api, c.clock);
    };
    ops.sincronizarFormasPagamento = [](C c) {
        return SyncFormasPagamentoApi::sincronizarFormasPagamento(c.db, c.api, c.clock);
    };
    ops.sincronizarCondicoesPagamento = [](C c) {
        return SyncCondicoesPagamentoApi::sincronizarCondicoesPagamento(c.db, c.api, c.clock);
    };
    ops.sincronizarTabelasPreco = [](C c) {
        return SyncTabelasPrecoApi::sincronizarTabelasPreco(c.db, c.api, c.clock);
    };
    ops.sincronizarProdutosTabelasPreco = [](C c) {
        return SyncProdutosTabelasPrecoApi::sincronizarProdutosTabelasPreco(c.db, c.api, c.clock);
    };
    ops.sincronizarEstoque = [](C c) { return SyncEstoqueApi::sincronizarEstoque(c.db, c.api, c.clock); };
    ops.sincronizarCidades = [](C c) { return SyncCidadesApi::sincronizarCidades(c.db, c.api, c.clock); };
    ops.sincronizarTiposEndereco = [](C c) {
        return SyncTiposEnderecoApi::sincronizarTiposEndereco(c.db, c.api, c.clock);
    };
    ops.sincronizarTiposTelefone = [](C c) {
        return SyncTiposTelefoneApi::sincronizarTiposTelefone(c.db, c.api, c.clock);
    };
    // The person id is passed on as it is, present or not; the service deals with its absence.
    ops.sincronizarPedidos = [](C c) {
        return SyncPedidosApi::sincronizarPedidos(c.db, c.api, c.args.idPessoa, c.clock);
    };
    ops.enviarPedidos = [](C c) {
        return SyncPedidosEnviarApi::enviarPedidos(c.db, c.api, c.args.idPessoa, c.args.nomeUsuario, c.clock);
    };
    // This service needs an actual person id, so the optional is dereferenced only when it has a
    // value. Without one nothing is called, and the step adds a default SyncCount.
    ops.atualizarPedidosComDadosHadrel = [](C c) {
        return c.args.idPessoa ? SyncPedidosEnviarApi::atualizarPedidosComDadosHadrel(
                                     c.db, c.api, *c.args.idPessoa, c.clock)
                               : SyncCount{};
    };
    ops.enviarCancelamentos = [](C c) {
        return SyncPedidosEnviarApi::enviarCancelamentos(c.db, c.api, c.clock);
    };
    // The answer is a bare pair of ints, with no room for completeness or refusals, so both go
    // through the context before it is returned.
    ops.sincronizarClientesLojas = [](C c) {
        const SyncClientesLojasApi::Resultado r =
            SyncClientesLojasApi::sincronizar(c.db, c.api, PreferenceStore::instance(), c.clock);
        // One unfinished direction is enough: links fully sent but only partly received still
        // leave the step incomplete.
        if (!r.completo || !r.envioCompleto)
            c.marcarIncompleto();
        // Only the number is passed, without names; zero reports nothing.
        c.registrarRecusados(r.recusados);
        // Sent first, received second: 3 links sent and 40 received give {3, 40}. Swapping them
        // would compile and exchange the two counters.
        return std::pair{r.enviados, r.recebidos};
    };
    // The set of changed clients arrives as a second argument because it comes from the run under
    // way, not from the context.
    ops.sincronizarDadosCompletos = [](C c, const QSet<qint64> &modificados) {
        const SyncClientesDadosCompletosApi::Resultado r =
            SyncClientesDadosCompletosApi::sincronizar(c.db, c.api, modificados, c.clock);
        // Only an incomplete selection marks the step. Clients whose data did not arrive are
        // reported through pendentes instead and do not make it incomplete here.
        if (!r.selecaoCompleta)
            c.marcarIncompleto();
        // The run receives how many clients are pending, not which ones; the counters per kind
        // pass through unchanged.
        return SyncDadosCompletosRecebidos{.contadores = r.contadores, .pendentes = int(r.pendentes.size())};
    };
    return ops;
}
