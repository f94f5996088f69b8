#pragma once

#include "models/Cliente.h"
#include "models/CondicaoPagamento.h"
#include "models/FormaPagamento.h"
#include "models/Loja.h"
#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "models/ProdutoEmbalagem.h"
#include "models/RegistroRecusado.h"
#include "models/TabelaPreco.h"
#include "models/TipoPedido.h"
#include "models/Vendedor.h"
#include "modules/order/PedidoAcaoDoVendedor.h"
#include "modules/order/PedidoEnviado.h"
#include "modules/order/PedidoGravacao.h"
#include "modules/order/PedidoValoresTextos.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRandomGenerator>

#include <functional>
#include <optional>

class AppStateProvider;
class Clock;
class DatabaseHelper;

// The state of the order form, and everything it does that needs no widget: loading what the
// form offers, the reactions to the seller's choices, the payment lists, the repricing after a
// change of price table, and the checks and look-ups run before a save. The page is a view on
// it: it draws from the getters, sends the user's choices to the reactions, and routes
// `mensagem` to the message bar. Every state change ends in one `changed`.
//
// Database reads are synchronous, in the order the form needs them, so two client changes can
// never overlap; should a read move to a worker, its answer must carry a generation number so
// that an older answer is dropped.
class OrderFormController : public QObject {
    Q_OBJECT
public:
    enum class TipoMensagem { padrao, sucesso, aviso, erro };

    struct Argumentos {
        std::optional<Pedido> pedido{};          // the stored order to edit; none for a new one
        std::optional<Cliente> clienteInicial{}; // preselected (route visit)
        std::optional<qint64> idRota{};          // the route whose visit opened the form
        std::function<void(const Pedido &)> onSaved{};
    };

    OrderFormController(Argumentos argumentos, AppStateProvider &appState, DatabaseHelper &database,
                        Clock &clock, QObject *parent = nullptr);

    const Argumentos &argumentos() const { return argumentos_; }
    DatabaseHelper &database() { return database_; }
    AppStateProvider &appState() { return appState_; }
    Clock &clock() { return clock_; }

    // ---- State ----
    const std::optional<Cliente> &clienteSelecionado() const { return clienteSelecionado_; }
    // The stored order's client is the one the server's copy holds (the office may have set it) and
    // this computer shows it only for another store: the form keeps it, as the ERP's, until the
    // seller picks another.
    bool clienteDoErp() const { return clienteDoErp_; }
    // What of the stored order only the ERP names (the order shows none of it here, for this
    // computer has no row of it; IdsErp): its price table, payment form and condition, each as the
    // seller reads it, while the seller has chosen none in its place. Empty for the rest. A save
    // keeps them riding as the server's copy has them.
    struct ValoresDoErp {
        QString tabelaPreco;
        QString formaPagamento;
        QString condicaoPagamento;
    };
    ValoresDoErp valoresSoDoErp() const;
    // The price table only the ERP names that what was last sent or taken of the stored order
    // holds ("Tabela de preço 55 do ERP"), whether or not it is the choice now: the seller may keep
    // it, pick a table of this computer's, or give it up for none (semTabelaPreco). Empty when there
    // is none.
    QString tabelaPrecoDoErp() const;
    // The seller gave up the ERP's price table for none ("Sem tabela"): the save sends none.
    bool semTabelaPreco() const { return semTabelaPreco_; }
    const std::optional<TabelaPreco> &tabelaPrecoSelecionada() const { return tabelaPrecoSelecionada_; }
    const std::optional<FormaPagamento> &formaPagamentoSelecionada() const {
        return formaPagamentoSelecionada_;
    }
    const std::optional<CondicaoPagamento> &condicaoPagamentoSelecionada() const {
        return condicaoPagamentoSelecionada_;
    }
    TipoPedido tipoPedido() const { return tipoPedido_; }
    const QList<PedidoItem> &itens() const { return itens_; }
    const QList<Cliente> &clientes() const { return clientes_; }
    const QList<TabelaPreco> &tabelasPreco() const { return tabelasPreco_; }
    const QList<TabelaPreco> &tabelasPrecoDisponiveis() const { return tabelasPrecoDisponiveis_; }
    const QList<FormaPagamento> &formasPagamento() const { return formasPagamento_; }
    const QList<FormaPagamento> &formasPagamentoDisponiveis() const { return formasPagamentoDisponiveis_; }
    const QList<CondicaoPagamento> &condicoesPagamento() const { return condicoesPagamento_; }
    const QList<CondicaoPagamento> &condicoesPagamentoDisponiveis() const {
        return condicoesPagamentoDisponiveis_;
    }
    const QList<Vendedor> &vendedores() const { return vendedores_; }
    const std::optional<Vendedor> &vendedorSelecionado() const { return vendedorSelecionado_; }
    bool isStaff() const { return isStaff_; }
    QString observacoes() const { return observacoes_; }
    PedidoValoresTextos &valores() { return valores_; }
    const PedidoValoresTextos &valores() const { return valores_; }
    QDateTime dataPedido() const { return dataPedido_; }
    bool carregando() const { return carregando_; }
    // A save is under way; the page also marks the whole of "Salvar e sair" so.
    bool salvando() const { return salvando_; }
    void setSalvando(bool salvando);
    int paginaAtual() const { return paginaAtual_; }

