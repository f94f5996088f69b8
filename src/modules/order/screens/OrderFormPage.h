#pragma once

#include "modules/order/OrderFormController.h"
#include "modules/order/PedidoExportador.h"
#include "modules/order/screens/PedidoHistoricoProdutosPage.h"
#include "widgets/LeaveCheck.h"
#include "widgets/ThemedIcon.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class AppStateProvider;
class BusyButton;
class Clock;
class DatabaseHelper;
class Navigator;
class PedidoDadosWidget;
class PedidoItensListaWidget;
class ProdutoCache;
class QDialog;
class SelecionarProdutoPage;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;

// The order editor: the app bar with the title and the actions of the order, the read-only
// banner of an order the ERP closed or cancelled, and two pages, the form (order data, items,
// values, summary and "Salvar Pedido") and the client's last products. Everything it shows
// comes from its OrderFormController; it redraws only what a change touched and never
// re-creates an input the user may be typing in. It closes through `fechar` (and the
// navigator, when it has one) with `true`, "sem_pedido" or nothing.
class OrderFormPage : public QWidget, public LeaveCheck {
    Q_OBJECT
public:
    // What the page needs from the application, and the screens of other parts it opens. A hook
    // left empty falls back to a plain stand-in (or does nothing, where noted).
    struct Contexto {
        AppStateProvider &appState;
        DatabaseHelper &database;
        Clock &clock;
        Navigator *navigator = nullptr;
        // Opens the client list and runs `aoFechar` when it closes (none: `ClientListPage` on the
        // navigator).
        std::function<void(std::function<void()> aoFechar)> abrirListaClientes{};
        // Opens the change history of a stored order.
        std::function<void(qint64 idPedido)> abrirHistoricoAlteracoes{};
        // Shows the ERP's note about the order's client (nothing without it).
        std::function<void(const Cliente &cliente)> mostrarAvisoCliente{};
        // The order documents offered after finalising (no export offered without it).
        PedidoExportador *exportador = nullptr;
    };

    OrderFormPage(OrderFormController::Argumentos argumentos, Contexto contexto, QWidget *parent = nullptr);
    ~OrderFormPage() override;

    OrderFormController &controller() { return *controller_; }

    // The title lines and the bar height for a store (none: no store selected).
    QString titulo() const;
    QString subtitulo() const;
    int alturaAppBar() const;

    // The leave hook (the back button): the last-products page returns to the form; otherwise
    // the page asks whether it may leave and closes.
    void voltar();
    // "Sem Pedido" of a route visit: asks, then closes with "sem_pedido".
    void semPedido();
    // Shows the given page (0 form, 1 last products).
    void mostrarPagina(int pagina);
    // The last-products page's add, judged on the order as stored when the seller adds: refused on
    // a read-only order (one that became so since the load then shows as stored, read-only).
    PedidoHistoricoProdutosPage::Entrega adicionarDoHistorico(const PedidoItem &item, const Produto &produto);
    // An item card's edit: opens the item editor on the controller's items.
    void mostrarDialogoItem(int indice, const Produto &produto, const PedidoItem &item);

    // The dialog the page has open (a closed one may linger until deleted).
    QDialog *dialogoAberto() const;

    // "Salvar Pedido": the checks (with the blocked-client and pending-payments dialogs), the
    // guarded save, and on success the page closes (true with a route, else nothing). `depois`
    // hears the saved id, or none when the save was refused or failed. An error thrown on the
    // way goes to `falhou` with its text (without one it is shown in red).
    void salvar(std::function<void(std::optional<qint64>)> depois = {},
                std::function<void(const QString &erro)> falhou = {});
    // "Finalizar Pedido": asks, saves (which closes the page), marks the order finalised and
    // offers the export over the window the page returned to.
    void finalizar();
    // Whether the page may close now; asks "Pedido não salvo" when something would be lost. Its
    // "Salvar e sair" refused on the order as stored (it became read-only, or is gone) tells the
    // refusal alone and leaves: nothing of the seller's could be saved.
    void confirmarSaida(std::function<void(bool podeSair)> responder);
    // The same question for the window: "Salvar e sair" that saved answers true, the page being
    // closed by the save.
    void confirmLeave(std::function<void(bool mayLeave)> answer) override;
    // "Exportar/Compartilhar Pedido" over `janela`; the chosen action goes to the exporter.
    static QDialog *mostrarOpcoesExportacao(QWidget *janela, PedidoExportador *exportador,
                                            const Pedido &pedido);

    // The product picker over the order's items (the items card's add button).
    void adicionarItem();
    SelecionarProdutoPage *seletorAberto() const;

signals:
    void fechar(const QVariant &resultado);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A full-width band above the pages: an icon and a text in the tones of one colour.
    struct Faixa {
        QFrame *frame = nullptr;
        QLabel *icone = nullptr;
        QLabel *texto = nullptr;
    };
    static Faixa faixa(QWidget *parent, const QString &nome);
    static void tingir(const Faixa &faixa, const QColor &cor, IconPainter desenho);
    void construir();
    QWidget *construirAppBar();
    QWidget *construirFormulario();
    void atualizar();
    void atualizarAppBar();
    // The read-only banner, for the order the form shows now.
    void atualizarBanner();
    // The band of what of the order still waits, and the read-only banner's words for a
    // dismissed cancellation, once the order's record is read.
    void atualizarRegistro();
    void mostrarMensagem(const QString &texto, OrderFormController::TipoMensagem tipo, int duracaoMs);
    void fecharCom(const QVariant &resultado);
    void salvarVerificado(bool pendenciaConfirmada, std::function<void(std::optional<qint64>)> depois,
                          std::function<void(const QString &erro)> falhou);
    QDialog *abrirDialogo(QDialog *dialog);

    Contexto contexto_;
    OrderFormController *controller_;
    ProdutoCache *produtos_;
    bool fechada_ = false;

    QFrame *appBar_ = nullptr;
    QLabel *tituloLabel_ = nullptr;
    QLabel *lojaCodigo_ = nullptr;
    QLabel *lojaNome_ = nullptr;
    QLabel *lojaCnpj_ = nullptr;
    QLabel *numeros_ = nullptr;
    QToolButton *actHistoricoProdutos_ = nullptr;
    QToolButton *actAvisoCliente_ = nullptr;
    QToolButton *actHistoricoAlteracoes_ = nullptr;
    QToolButton *actSemPedido_ = nullptr;
    QToolButton *actFinalizar_ = nullptr;

    QStackedWidget *corpo_ = nullptr;
    QWidget *carregando_ = nullptr;
    QWidget *conteudo_ = nullptr;
    Faixa banner_;
    QVariantList estadoBanner_; // what the banner shows was drawn for
    Faixa avisoRegistro_;
    QStackedWidget *paginas_ = nullptr;
    PedidoDadosWidget *dados_ = nullptr;
    PedidoItensListaWidget *itens_ = nullptr;
    BusyButton *salvar_ = nullptr;
    PedidoHistoricoProdutosPage *historico_ = nullptr;
    int versaoItensMostrada_ = -1;
    QPointer<QDialog> dialogo_;
    QPointer<SelecionarProdutoPage> seletor_;
};
