// The order form's state: its values, the seller's choices and what each choice changes. Loading
// is in OrderFormControllerCarga.cpp, the offered lists in OrderFormControllerListas.cpp, the
// items in OrderFormControllerItens.cpp and the save in OrderFormControllerSalvamento.cpp.
#include "modules/order/OrderFormController.h"
#include "modules/order/OrderFormControllerShared.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PagamentoListas.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoItemPrecos.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"

#include <QDebug>

using namespace orderform;

// The order date starts as the moment the form is created. Changes of the value texts are passed
// on as this object's own changed, so a view needs to listen to one signal only.
OrderFormController::OrderFormController(Argumentos argumentos, AppStateProvider &appState,
                                         DatabaseHelper &database, Clock &clock, QObject *parent)
    : QObject(parent)
    , argumentos_(std::move(argumentos))
    , appState_(appState)
    , database_(database)
    , clock_(clock)
    , dataPedido_(clock.now()) {
    connect(&valores_, &PedidoValoresTextos::changed, this, &OrderFormController::changed);
}

void OrderFormController::avisar(const QString &texto, TipoMensagem tipo, int duracaoMs) {
    emit mensagem(texto, tipo, duracaoMs);
}

// With a limit of 2, the first two calls see counts 0 and 1 and pass, and the third sees 2 and
// throws. The count advances only while a limit is set.
void OrderFormController::leitura() {
    if (falhaAposLeituras_ && leituras_++ >= *falhaAposLeituras_)
        throw DatabaseError(QStringLiteral("disk I/O error"), 10);
}

void OrderFormController::setSalvando(bool salvando) {
    if (salvando_ == salvando)
        return;
    salvando_ = salvando;
    emit changed();
}

// A new order has no stored pedido, so this and the state checks below are false for it.
bool OrderFormController::pedidoFechadoViaHadrel() const {
    const auto &p = argumentos_.pedido;
    return p && p->fechadoNoErp();
}

bool OrderFormController::pedidoCanceladoViaHadrel() const {
    const auto &p = argumentos_.pedido;
    return p && p->canceladoNoErp();
}

bool OrderFormController::pedidoAguardaEstadoErp() const {
    const auto &p = argumentos_.pedido;
    return p && p->aguardaEstadoErp();
}

bool OrderFormController::pedidoCanceladoAguardaEnvio() const {
    const auto &p = argumentos_.pedido;
    return p && p->cancelamentoPorEnviar();
}

bool OrderFormController::pedidoBloqueadoParaEdicaoViaHadrel() const {
    // The menus that open the form name it by the same rule ("Consultar").
    const auto &p = argumentos_.pedido;
    return p && p->somenteConsulta();
}

// Meant for an order that is already read-only. The two waiting states are tested first because
// each has its own explanation; whatever is neither waiting nor closed gets the text for
// cancelled, so an editable order would get it too.
QString OrderFormController::motivoSomenteConsulta() const {
    if (pedidoAguardaEstadoErp())
        return tr("Pedido aguardando a situação do ERP. Apenas consulta.");
    if (pedidoCanceladoAguardaEnvio())
        return tr("Pedido cancelado neste computador; o cancelamento vai para o Hadrel na próxima "
                  "sincronização. Apenas consulta.");
    return pedidoFechadoViaHadrel() ? tr("Pedido fechado no Hadrel. Apenas consulta.")
                                    : tr("Pedido cancelado no Hadrel. Apenas consulta.");
}

OrderFormController::ValoresDoErp OrderFormController::valoresSoDoErp() const {
    ValoresDoErp valores;
    if (!carga_)
        return valores;
    // What was sent, read once when the form loaded (the view asks at every change).
    const PedidoGravacao::Carga::PagamentoEnviado &erp = carga_->pagamentoEnviado();
    // Named as the run names what this computer has no row of ("a forma de pagamento 7 do ERP").
    if (!tabelaPrecoSelecionada_ && !semTabelaPreco_)
        valores.tabelaPreco = tabelaPrecoDoErp();
    // A bonus order carries no payment form or condition, so only the price table can still be
    // named.
    if (tipoPedido_ == TipoPedido::bonificacao)
        return valores;
    const PagamentoSoNoErp pagamento = pagamentoSoNoErp();
    // The id is dereferenced without a test of its own: pagamentoSoNoErp() may report a form or a
    // condition only when the sent payment has that id.
    if (pagamento.forma)
        valores.formaPagamento = tr("Forma de pagamento %1 do ERP").arg(*erp.forma);
    if (pagamento.condicao)
        valores.condicaoPagamento = tr("Condição de pagamento %1 do ERP").arg(*erp.condicao);
    return valores;
}

QString OrderFormController::tabelaPrecoDoErp() const {
    if (!carga_)
        return {};
    const PedidoGravacao::Carga::PagamentoEnviado &erp = carga_->pagamentoEnviado();
    // Needs both halves: the stored order has no table of this computer, and what was sent names
    // one. The current selection plays no part, which lets selecionarTabelaPreco() ask this after
    // it has changed the selection.
    return !carga_->pedido().idTabelaPreco && erp.tabelaPreco
               ? tr("Tabela de preço %1 do ERP").arg(*erp.tabelaPreco)
               : QString();
}

std::optional<qint64> OrderFormController::codFilialSelecionada() const {
    const std::optional<Loja> &loja = appState_.loja();
    return loja ? SyncPedidosUtils::codFilialFromLojaCodigo(loja->codigo) : std::nullopt;
}