    // The stored order is closed or cancelled in the ERP, with or without the ERP's number
    // (Pedido::fechadoNoErp, canceladoNoErp): it may only be looked at.
    bool pedidoFechadoViaHadrel() const;
    bool pedidoCanceladoViaHadrel() const;
    // A refused cancellation the seller dismissed: stored cancelled until a run brings the ERP's
    // state back, which nobody knows until then. Read-only as a cancelled order, told apart.
    bool pedidoAguardaEstadoErp() const;
    // The seller cancelled the order here and no run has sent the cancellation yet
    // ("cancelado", not synchronised): read-only until the server holds it (Pedido::somenteConsulta).
    bool pedidoCanceladoAguardaEnvio() const;
    bool pedidoBloqueadoParaEdicaoViaHadrel() const;
    // Why a save of a read-only order is refused, in the seller's words: waiting for the ERP's
    // state, a cancellation made here waiting to be sent, closed or cancelled in the ERP.
    QString motivoSomenteConsulta() const;
    // What of the stored order still waits (a reason it keeps, a dismissed cancellation), as the
    // home screen's notice words it; none for a new order or one with nothing waiting.
    const std::optional<RegistroRecusado> &registro() const { return registro_; }
    bool podeEditar() const { return !pedidoBloqueadoParaEdicaoViaHadrel(); }

    // ---- Loading ----
    // Reads everything the form offers and, for a stored order, its values. Also the reload
    // after the client list closes: selections a step does not set keep their values. A
    // database failure ends the loading state, keeps what was read and reports in red.
    void carregarDados();
    std::optional<qint64> codFilialSelecionada() const;
    static bool vendedorPodeAssinarPedido(const Vendedor &vendedor);
    static std::optional<qint64> idPessoaVendedor(const Vendedor &vendedor);

    // ---- The user's choices ----
    void selecionarCliente(const Cliente &cliente);
    void selecionarTipoPedido(std::optional<TipoPedido> tipo);
    void selecionarFormaPagamento(const std::optional<FormaPagamento> &forma);
    void selecionarCondicaoPagamento(const std::optional<CondicaoPagamento> &condicao);
    // A table of this computer's, or none ("Sem tabela", also in place of the ERP's own one).
    void selecionarTabelaPreco(const std::optional<TabelaPreco> &tabela);
    // The price table only the ERP names, chosen again (tabelaPrecoDoErp): it rides as the ERP gave it.
    void selecionarTabelaPrecoDoErp();
    void selecionarVendedor(const std::optional<Vendedor> &vendedor);
    void setDataPedido(const QDateTime &data);
    void setObservacoes(const QString &texto);
    void setPaginaAtual(int pagina);

