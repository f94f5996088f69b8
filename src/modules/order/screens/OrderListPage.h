#pragma once

#include "modules/order/OrderFormLauncher.h"
#include "modules/order/PedidoExportador.h"
#include "modules/order/PedidoLista.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AcaoRecusada;
class AppStateProvider;
class Clock;
class DatabaseHelper;
class PedidoCardDelegate;
class PedidoListaModel;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RodapeStatusPedidosWidget;

// The orders of the selected seller and store: the period, the search, one card per order and
// the footer that counts them per status and filters by status; with the actions on each order
// (open, duplicate, finalise, re-finalise, cancel, delete, the documents), finalising every shown
// draft, and a new order. Loads run on a worker, each numbered: only the newest result is shown.
// Dialogs open without blocking.
class OrderListPage : public QWidget {
    Q_OBJECT
public:
    using Carregador =
        std::function<PedidoLista::Carga(qint64 idVendedor, qint64 idLoja, const PedidoLista::Filtros &)>;

    struct Contexto {
        AppStateProvider &appState;
        DatabaseHelper &database;
        const Clock &clock;
        // Opens the order form; none: the list opens nothing.
        OrderFormLauncher *formulario = nullptr;
        // The order documents; none: the document actions do nothing.
        PedidoExportador *exportador = nullptr;
        // One load, run on a worker (PedidoLista::carregar when empty).
        Carregador carregar{};
    };

    explicit OrderListPage(Contexto contexto, QWidget *parent = nullptr);
    ~OrderListPage() override;

    // ---- Loading and filters
    void carregarPedidos();
    bool carregando() const { return carregando_; }
    QDate dataInicial() const { return dataInicial_; }
    QDate dataFinal() const { return dataFinal_; }
    void setDataInicial(QDate data);
    void setDataFinal(QDate data);
    // The period pickers: a date picker over 2020-01-01 .. 2100-01-01; a choice reloads.
    void selecionarDataInicial();
    void selecionarDataFinal();
    void selecionarFiltro(const std::optional<QString> &filtro);
    const std::optional<QString> &filtroStatus() const { return filtroStatus_; }
    const PedidoLista::Contadores &contadores() const { return contadores_; }
    QList<qint64> idsMostrados() const;
    PedidoListaModel &model() const { return *model_; }
    QListView *lista() const { return lista_; }

    // ---- Actions on one order
    void abrirPedido(const Pedido &pedido);
    void duplicarPedido(const Pedido &pedido);
    void finalizarPedido(const Pedido &pedido);
    void refinalizarPedido(const Pedido &pedido);
    void cancelarPedido(const Pedido &pedido);
    void deletarPedido(const Pedido &pedido);
    void mostrarErroEnvio(const Pedido &pedido);
    // The menu of the order, its entries from the status and the ERP id (not shown).
    QMenu *criarMenu(const Pedido &pedido);
    void executarAcao(const Pedido &pedido, const QString &chave);
    // "Layout do relatório"; `escolhido` gets the layout, or none when cancelled or closed.
    void escolherLayoutExportacao(std::function<void(std::optional<PedidoExportador::Layout>)> escolhido);
    void exportar(const Pedido &pedido, PedidoExportador::Acao acao, PedidoExportador::Layout layout);
    void mostrarErroDocumento(PedidoExportador::Acao acao, const QString &erro);

    // ---- Actions of the screen
    void finalizarTodosPedidos();
    void abrirNovoPedido();

    // The dialog the page has open, if any.
    QDialog *dialogoAberto() const { return dialogo_; }

signals:
    void backRequested();
    // A load's result (or failure) was applied.
    void pedidosCarregados();
    // Finalising every draft ended (its message shown).
    void finalizacaoConcluida();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *construirAppBar();
    QWidget *construirPeriodo();
    void atualizarCorpo();
    void atualizarAppBar();
    // What one load asked for: the pages after the first and finalising every shown draft
    // read under the same seller, store and filters.
    struct Consulta {
        qint64 idVendedor = 0;
        qint64 idLoja = 0;
        PedidoLista::Filtros filtros;
    };
    void aplicar(int sequencia, const PedidoLista::Carga &carga, const std::optional<Consulta> &consulta);
    void falhaCarga(int sequencia, const QString &erro);
    void aoAcionarCartao(int row, int alvo);
    void depoisDoFormulario();
    // An action the order as stored refused: its words, and the list as stored now.
    void recusar(const AcaoRecusada &recusa);
    QDialog *abrirDialogo(QDialog *dialog);
    void posicionarBotaoNovo();

    Contexto contexto_;
    PedidoListaModel *model_;
    PedidoCardDelegate *delegate_;
    QDate dataInicial_;
    QDate dataFinal_;
    std::optional<QString> filtroStatus_;
    PedidoLista::Contadores contadores_;
    std::optional<Consulta> consulta_; // of the load shown; none without seller or store
    bool carregando_ = true;
    bool semSelecao_ = false;
    bool esteveAtivo_ = false;
    bool saiuDoPrimeiroPlano_ = false;
    int sequencia_ = 0;
    QPointer<QDialog> dialogo_;

    QLabel *lojaCodigo_ = nullptr;
    QLabel *lojaNome_ = nullptr;
    QLabel *lojaCnpj_ = nullptr;
    QToolButton *finalizarTodos_ = nullptr;
    QStackedWidget *corpo_ = nullptr;
    QLabel *semSelecaoTexto_ = nullptr;
    QWidget *conteudo_ = nullptr;
    QPushButton *dataInicialBotao_ = nullptr;
    QPushButton *dataFinalBotao_ = nullptr;
    QLineEdit *busca_ = nullptr;
    QStackedWidget *area_ = nullptr;
    QWidget *carregandoView_ = nullptr;
    QWidget *vazioView_ = nullptr;
    QPushButton *limparBusca_ = nullptr;
    QListView *lista_ = nullptr;
    QToolButton *novo_ = nullptr;
    RodapeStatusPedidosWidget *rodape_ = nullptr;
};
