#include "modules/sync/services/SyncSteps.h"

#include <QDebug>

namespace {

using Dir = SyncProgressDirection;

int count(const SyncOperations::Count &operation, const SyncStepContext &context) {
    return operation ? operation(context) : 0;
}

void enviarClientes(SyncStepRun &step) {
    step.values[QStringLiteral("clientesEnviados")] = count(step.ops.enviarNovosClientes, step.context) +
                                                      count(step.ops.enviarAlteracoesClientes, step.context);
}

void receberClientes(SyncStepRun &step) {
    SyncClientesRecebidos recebidos;
    if (step.ops.sincronizarClientes)
        recebidos = step.ops.sincronizarClientes(step.context);
    *step.idPessoasModificados = recebidos.idPessoasModificados;
    step.values[QStringLiteral("clientesRecebidos")] = recebidos.count;
    step.values[QStringLiteral("clientes")] =
        recebidos.count + step.earlier->value(QStringLiteral("clientesEnviados"));
}

void sincronizarClientesLojas(SyncStepRun &step) {
    const auto [enviados, recebidos] = step.ops.sincronizarClientesLojas
                                           ? step.ops.sincronizarClientesLojas(step.context)
                                           : std::pair<int, int>{0, 0};
    step.values[QStringLiteral("clientesLojasEnviados")] = enviados;
    step.values[QStringLiteral("clientesLojasRecebidos")] = recebidos;
}

// Four parts, each reported with the step's label and number.
void sincronizarPedidos(SyncStepRun &step) {
    step.report(Dir::download);
    const int recebidos = count(step.ops.sincronizarPedidos, step.context);
    step.report(Dir::upload);
    const int enviados = count(step.ops.enviarPedidos, step.context);
    step.values[QStringLiteral("pedidosRecebidos")] = recebidos;
    step.values[QStringLiteral("pedidosEnviados")] = enviados;
    step.values[QStringLiteral("pedidos")] = recebidos + enviados;
    // The confirmation pass needs the seller's person id.
    if (step.context.args.idPessoa) {
        step.report(Dir::download);
        if (step.ops.atualizarPedidosComDadosHadrel)
            step.ops.atualizarPedidosComDadosHadrel(step.context);
    }
    step.report(Dir::upload);
    step.values[QStringLiteral("cancelamentosEnviados")] = count(step.ops.enviarCancelamentos, step.context);
}

// The batch's own keys, and the counters they become.
const QList<std::pair<QString, QString>> &dadosCompletosCounters() {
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

void sincronizarDadosCompletos(SyncStepRun &step) {
    if (!step.ops.sincronizarDadosCompletos)
        return;
    const SyncDadosCompletosRecebidos recebidos =
        step.ops.sincronizarDadosCompletos(step.context, *step.idPessoasModificados);
    for (const auto &[key, counter] : dadosCompletosCounters())
        step.values[counter] = recebidos.contadores.value(key, 0);
    if (recebidos.pendentes > 0)
        qWarning().noquote() << "⚠️ [SYNC] Sincronização incompleta: os dados completos de"
                             << recebidos.pendentes
                             << "cliente(s) não chegaram; a próxima sincronização os busca";
}

QStringList dadosCompletosCounterNames() {
    QStringList names;
    for (const auto &pair : dadosCompletosCounters())
        names.append(pair.second);
    return names;
}

} // namespace

const QList<SyncStep> &syncSteps() {
    using Ops = SyncOperations;
    static const QList<SyncStep> steps{
        {QStringLiteral("Sincronizando usuários..."),
         Dir::download,
         {QStringLiteral("usuarios")},
         &Ops::sincronizarUsuarios},
        {QStringLiteral("Sincronizando vendedores..."),
         Dir::download,
         {QStringLiteral("vendedores")},
         &Ops::sincronizarVendedores},
        {QStringLiteral("Sincronizando lojas..."),
         Dir::download,
         {QStringLiteral("lojas")},
         &Ops::sincronizarLojas},
        {QStringLiteral("Enviando novos clientes e alterações..."),
         Dir::upload,
         {QStringLiteral("clientesEnviados")},
         nullptr,
         enviarClientes},
        {QStringLiteral("Sincronizando clientes..."),
         Dir::download,
         {QStringLiteral("clientesRecebidos"), QStringLiteral("clientes")},
         nullptr,
         receberClientes},
        {QStringLiteral("Enviando endereços de clientes..."),
         Dir::upload,
         {QStringLiteral("enderecosEnviados")},
         &Ops::enviarEnderecosPendentes},
        {QStringLiteral("Enviando e-mails de clientes..."),
         Dir::upload,
         {QStringLiteral("emailsEnviados")},
         &Ops::enviarEmailsPendentes},
        {QStringLiteral("Enviando telefones de clientes..."),
         Dir::upload,
         {QStringLiteral("telefonesEnviados")},
         &Ops::enviarTelefonesPendentes},
        {QStringLiteral("Sincronizando produtos..."),
         Dir::download,
         {QStringLiteral("produtos")},
         &Ops::sincronizarProdutos},
        {QStringLiteral("Sincronizando fotos de produtos..."),
         Dir::download,
         {QStringLiteral("fotosProdutos")},
         &Ops::sincronizarProdutosFotos},
        {QStringLiteral("Sincronizando embalagens de produtos..."),
         Dir::download,
         {QStringLiteral("produtosEmbalagens")},
         &Ops::sincronizarProdutosEmbalagens},
        {QStringLiteral("Sincronizando formas de pagamento..."),
         Dir::download,
         {QStringLiteral("formasPagamento")},
         &Ops::sincronizarFormasPagamento},
        {QStringLiteral("Sincronizando condições de pagamento..."),
         Dir::download,
         {QStringLiteral("condicoesPagamento")},
         &Ops::sincronizarCondicoesPagamento},
        {QStringLiteral("Sincronizando tabelas de preço..."),
         Dir::download,
         {QStringLiteral("tabelasPreco")},
         &Ops::sincronizarTabelasPreco},
        {QStringLiteral("Sincronizando preços de produtos nas tabelas..."),
         Dir::download,
         {QStringLiteral("produtosTabelasPreco")},
         &Ops::sincronizarProdutosTabelasPreco},
        {QStringLiteral("Sincronizando estoque..."),
         Dir::download,
         {QStringLiteral("estoque")},
         &Ops::sincronizarEstoque},
        {QStringLiteral("Sincronizando vínculos cliente-loja..."),
         Dir::upload,
         {QStringLiteral("clientesLojasEnviados"), QStringLiteral("clientesLojasRecebidos")},
         nullptr,
         sincronizarClientesLojas},
        {QStringLiteral("Sincronizando cidades..."),
         Dir::download,
         {QStringLiteral("cidades")},
         &Ops::sincronizarCidades},
        {QStringLiteral("Sincronizando tipos de endereço..."),
         Dir::download,
         {QStringLiteral("tiposEndereco")},
         &Ops::sincronizarTiposEndereco},
        {QStringLiteral("Sincronizando tipos de telefone..."),
         Dir::download,
         {QStringLiteral("tiposTelefone")},
         &Ops::sincronizarTiposTelefone},
        {QStringLiteral("Sincronizando pedidos..."),
         Dir::download,
         {QStringLiteral("pedidosRecebidos"), QStringLiteral("pedidosEnviados"), QStringLiteral("pedidos"),
          QStringLiteral("cancelamentosEnviados")},
         nullptr,
         sincronizarPedidos,
         true},
        {QStringLiteral("Sincronizando dados completos de clientes (batch)..."), Dir::download,
         dadosCompletosCounterNames(), nullptr, sincronizarDadosCompletos},
    };
    return steps;
}