    // ---- Items ----
    // Grows with every change of the items, so a view rebuilds its cards only then.
    int versaoItens() const { return versaoItens_; }
    void setItens(const QList<PedidoItem> &itens);
    void substituirItem(int index, const PedidoItem &item);
    void removerItem(int index);
    void recalcularTodosItensComNovaTabela();

    // The product's item: the first of the order with its id.
    std::optional<int> indiceItemDoProduto(qint64 idProduto) const;
    std::optional<PedidoItem> buscarItemDoPedido(qint64 idProduto) const;
    // The picker's add or update: quantity in packages, boxes or units, unit price per unit.
    void adicionarOuAtualizarProduto(const Produto &produto, double quantidade, double precoUnitario,
                                     bool modoCaixa, const std::optional<ProdutoEmbalagem> &embalagem);
    // The picker's removal of every item of the product; the message says what happened.
    void removerProduto(const Produto &produto);
    // The last-products page's add: a product not in the order is appended as it came (true);
    // for one already there nothing happens here (false) and the page asks the user, who
    // answers with substituir or somar.
    bool adicionarItemDoHistorico(const PedidoItem &item, const Produto &produto);
    void substituirPorItemDoHistorico(const PedidoItem &item);
    void somarItemDoHistorico(const PedidoItem &item);

    // ---- Lists (used by the reactions; public for the tests) ----
    void atualizarTabelasPrecoDisponiveis();
    void atualizarFormasPagamentoDisponiveis();
    void atualizarCondicoesPagamentoDisponiveis();
    void definirFormaECondicaoPadraoNovoPedido();
    void realinharCondicaoSelecionadaComListaDisponivel();

    // ---- Saving ----
    // The checks before anything changes, in order. The snack-bar ones (a read-only order, no
    // client, no client offered, no items, a refused value) are shown here; the two client dialogs
    // are the page's to show, and with the pending-payments question already answered the checks
    // go on after it. A read-only order is refused first, whatever else the form holds: its save
    // button is off, and nothing else that saves (the leave question, finalising) may write it.
    enum class Verificacao {
        ok,
        somenteConsulta,
        semCliente,
        clienteBloqueado,
        pendenciaFinanceira,
        semClientes,
        semItens,
        valorRecusado,
    };
    Verificacao verificarAntesDeSalvar(bool pendenciaConfirmada = false);
    // The guarded part of the save: validates against the database, writes the order and its
    // items in one transaction, runs onSaved, says "Pedido salvo com sucesso!" and emits
    // `salvo`. Any failure is shown in red and leaves every edit in place. The id, or none.
    std::optional<qint64> salvarPedido();
    // Marks the saved order finalised (the second write), judged on the order as stored in the
    // transaction that writes it (PedidoAcaoDoVendedor): emits `finalizado` with the row, or tells
    // the refusal in orange or the failure in red. Runs after salvarPedido, also once the page is gone.
    bool finalizarPedidoSalvo(qint64 idPedido);
    // Whether the seller's action may change the stored order, judged on the order as stored now
    // (PedidoAcaoDoVendedor): a run or the list may have closed or cancelled it since the form
    // loaded it. When it may not, the refusal is told and the form shows the order as stored,
    // read-only. A new order may always.
    bool podeAgirSobreArmazenado(PedidoAcaoDoVendedor::Acao acao);
    // A save or an add was refused so since the load, by the checks or by the write: the refusal
    // was told, and nothing of the form can be saved any more (the order may only be looked at, or
    // is no longer on this computer).
    bool recusadoNoArmazenado() const { return recusadoNoArmazenado_; }
    // Whether leaving would lose something. A read-only order never does; a new order does once
    // it has items or a client; a stored order only once the user changed what its load showed
    // (loading alone leaves it clean).
    bool temAlteracoesNaoSalvas() const;
    // The random source of new order codes (tests).
    void setGeradorCodigo(QRandomGenerator *gerador) { geradorCodigo_ = gerador; }

    // ---- Before a save; each throws PlainError with the text the save shows ----
    void revalidarReferenciasPedido();
    Loja resolverLojaPersistida(const Loja &loja);
    Vendedor resolverVendedorPersistido(const Vendedor &vendedor);
    std::optional<qint64> resolverIdPessoaUsuarioLogado();

