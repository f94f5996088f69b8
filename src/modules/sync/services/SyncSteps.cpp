/*
 * Holds the ordered table of a sync run's steps and the functions behind the rows that need more
 * than one operation and one counter. A plain row points at a member of SyncOperations. The other
 * rows point at a function here, which calls its operations through the SyncStepRun it receives
 * and writes its counts into `values` under the names the row lists. Most operations go through
 * syncStepCount, which turns an answer into a number and passes its incompleteness and refusals on
 * to the context. Data also crosses between steps: the client download uses the earlier upload
 * count and leaves a set of person ids that the last step reads, so the order of the rows matters.
 */
#include "modules/sync/services/SyncSteps.h"

#include "modules/sync/services/SyncPedidosClientesDoErp.h"
#include "modules/sync/services/SyncPedidosCopia.h"

// The count is returned even when the answer is incomplete, so work done before an early stop
// still shows in the totals. Incompleteness and refusals go to the context passed in, which is why
// callers that want a part named on its own pass `step.parte(...)` instead of `step.context`.
int syncStepCount(const SyncOperations::Count &operation, const SyncStepContext &context) {
    // An operation that was not supplied counts 0 and leaves the context untouched, so the run
    // goes on as if the step had nothing to do.
    if (!operation)
        return 0;
    const SyncCount answer = operation(context);
    if (!answer.complete)
        context.marcarIncompleto();
    context.registrarRecusados(answer.recusados, answer.recusas);
    return answer.count;
}

