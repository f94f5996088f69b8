// The order form's state, its start: the reference lists, the seller and the store, and a stored
// order with its items, values and choices.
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

namespace {

// Fills the order form's state from the database. carregarDados reads the reference lists first,
// because the starting client and a stored order are matched against them by id. For a stored
// order, carregarPedido then settles the client, which decides the price tables, payment forms and
// conditions on offer, and looks up the order's own choices in those lists. A choice missing there
// is searched for more widely and added, so the form can still show it. An exception that reaches
// carregarDados ends the load with a notice, and what was already assigned stays.
constexpr int kAvisoMs = 5000;

QString texto2(double valor) {
    return OrderNumberText::fixed(valor, 2);
}

} // namespace

// Emits changed at the start, with carregando_ true, and again at the end, whether the load
// succeeded or failed.
void OrderFormController::carregarDados() {
    carregando_ = true;
    leituras_ = 0;
    emit changed();
    try {
        const std::optional<Loja> loja = appState_.loja();
        isStaff_ = appState_.isStaff();
        leitura();
        // The filtered list is built apart and assigned whole, so a failed read leaves vendedores_
        // as it was.
        QList<Vendedor> vendedores;
        for (const Vendedor &v : database_.getAllVendedores())
            if (vendedorPodeAssinarPedido(v))
                vendedores.append(v);
        vendedores_ = vendedores;
        // Staff start with no seller chosen, anyone else with the seller from appState_. For a
        // stored order carregarPedido replaces this with the order's seller.
        vendedorSelecionado_ = isStaff_ ? std::nullopt : appState_.vendedor();
        // A store without clients of its own falls back to every client. With no store, or a store
        // without an id, clientes_ is not filled here.
        if (loja && loja->id) {
            leitura();
            clientes_ = database_.getClientesByLoja(*loja->id);
            if (clientes_.isEmpty()) {
                leitura();
                clientes_ = database_.getAllClientes();
            }
        }
        leitura();
        tabelasPreco_ = database_.getAllTabelasPreco();
        // Stays empty when there is no store. The same value goes to the queries and to the
        // deduplication, so both work for the same branch.
        const std::optional<qint64> filial =
            loja ? SyncPedidosUtils::codFilialFromLojaCodigo(loja->codigo) : std::nullopt;
        leitura();
        formasPagamento_ =
            PagamentoListas::deduplicarFormasPagamento(database_.getAllFormasPagamento(filial), filial);
        leitura();
        condicoesPagamento_ =
            PagamentoListas::deduplicarCondicoesPagamento(database_.getAllCondicoesPagamento(filial), filial);

        // The starting client counts only if clientes_ holds it, and the entry from that list is
        // used instead of the argument. The three updates come after the selection, as they work
        // out what is on offer for it.
        if (argumentos_.clienteInicial) {
            if (const auto cliente = porId(clientes_, argumentos_.clienteInicial->id)) {
                clienteSelecionado_ = cliente;
                atualizarTabelasPrecoDisponiveis();
                atualizarFormasPagamentoDisponiveis();
                atualizarCondicoesPagamentoDisponiveis();
            }
        }
        if (argumentos_.pedido) {
            carregarPedido(*argumentos_.pedido, filial);
            // The order's values were loaded quietly, all at once: the fields that show them and
            // the summary read them now.
            emit valores_.changed(PedidoValoresTextos::Campo::frete);
        }
        // With no client chosen nothing narrows the choice, so the full lists are offered. This
        // also covers a stored order whose client carregarPedido had to clear.
        if (!clienteSelecionado_) {
            tabelasPrecoDisponiveis_ = tabelasPreco_;
            formasPagamentoDisponiveis_ =
                PagamentoListas::deduplicarFormasPagamento(formasPagamento_, filial);
            condicoesPagamentoDisponiveis_ =
                PagamentoListas::deduplicarCondicoesPagamento(condicoesPagamento_, filial);
        }
        // Last source of payment forms: when the table gave none and no client is chosen, the list
        // is made from the authorisations of all clients.
        if (formasPagamento_.isEmpty() && !clienteSelecionado_) {
            const QList<FormaPagamento> autorizadas = formasDasAutorizacoesDeTodosClientes();
            if (!autorizadas.isEmpty()) {
                formasPagamento_ = autorizadas;
                formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(autorizadas, filial);
            }
        }
        carregando_ = false;
        // Defaults are for new orders only. A stored order keeps what carregarPedido set,
        // including a choice left empty on purpose.
        if (!argumentos_.pedido && clienteSelecionado_) {
            if (!tabelasPrecoDisponiveis_.isEmpty())
                tabelaPrecoSelecionada_ = tabelasPrecoDisponiveis_.first();
            definirFormaECondicaoPadraoNovoPedido();
        }
        // Taken after carregarPedido has settled the choices and recomputed the item totals, so
        // the starting state already includes those adjustments. A second load finds
        // estadoCarregado_ filled and keeps the first state and its carga_.
        if (argumentos_.pedido && !estadoCarregado_) {
            estadoCarregado_ = estadoEditavel();
            carga_ = PedidoGravacao::Carga::preparar(database_, *argumentos_.pedido, itens_);
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "❌ [ORDER FORM] carga interrompida:" << error.what();
        // The exception skipped the reset inside the try block, so without this line the form
        // would stay in its loading state.
        carregando_ = false;
        avisar(tr("Erro ao carregar: ") + QString::fromUtf8(error.what()), TipoMensagem::erro, 4000);
    }
    emit changed();
}

// Needs the reference lists already filled. The client comes first because the later lookups use
// the lists offered for that client, and the items come before the values because the order's own
// discount is worked out from them. Apart from the record read just below, a failed read is left
// to carregarDados.
void OrderFormController::carregarPedido(const Pedido &pedido, std::optional<qint64> filial) {
    // What of the order still waits, as the home screen's notice words it. Its failure takes
    // nothing else of the form away.
    registro_.reset();
    // An order without an id has no record to look up, so registro_ stays empty.
    if (pedido.id) {
        try {
            registro_ = database_.getRegistroDoPedido(*pedido.id);
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [ORDER FORM] situação do pedido" << *pedido.id
                                 << "não lida:" << e.what();
        }
    }
    leitura();
    // Read by id and not searched in vendedores_, which holds only sellers that pass
    // vendedorPodeAssinarPedido; the order's seller may not be among them.
    const std::optional<Vendedor> vendedor = database_.getVendedor(pedido.idVendedor);
    vendedorSelecionado_ = vendedor;
    garantirVendedorNaLista(vendedor);

    leitura();
    const std::optional<Cliente> cliente = database_.getCliente(pedido.idCliente);
    clienteDoErp_ = false;
    // The client the server's copy holds (what was last sent or taken names it): the office may
    // have moved the order to a client this computer shows only for another store. It stays the
    // order's, as the ERP's, until the seller picks another.
    const std::optional<PedidoEnviado> naCopia = PedidoEnviado::ler(pedido);
    // True only while the order still names the client of the server's copy. If the copy names
    // client 7 and the order now names 9, this is false, and 9 is kept only if clientes_ holds it.
    const bool doServidor = cliente && naCopia && naCopia->pedido.idCliente == cliente->id;
    if (!cliente) {
        clienteSelecionado_.reset();
        avisar(tr("O cliente deste pedido não existe mais. Por favor, selecione um novo cliente."),
               TipoMensagem::aviso, kAvisoMs);
    } else if (const auto oferecido = porId(clientes_, cliente->id)) {
        clienteSelecionado_ = oferecido;
        atualizarTabelasPrecoDisponiveis();
        atualizarFormasPagamentoDisponiveis();
        atualizarCondicoesPagamentoDisponiveis();
    } else if (doServidor) {
        // clientes_ has no entry for this client, so the row just read is used and clienteDoErp_
        // marks the exception.
        clienteSelecionado_ = cliente;
        clienteDoErp_ = true;
        atualizarTabelasPrecoDisponiveis();
        atualizarFormasPagamentoDisponiveis();
        atualizarCondicoesPagamentoDisponiveis();
    } else {
        // The client exists but is neither offered here nor named by the server's copy, so the
        // seller has to choose again. The notice gives the name, which the branch for a deleted
        // client cannot do.
        clienteSelecionado_.reset();
        avisar(tr("Cliente \"%1\" não está mais disponível. Por favor, selecione um novo cliente.")
                   .arg(cliente->razaoSocial),
               TipoMensagem::aviso, kAvisoMs);
    }

    // None chosen in place of a table only the ERP names stays the seller's choice.
    semTabelaPreco_ = !pedido.idTabelaPreco && pedido.semTabelaPreco;
    if (pedido.idTabelaPreco) {
        // The offered tables are tried first, then all tables in the database. One found only
        // there is added to the offered list, so that the selection is also an entry of it.
        if (const auto tabela = porId(tabelasPrecoDisponiveis_, pedido.idTabelaPreco)) {
            tabelaPrecoSelecionada_ = tabela;
        } else {
            leitura();
            if (const auto todas = porId(database_.getAllTabelasPreco(), pedido.idTabelaPreco)) {
                tabelasPrecoDisponiveis_.append(*todas);
                tabelaPrecoSelecionada_ = todas;
            } else {
                tabelaPrecoSelecionada_.reset();
            }
        }
    }

    // A bonus order carries no payment form or condition: ids stored with it are ignored and both
    // selections are cleared.
    const bool bonificacao = pedido.tipo == TipoPedido::bonificacao;
    if (!pedido.idForma || bonificacao) {
        formaPagamentoSelecionada_.reset();
    } else if (const auto forma =
                   PagamentoListas::formaPagamentoPorIdPedido(formasPagamentoDisponiveis_, *pedido.idForma)) {
        formaPagamentoSelecionada_ = forma;
    } else {
        leitura();
        const QList<FormaPagamento> todas = database_.getAllFormasPagamento(filial);
        // Second attempt, among all forms of the branch, for a form that is not on offer for this
        // client.
        if (const auto achada = PagamentoListas::formaPagamentoPorIdPedido(todas, *pedido.idForma)) {
            QList<FormaPagamento> copia = formasPagamentoDisponiveis_;
            copia.append(*achada);
            formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(copia, filial);
            // Looked up again because deduplication may have kept another entry in place of the
            // appended one. If the id no longer matches anything, the form found in the database
            // is used directly.
            const auto denovo =
                PagamentoListas::formaPagamentoPorIdPedido(formasPagamentoDisponiveis_, *pedido.idForma);
            formaPagamentoSelecionada_ = denovo ? denovo : achada;
        } else {
            leitura();
            formaPagamentoSelecionada_.reset();
            // Third attempt: the client's authorisation rows carry an id and a description, enough
            // to build a form the other sources do not have. The selection was cleared just
            // before, so it stays empty when no row matches.
            for (const DbRow &row : database_.getClienteFormasPagamento(pedido.idCliente)) {
                if (inteiro(row.value(QStringLiteral("id_forma"))) != pedido.idForma)
                    continue;
                FormaPagamento construida = formaDeAutorizacao(
                    *pedido.idForma, row.value(QStringLiteral("desc_forma")).toString(), clock_.now());
                // This form is built from the row and was not synchronised itself, so it carries
                // no synchronisation time.
                construida.ultimaSincronizacao.reset();
                QList<FormaPagamento> copia = formasPagamentoDisponiveis_;
                copia.append(construida);
                formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(copia, filial);
                formaPagamentoSelecionada_ = construida;
                break;
            }
        }
    }

    if (pedido.idCondicao && !bonificacao) {
        leitura();
        // The stored id is tried with two lookups, the second limited to the branch. When both
        // fail the selection is cleared without consulting the offered list.
        std::optional<CondicaoPagamento> c = database_.getCondicaoPagamento(*pedido.idCondicao);
        if (!c) {
            leitura();
            c = database_.getCondicaoPagamentoByIdCondicao(*pedido.idCondicao, filial);
        }
        if (!c) {
            condicaoPagamentoSelecionada_.reset();
        } else if (const auto oferecida = PagamentoListas::condicaoPagamentoPorIdPedido(
                       condicoesPagamentoDisponiveis_, *pedido.idCondicao)) {
            condicaoPagamentoSelecionada_ = oferecida;
        } else {
            QList<CondicaoPagamento> copia = condicoesPagamentoDisponiveis_;
            copia.append(*c);
            condicoesPagamentoDisponiveis_ = PagamentoListas::deduplicarCondicoesPagamento(copia, filial);
            // As with the payment form, the entry that survived deduplication is preferred to the
            // row read above.
            const auto denovo = PagamentoListas::condicaoPagamentoPorIdPedido(condicoesPagamentoDisponiveis_,
                                                                              *pedido.idCondicao);
            condicaoPagamentoSelecionada_ = denovo ? denovo : c;
        }
    } else {
        condicaoPagamentoSelecionada_.reset();
    }

    if (pedido.id) {
        leitura();
        itens_ = database_.getPedidoItensByPedido(*pedido.id);
        // Raised directly instead of through itensMudaram, which would also emit changed in the
        // middle of the load.
        ++versaoItens_;
    }

    using Campo = PedidoValoresTextos::Campo;
    // Lasts until the method returns, so no listener reads the values half loaded; carregarDados
    // emits the signal afterwards.
    const QSignalBlocker bloqueio(&valores_);
    observacoes_ = pedido.observacoes.value_or(QString());
    // Zero is shown as an empty field, and the same holds for insurance and other expenses.
    valores_.setTexto(Campo::frete, pedido.frete > 0 ? texto2(pedido.frete) : QString());
    valores_.setTexto(Campo::seguro, pedido.seguro > 0 ? texto2(pedido.seguro) : QString());
    valores_.setTexto(Campo::outrasDespesas,
                      pedido.outrasDespesas > 0 ? texto2(pedido.outrasDespesas) : QString());
    // The number goes along with its text because two decimals can lose digits: 3.333 is shown as
    // 3.33.
    if (pedido.descontoPercentual > 0)
        valores_.carregar(Campo::descontoPercentual, texto2(pedido.descontoPercentual),
                          pedido.descontoPercentual);
    if (pedido.acrescimoPercentual > 0)
        valores_.carregar(Campo::acrescimoPercentual, texto2(pedido.acrescimoPercentual),
                          pedido.acrescimoPercentual);
    // The stored desconto and acrescimo hold item and order level together; the R$ fields show
    // only the order's own part, read from the items as they were stored.
    const PedidoCalculosHelper::AjustesPedido proprios =
        PedidoCalculosHelper::ajustesArmazenados(pedido, itens_);
    if (proprios.descontoValor)
        valores_.setTexto(Campo::descontoValor, texto2(*proprios.descontoValor));
    if (proprios.acrescimoValor)
        valores_.setTexto(Campo::acrescimoValor, texto2(*proprios.acrescimoValor));
    // Each item shows and keeps the total the summary and a save count for it: one an earlier
    // version saved holds it unrounded.
    for (PedidoItem &item : itens_)
        item.valorTotal =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(item));
    dataPedido_ = pedido.dataPedido;
    tipoPedido_ = pedido.tipo;
}