    // Test seam: reads after this many succeed fail (the load's failure handling).
    void setFalhaAposLeituras(std::optional<int> leituras) { falhaAposLeituras_ = leituras; }
    // Test seam: the checks before a save throw a database failure with this text.
    void setFalhaAntesDeSalvar(std::optional<QString> erro) { falhaAntesDeSalvar_ = std::move(erro); }

signals:
    void changed();
    // A save wrote the order (the row read back).
    void salvo(const Pedido &pedido);
    void finalizado(const Pedido &pedido);
    void mensagem(const QString &texto, OrderFormController::TipoMensagem tipo, int duracaoMs);

protected:
    void avisar(const QString &texto, TipoMensagem tipo, int duracaoMs);
    void leitura(); // counts a read for the test seam

    Argumentos argumentos_;
    AppStateProvider &appState_;
    DatabaseHelper &database_;
    Clock &clock_;

    std::optional<Cliente> clienteSelecionado_;
    std::optional<TabelaPreco> tabelaPrecoSelecionada_;
    bool semTabelaPreco_ = false;
    std::optional<FormaPagamento> formaPagamentoSelecionada_;
    std::optional<CondicaoPagamento> condicaoPagamentoSelecionada_;
    TipoPedido tipoPedido_ = TipoPedido::venda;
    QList<PedidoItem> itens_;
    QList<Cliente> clientes_;
    QList<TabelaPreco> tabelasPreco_;
    QList<TabelaPreco> tabelasPrecoDisponiveis_;
    QList<FormaPagamento> formasPagamento_;
    QList<FormaPagamento> formasPagamentoDisponiveis_;
    QList<CondicaoPagamento> condicoesPagamento_;
    QList<CondicaoPagamento> condicoesPagamentoDisponiveis_;
    QList<Vendedor> vendedores_;
    std::optional<Vendedor> vendedorSelecionado_;
    bool isStaff_ = false;
    QString observacoes_;
    PedidoValoresTextos valores_;
    QDateTime dataPedido_;
    bool carregando_ = true;
    bool salvando_ = false;
    int paginaAtual_ = 0;
    int versaoItens_ = 0;
    bool clienteDoErp_ = false;
    bool recusadoNoArmazenado_ = false;

private:
    // A payment form or condition of the loaded order that only the ERP names (this computer has no
    // row for it), and the seller has not replaced.
    struct PagamentoSoNoErp {
        bool forma = false;
        bool condicao = false;
    };
    PagamentoSoNoErp pagamentoSoNoErp() const;
    // The refusal's words, and the order as stored in place of what the form held.
    void mostrarComoArmazenado(const QString &recusa, const std::optional<Pedido> &armazenado);
    static constexpr int kRecusaMs = 6000;
    qint64 idPedidoDosItens() const;
    // Everything of the form a save writes, as values to compare: a stored order's first load
    // keeps it, and only a difference from it counts as a change.
    QVariantList estadoEditavel() const;
    void itensMudaram();
    void garantirVendedorNaLista(const std::optional<Vendedor> &vendedor);
    QList<FormaPagamento> formasDasAutorizacoesDeTodosClientes();
    void carregarPedido(const Pedido &pedido, std::optional<qint64> codFilial);
    std::optional<CondicaoPagamento>
    condicaoNaListaDisponivel(const std::optional<CondicaoPagamento> &c) const;

    QRandomGenerator *geradorCodigo_ = nullptr;
    std::optional<int> falhaAposLeituras_;
    std::optional<QString> falhaAntesDeSalvar_;
    std::optional<QVariantList> estadoCarregado_;
    // The stored order as the form loaded it, its items as the form shows them, with its side of
    // the merge built at the load: a save writes over what is stored then only what the seller
    // changed since (PedidoGravacao).
    std::optional<PedidoGravacao::Carga> carga_;
    std::optional<RegistroRecusado> registro_;
    int leituras_ = 0;
};