namespace {

using Dir = SyncProgressDirection;

// New clients and changed clients are two operations reported as one counter: 3 new and 2 changed
// give `clientesEnviados` = 5. Either of them stopping early marks the whole step incomplete,
// since both share the step's context.
void enviarClientes(SyncStepRun &step) {
    step.values[QStringLiteral("clientesEnviados")] =
        syncStepCount(step.ops.enviarNovosClientes, step.context) +
        syncStepCount(step.ops.enviarAlteracoesClientes, step.context);
}

// Does by hand what syncStepCount does for other steps, because this operation's answer also
// carries the ids of the modified people. Needs `idPessoasModificados` and `earlier` to be set, as
// both are dereferenced without a check.
void receberClientes(SyncStepRun &step) {
    // Without an operation this default value is what the rest of the function reads.
    SyncClientesRecebidos recebidos;
    if (step.ops.sincronizarClientes)
        recebidos = step.ops.sincronizarClientes(step.context);
    if (!recebidos.completo)
        step.context.marcarIncompleto();
    // Clients that came down but were not stored are handed over as a list with a refused count of
    // 0, because they are not records the server turned away.
    step.context.registrarRecusados(0, recebidos.naoGuardados);
    *step.idPessoasModificados = recebidos.idPessoasModificados;
    // `clientes` is the total of both directions. With 5 sent by the earlier upload step and 40
    // received here, `clientesRecebidos` is 40 and `clientes` is 45. Moving this step before the
    // upload would lose the 5.
    step.values[QStringLiteral("clientesRecebidos")] = recebidos.count;
    step.values[QStringLiteral("clientes")] =
        recebidos.count + step.earlier->value(QStringLiteral("clientesEnviados"));
}

// The operation answers with a plain pair, sent first and received second, which carries no sign
// of completeness. Nothing here can therefore mark the step incomplete; the operation itself holds
// the context for that. A missing operation gives 0 and 0.
void sincronizarClientesLojas(SyncStepRun &step) {
    const auto [enviados, recebidos] = step.ops.sincronizarClientesLojas
                                           ? step.ops.sincronizarClientesLojas(step.context)
                                           : std::pair<int, int>{0, 0};
    step.values[QStringLiteral("clientesLojasEnviados")] = enviados;
    step.values[QStringLiteral("clientesLojasRecebidos")] = recebidos;
}

// Four parts, each reported with the step's label and number. What the uploads leave behind is
// named by part: a cancellation still waiting is not an order download that stopped early. The
// whole copies of orders one part reads serve the parts after it (SyncPedidosCopia::Execucao).
void sincronizarPedidos(SyncStepRun &step) {
    // Declared at the top so that it lives until the function returns and covers all the parts.
    // Inside a narrower scope, the later parts would no longer find the copies read by the earlier
    // ones.
    SyncPedidosCopia::Execucao copias;
    // Each client the ERP names is asked for once in the step (SyncPedidosClientesDoErp).
    const SyncPedidosClientesDoErp::Execucao clientesDoErp;
    // The row sets `reportsItself`, so the runner shows nothing beforehand and this first report
    // has to come from here. Each later part reports again because the direction changes.
    step.report(Dir::download);
    // This part uses the step's own context, so an early stop is named "Pedidos", while the three
    // parts below bring their own names.
    const int recebidos = syncStepCount(step.ops.sincronizarPedidos, step.context);
    step.report(Dir::upload);
    const int enviados =
        syncStepCount(step.ops.enviarPedidos, step.parte(QStringLiteral("Envio de pedidos")));
    // `pedidos` adds only downloads and uploads: 12 received and 3 sent give 15. Cancellations
    // have a counter of their own and stay out of this total.
    step.values[QStringLiteral("pedidosRecebidos")] = recebidos;
    step.values[QStringLiteral("pedidosEnviados")] = enviados;
    step.values[QStringLiteral("pedidos")] = recebidos + enviados;
    // The confirmation pass needs the seller's person id.
    if (step.context.args.idPessoa) {
        // The count of this pass is dropped, as the row has no counter for it, but the call still
        // records an early stop or refusals under the part's name.
        step.report(Dir::download);
        syncStepCount(step.ops.atualizarPedidosComDadosHadrel,
                      step.parte(QStringLiteral("Confirmação de pedidos")));
    }
    step.report(Dir::upload);
    step.values[QStringLiteral("cancelamentosEnviados")] =
        syncStepCount(step.ops.enviarCancelamentos, step.parte(QStringLiteral("Cancelamentos de pedidos")));
}

// The batch's own keys, and the counters they become.
const QList<std::pair<QString, QString>> &dadosCompletosCounters() {
    // The batch's keys cannot be used as they are, since some already name counters of other
    // steps: `formasPagamento`, `condicoesPagamento` and `tabelasPreco` belong to the general
    // downloads. The same list feeds both the step's values and the row's counter names, so a new
    // pair added here reaches both.
    static const QList<std::pair<QString, QString>> counters{
        {QStringLiteral("fotos"), QStringLiteral("fotosClientes")},
        {QStringLiteral("enderecos"), QStringLiteral("enderecosClientes")},
        {QStringLiteral("telefones"), QStringLiteral("telefonesClientes")},
        {QStringLiteral("emails"), QStringLiteral("emailsClientes")},
        {QStringLiteral("responsaveis"), QStringLiteral("responsaveisClientes")},
        {QStringLiteral("formasPagamento"), QStringLiteral("formasPagamentoAutorizadas")},
        {QStringLiteral("condicoesPagamento"), QStringLiteral("condicoesPagamentoAutorizadas")},
        {QStringLiteral("tabelasPreco"), QStringLiteral("tabelasPrecoAutorizadas")},
    };
    return counters;
}

// Fetches the details of the clients whose ids the client download left in `idPessoasModificados`,
// so it has to run after that step. Without an operation no value is set, and each of the row's
// counters then counts 0.
void sincronizarDadosCompletos(SyncStepRun &step) {
    if (!step.ops.sincronizarDadosCompletos)
        return;
    const SyncDadosCompletosRecebidos recebidos =
        step.ops.sincronizarDadosCompletos(step.context, *step.idPessoasModificados);
    // A key absent from the batch's answer gives 0, so each listed counter gets a value whatever
    // the batch returned.
    for (const auto &[key, counter] : dadosCompletosCounters())
        step.values[counter] = recebidos.contadores.value(key, 0);
    // The clients left are still marked: the next run fetches them.
    if (recebidos.pendentes > 0)
        step.context.marcarIncompleto();
}

// Keeps the order of the pairs, which becomes the order in which the counters are added to the
// result.
QStringList dadosCompletosCounterNames() {
    QStringList names;
    for (const auto &pair : dadosCompletosCounters())
        names.append(pair.second);
    return names;
}

} // namespace