// The explicit person id wins; otherwise the code is used if it is wholly a number. " 123 " gives
// 123, while "V12" or a missing code gives none.
std::optional<qint64> OrderFormController::idPessoaVendedor(const Vendedor &vendedor) {
    if (vendedor.idPessoa)
        return vendedor.idPessoa;
    if (!vendedor.codigo)
        return std::nullopt;
    bool ok = false;
    const qint64 v = vendedor.codigo->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Both ids are needed: the row's own id on this computer and a person id, direct or read from the
// code.
bool OrderFormController::vendedorPodeAssinarPedido(const Vendedor &vendedor) {
    return vendedor.id && idPessoaVendedor(vendedor);
}

// Without an id the salesperson cannot be looked up and is left out; one already listed is not
// added twice.
void OrderFormController::garantirVendedorNaLista(const std::optional<Vendedor> &vendedor) {
    if (!vendedor || !vendedor->id || porId(vendedores_, vendedor->id))
        return;
    vendedores_.append(*vendedor);
}

// The earlier table, form and condition are dropped before the lists are rebuilt, so no choice
// made for the previous client survives even if a read fails.
void OrderFormController::selecionarCliente(const Cliente &cliente) {
    clienteSelecionado_ = cliente;
    clienteDoErp_ = false;
    tabelaPrecoSelecionada_.reset();
    formaPagamentoSelecionada_.reset();
    condicaoPagamentoSelecionada_.reset();
    try {
        // An exception in one update skips those after it. It is only logged, and the client stays
        // selected.
        atualizarTabelasPrecoDisponiveis();
        atualizarFormasPagamentoDisponiveis();
        atualizarCondicoesPagamentoDisponiveis();
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] listas do cliente:" << error.what();
    }
    // Only a new order receives defaults: the first table offered, then form and condition. For a
    // stored order the choices stay empty until the seller makes them.
    if (!argumentos_.pedido) {
        if (!tabelasPrecoDisponiveis_.isEmpty())
            tabelaPrecoSelecionada_ = tabelasPrecoDisponiveis_.first();
        definirFormaECondicaoPadraoNovoPedido();
    }
    emit changed();
}

void OrderFormController::selecionarTipoPedido(std::optional<TipoPedido> tipo) {
    // No type counts as a sale. A switch to a bonus clears the payment; any other type asks for
    // the default form and condition again, since an earlier bonus would have removed them.
    tipoPedido_ = tipo.value_or(TipoPedido::venda);
    if (tipoPedido_ == TipoPedido::bonificacao) {
        formaPagamentoSelecionada_.reset();
        condicaoPagamentoSelecionada_.reset();
    } else {
        definirFormaECondicaoPadraoNovoPedido();
    }
    emit changed();
}

// A cash form removes the condition. Another form fills in a condition only when none is chosen,
// so an existing one is kept; clearing the form does not fill one in.
void OrderFormController::selecionarFormaPagamento(const std::optional<FormaPagamento> &forma) {
    formaPagamentoSelecionada_ = forma;
    if (PagamentoListas::formaEmDinheiro(forma)) {
        condicaoPagamentoSelecionada_.reset();
    } else if (forma && !condicaoPagamentoSelecionada_ && !condicoesPagamentoDisponiveis_.isEmpty()) {
        // Sorts the offered list itself, not a copy, so the condition taken is also the first one
        // the view then lists.
        PagamentoListas::ordenarCondicoesPagamentoLista(condicoesPagamentoDisponiveis_);
        condicaoPagamentoSelecionada_ = condicoesPagamentoDisponiveis_.first();
    }
    emit changed();
}

void OrderFormController::selecionarCondicaoPagamento(const std::optional<CondicaoPagamento> &condicao) {
    condicaoPagamentoSelecionada_ = condicao;
    emit changed();
}

void OrderFormController::selecionarTabelaPreco(const std::optional<TabelaPreco> &tabela) {
    tabelaPrecoSelecionada_ = tabela;
    // None in place of a table only the ERP names is the seller's own choice: it goes as none.
    semTabelaPreco_ = !tabela && !tabelaPrecoDoErp().isEmpty();
    if (!itens_.isEmpty()) {
        // Runs after the new table is stored, because the repricing works from the selected table;
        // with no items there is nothing to announce.
        recalcularTodosItensComNovaTabela();
        avisar(tr("Itens recalculados com a nova tabela de preço."), TipoMensagem::sucesso, 2000);
    }
    emit changed();
}

// Goes through the choice of none to clear the selection and reprice the items, which also marks
// the ERP's table as given up. The flag must therefore be reset afterwards, and the second changed
// lets views see the corrected state.
void OrderFormController::selecionarTabelaPrecoDoErp() {
    selecionarTabelaPreco(std::nullopt);
    semTabelaPreco_ = false;
    emit changed();
}

void OrderFormController::selecionarVendedor(const std::optional<Vendedor> &vendedor) {
    vendedorSelecionado_ = vendedor;
    emit changed();
}

void OrderFormController::setDataPedido(const QDateTime &data) {
    dataPedido_ = data;
    emit changed();
}

void OrderFormController::setObservacoes(const QString &texto) {
    observacoes_ = texto; // typing is not a change the page must redraw for
}

// Setting the current page again emits nothing, so a view that reports back the page it was just
// given does not start another round.
void OrderFormController::setPaginaAtual(int pagina) {
    if (paginaAtual_ == pagina)
        return;
    paginaAtual_ = pagina;
    emit changed();
}