// Returns one form per distinct id. Clients without authorisation rows add nothing, and the result
// is empty when there are no usable rows.
QList<FormaPagamento> OrderFormController::formasDasAutorizacoesDeTodosClientes() {
    // One query in the order of reading every client (by name) and then its rows (by
    // description); a later row renames an id, which keeps the place of its first appearance.
    leitura();
    const DbRows rows = database_.database()->query(
        QStringLiteral("SELECT cfp.id_forma, cfp.desc_forma FROM clientes c "
                       "JOIN clientes_formas_pagamento cfp ON cfp.id_cliente = c.id "
                       "ORDER BY c.razao_social, c.id, cfp.desc_forma"));
    QList<qint64> ordem;
    QHash<qint64, QString> descricoes;
    for (const DbRow &row : rows) {
        const std::optional<qint64> id = inteiro(row.value(QStringLiteral("id_forma")));
        const std::optional<QString> desc = textoDe(row.value(QStringLiteral("desc_forma")));
        // A row needs both an id and a description to become a form.
        if (!id || !desc)
            continue;
        // Rows (3, A), (5, B), (3, C) give the order 3, 5, with form 3 named C.
        if (!descricoes.contains(*id))
            ordem.append(*id);
        descricoes.insert(*id, *desc);
    }
    QList<FormaPagamento> formas;
    const QDateTime agora = clock_.now();
    for (const qint64 id : ordem)
        formas.append(formaDeAutorizacao(id, descricoes.value(id), agora));
    return formas;
}