// Built at the first call and shared afterwards, so the returned reference stays valid for the
// rest of the program. A row's position is its step number, and comments elsewhere refer to those
// numbers, so inserting or moving a row changes what they point at.
const QList<SyncStep> &syncSteps() {
    using Ops = SyncOperations;
    // Rows are filled by position: label, name, direction, counters, operation, function,
    // `reportsItself`. A row with its own function must therefore put `nullptr` in the operation's
    // place first. The counter names must match the keys the function writes into `values`,
    // because a name with no value counts 0 without any error.
    static const QList<SyncStep> steps{
        {QStringLiteral("Sincronizando usuários..."),
         QStringLiteral("Usuários"),
         Dir::download,
         {QStringLiteral("usuarios")},
         &Ops::sincronizarUsuarios},
        {QStringLiteral("Sincronizando vendedores..."),
         QStringLiteral("Vendedores"),
         Dir::download,
         {QStringLiteral("vendedores")},
         &Ops::sincronizarVendedores},
        {QStringLiteral("Sincronizando lojas..."),
         QStringLiteral("Lojas"),
         Dir::download,
         {QStringLiteral("lojas")},
         &Ops::sincronizarLojas},
        {QStringLiteral("Enviando novos clientes e alterações..."),
         QStringLiteral("Envio de clientes"),
         Dir::upload,
         {QStringLiteral("clientesEnviados")},
         nullptr,
         enviarClientes},
        {QStringLiteral("Sincronizando clientes..."),
         QStringLiteral("Clientes"),
         Dir::download,
         {QStringLiteral("clientesRecebidos"), QStringLiteral("clientes")},
         nullptr,
         receberClientes},
        {QStringLiteral("Enviando endereços de clientes..."),
         QStringLiteral("Envio de endereços"),
         Dir::upload,
         {QStringLiteral("enderecosEnviados")},
         &Ops::enviarEnderecosPendentes},
        {QStringLiteral("Enviando e-mails de clientes..."),
         QStringLiteral("Envio de e-mails"),
         Dir::upload,
         {QStringLiteral("emailsEnviados")},
         &Ops::enviarEmailsPendentes},
        {QStringLiteral("Enviando telefones de clientes..."),
         QStringLiteral("Envio de telefones"),
         Dir::upload,
         {QStringLiteral("telefonesEnviados")},
         &Ops::enviarTelefonesPendentes},
        {QStringLiteral("Sincronizando produtos..."),
         QStringLiteral("Produtos"),
         Dir::download,
         {QStringLiteral("produtos")},
         &Ops::sincronizarProdutos},
        {QStringLiteral("Sincronizando fotos de produtos..."),
         QStringLiteral("Fotos de produtos"),
         Dir::download,
         {QStringLiteral("fotosProdutos")},
         &Ops::sincronizarProdutosFotos},
        {QStringLiteral("Sincronizando embalagens de produtos..."),
         QStringLiteral("Embalagens"),
         Dir::download,
         {QStringLiteral("produtosEmbalagens")},
         &Ops::sincronizarProdutosEmbalagens},
        {QStringLiteral("Sincronizando formas de pagamento..."),
         QStringLiteral("Formas de pagamento"),
         Dir::download,
         {QStringLiteral("formasPagamento")},
         &Ops::sincronizarFormasPagamento},
        {QStringLiteral("Sincronizando condições de pagamento..."),
         QStringLiteral("Condições de pagamento"),
         Dir::download,
         {QStringLiteral("condicoesPagamento")},
         &Ops::sincronizarCondicoesPagamento},
        {QStringLiteral("Sincronizando tabelas de preço..."),
         QStringLiteral("Tabelas de preço"),
         Dir::download,
         {QStringLiteral("tabelasPreco")},
         &Ops::sincronizarTabelasPreco},
        {QStringLiteral("Sincronizando preços de produtos nas tabelas..."),
         QStringLiteral("Preços"),
         Dir::download,
         {QStringLiteral("produtosTabelasPreco")},
         &Ops::sincronizarProdutosTabelasPreco},
        {QStringLiteral("Sincronizando estoque..."),
         QStringLiteral("Estoque"),
         Dir::download,
         {QStringLiteral("estoque")},
         &Ops::sincronizarEstoque},
        {QStringLiteral("Sincronizando vínculos cliente-loja..."),
         QStringLiteral("Vínculos cliente-loja"),
         Dir::upload,
         {QStringLiteral("clientesLojasEnviados"), QStringLiteral("clientesLojasRecebidos")},
         nullptr,
         sincronizarClientesLojas},
        {QStringLiteral("Sincronizando cidades..."),
         QStringLiteral("Cidades"),
         Dir::download,
         {QStringLiteral("cidades")},
         &Ops::sincronizarCidades},
        {QStringLiteral("Sincronizando tipos de endereço..."),
         QStringLiteral("Tipos de endereço"),
         Dir::download,
         {QStringLiteral("tiposEndereco")},
         &Ops::sincronizarTiposEndereco},
        {QStringLiteral("Sincronizando tipos de telefone..."),
         QStringLiteral("Tipos de telefone"),
         Dir::download,
         {QStringLiteral("tiposTelefone")},
         &Ops::sincronizarTiposTelefone},
        {QStringLiteral("Sincronizando pedidos..."),
         QStringLiteral("Pedidos"),
         Dir::download,
         {QStringLiteral("pedidosRecebidos"), QStringLiteral("pedidosEnviados"), QStringLiteral("pedidos"),
          QStringLiteral("cancelamentosEnviados")},
         nullptr,
         sincronizarPedidos,
         true},
        {QStringLiteral("Sincronizando dados completos de clientes (batch)..."),
         QStringLiteral("Dados completos de clientes"), Dir::download, dadosCompletosCounterNames(), nullptr,
         sincronizarDadosCompletos},
    };
    return steps;
}
