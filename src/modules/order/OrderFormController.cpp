#include "modules/order/OrderFormController.h"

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

namespace {

constexpr int kAvisoMs = 5000;

template <typename T> std::optional<T> porId(const QList<T> &lista, const std::optional<qint64> &id) {
    if (!id)
        return std::nullopt;
    for (const T &item : lista)
        if (item.id == id)
            return item;
    return std::nullopt;
}

QString texto2(double valor) {
    return OrderNumberText::fixed(valor, 2);
}

std::optional<qint64> inteiro(const QVariant &valor) {
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 v = valor.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<QString> textoDe(const QVariant &valor) {
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    return valor.toString();
}

FormaPagamento formaDeAutorizacao(qint64 idForma, const QString &descricao, const QDateTime &agora) {
    FormaPagamento forma;
    forma.idForma = idForma;
    forma.descricao = descricao;
    forma.ordemExibicao = 0;
    forma.dataCriacao = agora;
    forma.ultimaSincronizacao = agora;
    forma.sincronizado = false;
    return forma;
}

} // namespace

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

bool OrderFormController::pedidoFechadoViaHadrel() const {
    const auto &p = argumentos_.pedido;
    return p && p->status == QStringLiteral("fechado") && p->idPedVendaHadrel && p->sincronizado;
}

bool OrderFormController::pedidoCanceladoViaHadrel() const {
    const auto &p = argumentos_.pedido;
    return p && p->status == QStringLiteral("cancelado") && p->idPedVendaHadrel && p->sincronizado;
}

bool OrderFormController::pedidoBloqueadoParaEdicaoViaHadrel() const {
    return pedidoFechadoViaHadrel() || pedidoCanceladoViaHadrel();
}

std::optional<qint64> OrderFormController::codFilialSelecionada() const {
    const std::optional<Loja> &loja = appState_.loja();
    return loja ? SyncPedidosUtils::codFilialFromLojaCodigo(loja->codigo) : std::nullopt;
}

std::optional<qint64> OrderFormController::idPessoaVendedor(const Vendedor &vendedor) {
    if (vendedor.idPessoa)
        return vendedor.idPessoa;
    if (!vendedor.codigo)
        return std::nullopt;
    bool ok = false;
    const qint64 v = vendedor.codigo->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

bool OrderFormController::vendedorPodeAssinarPedido(const Vendedor &vendedor) {
    return vendedor.id && idPessoaVendedor(vendedor);
}

void OrderFormController::garantirVendedorNaLista(const std::optional<Vendedor> &vendedor) {
    if (!vendedor || !vendedor->id || porId(vendedores_, vendedor->id))
        return;
    vendedores_.append(*vendedor);
}

// ---- Loading ----

void OrderFormController::carregarDados() {
    carregando_ = true;
    leituras_ = 0;
    emit changed();
    try {
        const std::optional<Loja> loja = appState_.loja();
        isStaff_ = appState_.isStaff();
        leitura();
        QList<Vendedor> vendedores;
        for (const Vendedor &v : database_.getAllVendedores())
            if (vendedorPodeAssinarPedido(v))
                vendedores.append(v);
        vendedores_ = vendedores;
        vendedorSelecionado_ = isStaff_ ? std::nullopt : appState_.vendedor();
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
        const std::optional<qint64> filial =
            loja ? SyncPedidosUtils::codFilialFromLojaCodigo(loja->codigo) : std::nullopt;
        leitura();
        formasPagamento_ =
            PagamentoListas::deduplicarFormasPagamento(database_.getAllFormasPagamento(filial), filial);
        leitura();
        condicoesPagamento_ =
            PagamentoListas::deduplicarCondicoesPagamento(database_.getAllCondicoesPagamento(filial), filial);

        if (argumentos_.clienteInicial) {
            if (const auto cliente = porId(clientes_, argumentos_.clienteInicial->id)) {
                clienteSelecionado_ = cliente;
                atualizarTabelasPrecoDisponiveis();
                atualizarFormasPagamentoDisponiveis();
                atualizarCondicoesPagamentoDisponiveis();
            }
        }
        if (argumentos_.pedido)
            carregarPedido(*argumentos_.pedido, filial);
        if (!clienteSelecionado_) {
            tabelasPrecoDisponiveis_ = tabelasPreco_;
            formasPagamentoDisponiveis_ =
                PagamentoListas::deduplicarFormasPagamento(formasPagamento_, filial);
            condicoesPagamentoDisponiveis_ =
                PagamentoListas::deduplicarCondicoesPagamento(condicoesPagamento_, filial);
        }
        if (formasPagamento_.isEmpty() && !clienteSelecionado_) {
            const QList<FormaPagamento> autorizadas = formasDasAutorizacoesDeTodosClientes();
            if (!autorizadas.isEmpty()) {
                formasPagamento_ = autorizadas;
                formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(autorizadas, filial);
            }
        }
        carregando_ = false;
        if (!argumentos_.pedido && clienteSelecionado_) {
            if (!tabelasPrecoDisponiveis_.isEmpty())
                tabelaPrecoSelecionada_ = tabelasPrecoDisponiveis_.first();
            definirFormaECondicaoPadraoNovoPedido();
        }
        if (argumentos_.pedido && !estadoCarregado_)
            estadoCarregado_ = estadoEditavel();
    } catch (const std::exception &error) {
        qWarning().noquote() << "❌ [ORDER FORM] carga interrompida:" << error.what();
        carregando_ = false;
        avisar(tr("Erro ao carregar: ") + QString::fromUtf8(error.what()), TipoMensagem::erro, 4000);
    }
    emit changed();
}

void OrderFormController::carregarPedido(const Pedido &pedido, std::optional<qint64> filial) {
    leitura();
    const std::optional<Vendedor> vendedor = database_.getVendedor(pedido.idVendedor);
    vendedorSelecionado_ = vendedor;
    garantirVendedorNaLista(vendedor);

    leitura();
    const std::optional<Cliente> cliente = database_.getCliente(pedido.idCliente);
    if (!cliente) {
        clienteSelecionado_.reset();
        avisar(tr("O cliente deste pedido não existe mais. Por favor, selecione um novo cliente."),
               TipoMensagem::aviso, kAvisoMs);
    } else if (const auto oferecido = porId(clientes_, cliente->id)) {
        clienteSelecionado_ = oferecido;
        atualizarTabelasPrecoDisponiveis();
        atualizarFormasPagamentoDisponiveis();
        atualizarCondicoesPagamentoDisponiveis();
    } else {
        clienteSelecionado_.reset();
        avisar(tr("Cliente \"%1\" não está mais disponível. Por favor, selecione um novo cliente.")
                   .arg(cliente->razaoSocial),
               TipoMensagem::aviso, kAvisoMs);
    }

    if (pedido.idTabelaPreco) {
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

    const bool bonificacao = pedido.tipo == TipoPedido::bonificacao;
    if (!pedido.idForma || bonificacao) {
        formaPagamentoSelecionada_.reset();
    } else if (const auto forma =
                   PagamentoListas::formaPagamentoPorIdPedido(formasPagamentoDisponiveis_, *pedido.idForma)) {
        formaPagamentoSelecionada_ = forma;
    } else {
        leitura();
        const QList<FormaPagamento> todas = database_.getAllFormasPagamento(filial);
        if (const auto achada = PagamentoListas::formaPagamentoPorIdPedido(todas, *pedido.idForma)) {
            QList<FormaPagamento> copia = formasPagamentoDisponiveis_;
            copia.append(*achada);
            formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(copia, filial);
            const auto denovo =
                PagamentoListas::formaPagamentoPorIdPedido(formasPagamentoDisponiveis_, *pedido.idForma);
            formaPagamentoSelecionada_ = denovo ? denovo : achada;
        } else {
            leitura();
            formaPagamentoSelecionada_.reset();
            for (const DbRow &row : database_.getClienteFormasPagamento(pedido.idCliente)) {
                if (inteiro(row.value(QStringLiteral("id_forma"))) != pedido.idForma)
                    continue;
                FormaPagamento construida = formaDeAutorizacao(
                    *pedido.idForma, row.value(QStringLiteral("desc_forma")).toString(), clock_.now());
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
        ++versaoItens_;
    }

    using Campo = PedidoValoresTextos::Campo;
    const QSignalBlocker bloqueio(&valores_);
    observacoes_ = pedido.observacoes.value_or(QString());
    valores_.setTexto(Campo::frete, pedido.frete > 0 ? texto2(pedido.frete) : QString());
    valores_.setTexto(Campo::seguro, pedido.seguro > 0 ? texto2(pedido.seguro) : QString());
    valores_.setTexto(Campo::outrasDespesas,
                      pedido.outrasDespesas > 0 ? texto2(pedido.outrasDespesas) : QString());
    if (pedido.descontoPercentual > 0)
        valores_.setTexto(Campo::descontoPercentual, texto2(pedido.descontoPercentual));
    if (pedido.acrescimoPercentual > 0)
        valores_.setTexto(Campo::acrescimoPercentual, texto2(pedido.acrescimoPercentual));
    // The stored desconto and acrescimo hold item and order level together; the R$ fields show
    // only the order's own part.
    const double descontoPedido = pedido.desconto - PedidoCalculosHelper::calcularDescontoItens(itens_);
    if (descontoPedido > 0)
        valores_.setTexto(Campo::descontoValor, texto2(descontoPedido));
    const double acrescimoPedido = pedido.acrescimo - PedidoCalculosHelper::calcularAcrescimoItens(itens_);
    if (acrescimoPedido > 0)
        valores_.setTexto(Campo::acrescimoValor, texto2(acrescimoPedido));
    dataPedido_ = pedido.dataPedido;
    tipoPedido_ = pedido.tipo;
}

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
        if (!id || !desc)
            continue;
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

// ---- Lists ----

void OrderFormController::atualizarTabelasPrecoDisponiveis() {
    if (!clienteSelecionado_ || !clienteSelecionado_->id) {
        tabelasPrecoDisponiveis_ = tabelasPreco_;
        tabelaPrecoSelecionada_.reset();
        return;
    }
    try {
        leitura();
        const DbRows rows = database_.getClienteTabelasPreco(*clienteSelecionado_->id);
        if (rows.isEmpty()) {
            tabelasPrecoDisponiveis_ = tabelasPreco_;
            return;
        }
        QList<TabelaPreco> oferecidas;
        for (const TabelaPreco &t : std::as_const(tabelasPreco_)) {
            if (!t.id)
                continue;
            for (const DbRow &row : rows) {
                const bool porIdTabela = inteiro(row.value(QStringLiteral("id_tabela"))) == t.id;
                const QVariant cod = row.value(QStringLiteral("cod_tabela"));
                const bool porCodigo = t.codigo && !cod.isNull() && cod.isValid() &&
                                       cod.toString().trimmed() == t.codigo->trimmed();
                const QVariant desc = row.value(QStringLiteral("desc_tabela"));
                const bool porNome =
                    !desc.isNull() && desc.isValid() && desc.toString().trimmed() == t.nome.trimmed();
                if (porIdTabela || porCodigo || porNome) {
                    oferecidas.append(t);
                    break;
                }
            }
        }
        tabelasPrecoDisponiveis_ = oferecidas;
        if (tabelaPrecoSelecionada_ && !porId(oferecidas, tabelaPrecoSelecionada_->id)) {
            tabelaPrecoSelecionada_.reset();
            if (!itens_.isEmpty())
                recalcularTodosItensComNovaTabela();
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] tabelas do cliente não lidas:" << error.what();
        tabelasPrecoDisponiveis_ = tabelasPreco_;
    }
}

void OrderFormController::atualizarFormasPagamentoDisponiveis() {
    const std::optional<qint64> filial = codFilialSelecionada();
    if (!clienteSelecionado_ || !clienteSelecionado_->id) {
        formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(formasPagamento_, filial);
        formaPagamentoSelecionada_.reset();
        return;
    }
    try {
        leitura();
        const DbRows rows = database_.getClienteFormasPagamento(*clienteSelecionado_->id);
        if (rows.isEmpty()) {
            if (formasPagamento_.isEmpty())
                formasPagamento_ = formasDasAutorizacoesDeTodosClientes();
            formasPagamentoDisponiveis_ =
                PagamentoListas::deduplicarFormasPagamento(formasPagamento_, filial);
            return;
        }
        QList<FormaPagamento> oferecidas;
        if (!formasPagamento_.isEmpty()) {
            QSet<qint64> ids;
            for (const DbRow &row : rows)
                if (const auto id = inteiro(row.value(QStringLiteral("id_forma"))))
                    ids.insert(*id);
            for (const FormaPagamento &f : std::as_const(formasPagamento_))
                if (f.idForma && ids.contains(*f.idForma))
                    oferecidas.append(f);
        } else {
            const QDateTime agora = clock_.now();
            for (const DbRow &row : rows) {
                const auto id = inteiro(row.value(QStringLiteral("id_forma")));
                const auto desc = textoDe(row.value(QStringLiteral("desc_forma")));
                if (id && desc)
                    oferecidas.append(formaDeAutorizacao(*id, *desc, agora));
            }
        }
        formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(oferecidas, filial);
        if (formaPagamentoSelecionada_) {
            bool oferecida = false;
            for (const FormaPagamento &f : std::as_const(oferecidas))
                oferecida = oferecida || (f.idForma && f.idForma == formaPagamentoSelecionada_->idForma);
            if (!oferecida)
                formaPagamentoSelecionada_.reset();
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] formas do cliente não lidas:" << error.what();
        formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(formasPagamento_, filial);
    }
}

void OrderFormController::atualizarCondicoesPagamentoDisponiveis() {
    const std::optional<qint64> filial = codFilialSelecionada();
    if (!clienteSelecionado_ || !clienteSelecionado_->id) {
        condicoesPagamentoDisponiveis_ =
            PagamentoListas::deduplicarCondicoesPagamento(condicoesPagamento_, filial);
        condicaoPagamentoSelecionada_.reset();
        return;
    }
    try {
        leitura();
        const DbRows rows = database_.getClienteCondicoesPagamento(*clienteSelecionado_->id);
        if (rows.isEmpty()) {
            condicoesPagamentoDisponiveis_ =
                PagamentoListas::deduplicarCondicoesPagamento(condicoesPagamento_, filial);
        } else {
            QSet<qint64> ids;
            for (const DbRow &row : rows)
                if (const auto id = inteiro(row.value(QStringLiteral("id_condicao"))))
                    ids.insert(*id);
            QList<CondicaoPagamento> oferecidas;
            for (const CondicaoPagamento &c : std::as_const(condicoesPagamento_))
                if (c.idCondicao && ids.contains(*c.idCondicao))
                    oferecidas.append(c);
            condicoesPagamentoDisponiveis_ =
                PagamentoListas::deduplicarCondicoesPagamento(oferecidas, filial);
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] condições do cliente não lidas:" << error.what();
        condicoesPagamentoDisponiveis_ =
            PagamentoListas::deduplicarCondicoesPagamento(condicoesPagamento_, filial);
    }
    realinharCondicaoSelecionadaComListaDisponivel();
}

std::optional<CondicaoPagamento>
OrderFormController::condicaoNaListaDisponivel(const std::optional<CondicaoPagamento> &c) const {
    if (!c)
        return std::nullopt;
    for (const CondicaoPagamento &e : condicoesPagamentoDisponiveis_) {
        if (e.idCondicao && c->idCondicao && *e.idCondicao == *c->idCondicao)
            return e;
        if (e.id && c->id && *e.id == *c->id)
            return e;
    }
    return std::nullopt;
}

void OrderFormController::realinharCondicaoSelecionadaComListaDisponivel() {
    condicaoPagamentoSelecionada_ = condicaoNaListaDisponivel(condicaoPagamentoSelecionada_);
}

void OrderFormController::definirFormaECondicaoPadraoNovoPedido() {
    if (argumentos_.pedido)
        return;
    if (tipoPedido_ == TipoPedido::bonificacao || formasPagamentoDisponiveis_.isEmpty()) {
        formaPagamentoSelecionada_.reset();
        condicaoPagamentoSelecionada_.reset();
        return;
    }
    PagamentoListas::ordenarFormasPagamentoLista(formasPagamentoDisponiveis_);
    PagamentoListas::ordenarCondicoesPagamentoLista(condicoesPagamentoDisponiveis_);
    formaPagamentoSelecionada_ = formasPagamentoDisponiveis_.first();
    if (PagamentoListas::formaEmDinheiro(formaPagamentoSelecionada_) ||
        condicoesPagamentoDisponiveis_.isEmpty())
        condicaoPagamentoSelecionada_.reset();
    else
        condicaoPagamentoSelecionada_ = condicoesPagamentoDisponiveis_.first();
}

// ---- Reactions ----

void OrderFormController::selecionarCliente(const Cliente &cliente) {
    clienteSelecionado_ = cliente;
    tabelaPrecoSelecionada_.reset();
    formaPagamentoSelecionada_.reset();
    condicaoPagamentoSelecionada_.reset();
    try {
        atualizarTabelasPrecoDisponiveis();
        atualizarFormasPagamentoDisponiveis();
        atualizarCondicoesPagamentoDisponiveis();
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] listas do cliente:" << error.what();
    }
    if (!argumentos_.pedido) {
        if (!tabelasPrecoDisponiveis_.isEmpty())
            tabelaPrecoSelecionada_ = tabelasPrecoDisponiveis_.first();
        definirFormaECondicaoPadraoNovoPedido();
    }
    emit changed();
}

void OrderFormController::selecionarTipoPedido(std::optional<TipoPedido> tipo) {
    tipoPedido_ = tipo.value_or(TipoPedido::venda);
    if (tipoPedido_ == TipoPedido::bonificacao) {
        formaPagamentoSelecionada_.reset();
        condicaoPagamentoSelecionada_.reset();
    } else {
        definirFormaECondicaoPadraoNovoPedido();
    }
    emit changed();
}

void OrderFormController::selecionarFormaPagamento(const std::optional<FormaPagamento> &forma) {
    formaPagamentoSelecionada_ = forma;
    if (PagamentoListas::formaEmDinheiro(forma)) {
        condicaoPagamentoSelecionada_.reset();
    } else if (forma && !condicaoPagamentoSelecionada_ && !condicoesPagamentoDisponiveis_.isEmpty()) {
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
    if (!itens_.isEmpty()) {
        recalcularTodosItensComNovaTabela();
        avisar(tr("Itens recalculados com a nova tabela de preço."), TipoMensagem::sucesso, 2000);
    }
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

void OrderFormController::setPaginaAtual(int pagina) {
    if (paginaAtual_ == pagina)
        return;
    paginaAtual_ = pagina;
    emit changed();
}

// ---- Items ----

void OrderFormController::itensMudaram() {
    ++versaoItens_;
    emit changed();
}

void OrderFormController::setItens(const QList<PedidoItem> &itens) {
    itens_ = itens;
    itensMudaram();
}

void OrderFormController::substituirItem(int index, const PedidoItem &item) {
    if (index < 0 || index >= itens_.size())
        return;
    itens_[index] = item;
    itensMudaram();
}

void OrderFormController::removerItem(int index) {
    if (index < 0 || index >= itens_.size())
        return;
    itens_.removeAt(index);
    itensMudaram();
}

qint64 OrderFormController::idPedidoDosItens() const {
    return argumentos_.pedido ? argumentos_.pedido->id.value_or(0) : 0;
}

std::optional<int> OrderFormController::indiceItemDoProduto(qint64 idProduto) const {
    for (int i = 0; i < itens_.size(); ++i)
        if (itens_[i].idProduto == idProduto)
            return i;
    return std::nullopt;
}

std::optional<PedidoItem> OrderFormController::buscarItemDoPedido(qint64 idProduto) const {
    const std::optional<int> i = indiceItemDoProduto(idProduto);
    return i ? std::optional(itens_[*i]) : std::nullopt;
}

void OrderFormController::adicionarOuAtualizarProduto(const Produto &produto, double quantidade,
                                                      double precoUnitario, bool modoCaixa,
                                                      const std::optional<ProdutoEmbalagem> &embalagem) {
    if (!produto.id)
        return;
    const double u = FinancialPrecision::roundTo(precoUnitario);
    const double fracao = produto.fracaoQtde.value_or(0.0);
    double q = quantidade;
    if (embalagem)
        q = quantidade * embalagem->embalagem;
    else if (modoCaixa && fracao > 1)
        q = quantidade * fracao;
    if (const std::optional<int> i = indiceItemDoProduto(*produto.id)) {
        const PedidoItem &e = itens_[*i];
        const std::optional<double> n =
            FinancialPrecision::sameUnitPrice(u, e.precoUnitario) ? e.precoNegociado : std::optional(u);
        itens_[*i] = PedidoItemPrecos::recalcularItem(e, n, u, q);
    } else {
        PedidoItem novo;
        novo.idPedido = idPedidoDosItens();
        novo.idProduto = *produto.id;
        novo.quantidade = q;
        novo.precoUnitario = u;
        novo.valorTotal = PedidoItemPrecos::recalcularValorTotalItem(u, q);
        itens_.append(novo);
    }
    itensMudaram();
}

void OrderFormController::removerProduto(const Produto &produto) {
    if (!produto.id) {
        avisar(tr("Não foi possível remover: produto sem identificação."), TipoMensagem::aviso, 4000);
        return;
    }
    const qsizetype antes = itens_.size();
    itens_.removeIf([&](const PedidoItem &item) { return item.idProduto == *produto.id; });
    const qsizetype removidos = antes - itens_.size();
    itensMudaram();
    if (removidos == 0)
        avisar(tr("Nenhum item deste produto foi encontrado no pedido."), TipoMensagem::aviso, 4000);
    else if (removidos == 1)
        avisar(produto.descricao + tr(" removido do pedido"), TipoMensagem::aviso, 4000);
    else
        avisar(QString::number(removidos) + tr(" itens removidos do pedido"), TipoMensagem::aviso, 4000);
}

bool OrderFormController::adicionarItemDoHistorico(const PedidoItem &item, const Produto &produto) {
    if (indiceItemDoProduto(item.idProduto))
        return false;
    PedidoItem novo = item; // taken as the page built it; its total is not recomputed
    novo.id.reset();
    novo.idPedido = idPedidoDosItens();
    itens_.append(novo);
    itensMudaram();
    avisar(produto.descricao + tr(" adicionado ao pedido"), TipoMensagem::sucesso, 2000);
    return true;
}

void OrderFormController::substituirPorItemDoHistorico(const PedidoItem &item) {
    const std::optional<int> i = indiceItemDoProduto(item.idProduto);
    if (!i)
        return;
    PedidoItem novo = item;
    novo.id = itens_[*i].id;
    novo.idPedido = itens_[*i].idPedido;
    itens_[*i] = novo;
    itensMudaram();
}

void OrderFormController::somarItemDoHistorico(const PedidoItem &item) {
    const std::optional<int> i = indiceItemDoProduto(item.idProduto);
    if (!i)
        return;
    const PedidoItem &e = itens_[*i];
    itens_[*i] = PedidoItemPrecos::recalcularItem(e, e.precoNegociado, e.precoUnitario,
                                                  e.quantidade + item.quantidade);
    itensMudaram();
}

void OrderFormController::recalcularTodosItensComNovaTabela() {
    if (itens_.isEmpty())
        return;
    QList<PedidoItem> novos;
    novos.reserve(itens_.size());
    for (const PedidoItem &item : std::as_const(itens_)) {
        const std::optional<Produto> produto = database_.getProduto(item.idProduto);
        if (!produto) {
            novos.append(item);
            continue;
        }
        const double preco =
            PedidoItemPrecos::obterPrecoProduto(database_, *produto, tabelaPrecoSelecionada_);
        novos.append(PedidoItemPrecos::recalcularItem(item, preco, preco));
    }
    itens_ = novos;
    itensMudaram();
}
