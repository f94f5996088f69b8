/*
 * Draws the order form and passes what the user does to an OrderFormController, which holds the
 * order's state. Control comes back through the controller's changed signal: atualizar copies the
 * state into the header, the two bands, the data and item widgets and the history page, so the
 * widgets follow the controller. One stack switches between loading and content, a second one
 * between the form (page 0) and the product history (page 1). Dialogs and opened pages answer
 * later through callbacks, which is why many of them hold a QPointer. Leaving goes through
 * fecharCom, which delivers one result, once.
 */
#include "modules/order/screens/OrderFormPage.h"

#include "app/Navigator.h"
#include "database/DatabaseHelper.h"
#include "models/RegistroRecusado.h"
#include "modules/client/screens/ClientListPage.h"
#include "modules/order/ProdutoCache.h"
#include "modules/order/screens/ItemEditorDialog.h"
#include "modules/order/screens/PedidoHistoricoPage.h"
#include "modules/order/screens/PedidoHistoricoProdutosPage.h"
#include "modules/order/screens/SelecionarProdutoPage.h"
#include "modules/order/widgets/BuscaClienteSheet.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/order/widgets/PedidoClienteWidget.h"
#include "modules/order/widgets/PedidoDadosWidget.h"
#include "modules/order/widgets/PedidoItensListaWidget.h"
#include "modules/order/widgets/PedidoValoresWidget.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/Animations.h"
#include "widgets/BusyButton.h"
#include "widgets/BusyIndicator.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace OrderUi;

namespace {

// Length of the page slide in milliseconds, before Animations::duration has its say; a result of 0
// or less there means no slide.
constexpr int kTrocaPaginaMs = 300;

// Missing, empty and blank text all count as not filled in: nullopt, "" and "  " give false, " 1 "
// gives true.
bool preenchido(const std::optional<QString> &texto) {
    return texto && !texto->trimmed().isEmpty();
}

// The icon is painted once, in the theme's colour at the time of the call; a button whose icon
// depends on the state has to be given a new one later, as atualizarAppBar does for the history
// button.
QToolButton *acao(const char *nome, IconPainter icon, const QString &dica, QWidget *parent) {
    auto *botao = new QToolButton(parent);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setIcon(icon(AppTheme::current().colors.onLeading));
    botao->setIconSize(QSize(ThemeMetrics::kIconSize, ThemeMetrics::kIconSize));
    botao->setToolTip(dica);
    botao->setCursor(Qt::PointingHandCursor);
    return botao;
}

// The amber of an upload error (the order list's "Erro SYNC").
const QColor kCorErroEnvio(0xFF, 0xA0, 0x00);

} // namespace

// The band comes back without icon, text or colours: tingir paints it and the caller sets the
// words. The name matters beyond lookup, because tingir builds the frame's style selector from it,
// so it must be non-empty and valid as a style sheet id.
OrderFormPage::Faixa OrderFormPage::faixa(QWidget *parent, const QString &nome) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(nome);
    auto *linha = new QHBoxLayout(frame);
    linha->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceL,
                              ThemeMetrics::kSpaceM);
    auto *icone = new QLabel(frame);
    linha->addWidget(icone, 0, Qt::AlignTop);
    QLabel *texto = rotulo(QString(), {}, frame);
    texto->setWordWrap(true);
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    linha->addWidget(texto, 1);
    return {frame, icone, texto};
}

// The frame's style is bound to its object name, as in "#avisoRegistro { ... }", so that the
// background and the bottom border do not spread to the icon and text labels inside it.
void OrderFormPage::tingir(const Faixa &f, const QColor &cor, IconPainter desenho) {
    f.icone->setPixmap(desenho(cor).pixmap(20, 20));
    f.texto->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cor.name()));
    f.frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border-bottom: 1px solid %3; }")
                               .arg(f.frame->objectName(), css(tom(cor, 0.12)), css(tom(cor, 0.5))));
    // Leaves the colour readable from outside without parsing the style sheet: kCorErroEnvio is
    // stored as "#ffa000".
    f.frame->setProperty("tom", cor.name());
}

// The controller and the product cache are built from contexto_, not from the parameter, which has
// been moved from by then; contexto_ must therefore stay declared before both. The controller is a
// child of the page and goes with it, while the cache is deleted by the destructor.
OrderFormPage::OrderFormPage(OrderFormController::Argumentos argumentos, Contexto contexto, QWidget *parent)
    : QWidget(parent)
    , contexto_(std::move(contexto))
    , controller_(new OrderFormController(std::move(argumentos), contexto_.appState, contexto_.database,
                                          contexto_.clock, this))
    , produtos_(new ProdutoCache(contexto_.database)) {
    setObjectName(QStringLiteral("orderFormPage"));
    construir();
    connect(controller_, &OrderFormController::changed, this, &OrderFormPage::atualizar);
    // Messages may come after the page closed (a save closes it): they go to its window then.
    connect(controller_, &OrderFormController::mensagem, controller_,
            [pagina = QPointer<OrderFormPage>(this)](const QString &texto,
                                                     OrderFormController::TipoMensagem tipo, int duracaoMs) {
                if (pagina)
                    pagina->mostrarMensagem(texto, tipo, duracaoMs);
            });
    // A change of the app state touches just the header, where the store is shown; the form's
    // fields are left alone, so nothing being typed is disturbed.
    connect(&contexto_.appState, &AppStateProvider::changed, this, &OrderFormPage::atualizarAppBar);
    atualizar();
    // The load starts once the page is built, as the screen opens.
    QMetaObject::invokeMethod(
        this, [this] { controller_->carregarDados(); }, Qt::QueuedConnection);
}

// The child widgets are destroyed after this body, by QWidget's destructor. The item list was
// handed a reference to this cache, so its own destruction must not reach for a product.
OrderFormPage::~OrderFormPage() {
    delete produtos_;
}

// The order of the widgets in paginas_ is a contract: index 0 is the form and index 1 the product
// history, the same numbers the controller keeps in paginaAtual. The bands sit outside that stack,
// so they stay visible on both pages.
void OrderFormPage::construir() {
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(construirAppBar());

    corpo_ = new QStackedWidget(this);
    carregando_ = BusyIndicator::page(corpo_);
    carregando_->setObjectName(QStringLiteral("carregandoPedido"));
    corpo_->addWidget(carregando_);

    conteudo_ = new QWidget(corpo_);
    auto *coluna = new QVBoxLayout(conteudo_);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    // Above the pages: the read-only state of an order the ERP closed or cancelled, or whose
    // dismissed cancellation waits for the ERP (in the notice's words, once read); and what of the
    // order still waits, in the notice's words with the text it keeps.
    banner_ = faixa(conteudo_, QStringLiteral("bannerSomenteLeitura"));
    banner_.texto->setObjectName(QStringLiteral("bannerTexto"));
    coluna->addWidget(banner_.frame);
    // The remembered state is still an empty list here, so it differs from the four values
    // compared and this first call does paint the band and decide whether it shows.
    atualizarBanner();
    avisoRegistro_ = faixa(conteudo_, QStringLiteral("avisoRegistro"));
    avisoRegistro_.texto->setObjectName(QStringLiteral("avisoRegistroTexto"));
    avisoRegistro_.frame->hide();
    coluna->addWidget(avisoRegistro_.frame);

    paginas_ = new QStackedWidget(conteudo_);
    paginas_->setObjectName(QStringLiteral("paginasPedido"));
    paginas_->addWidget(construirFormulario());
    // Starts without a client; atualizar gives it the selected one. The callback returns what
    // became of the item handed over, so the history page can tell added, refused and asked apart.
    historico_ = new PedidoHistoricoProdutosPage(
        contexto_.database, std::nullopt,
        [this](const PedidoItem &item, const Produto &produto) {
            return adicionarDoHistorico(item, produto);
        },
        paginas_);
    paginas_->addWidget(historico_);
    coluna->addWidget(paginas_, 1);
    corpo_->addWidget(conteudo_);
    raiz->addWidget(corpo_, 1);
}

// Builds the widgets and their connections and leaves most texts, the visibility and the height to
// atualizarAppBar, which has to run before the bar is shown.
QWidget *OrderFormPage::construirAppBar() {
    appBar_ = new QFrame(this);
    appBar_->setObjectName(QStringLiteral("appBar"));
    appBar_->setProperty("role", "appBar");
    auto *linha = new QHBoxLayout(appBar_);
    linha->setContentsMargins(ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceXs, ThemeMetrics::kSpaceS,
                              ThemeMetrics::kSpaceXs);
    linha->setSpacing(ThemeMetrics::kSpaceS);
    QToolButton *voltarBotao = acao("btnVoltar", &PaintedIcons::back, tr("Voltar"), appBar_);
    connect(voltarBotao, &QToolButton::clicked, this, &OrderFormPage::voltar);
    linha->addWidget(voltarBotao);

    auto *bloco = new QVBoxLayout;
    bloco->setSpacing(0);
    auto *primeira = new QHBoxLayout;
    primeira->setSpacing(ThemeMetrics::kSpaceS);
    primeira->addWidget(icone(&PaintedIcons::cart, AppTheme::current().colors.onLeading, 20, appBar_));
    tituloLabel_ = rotulo(QString(), QStringLiteral("font-size: 18px; font-weight: 700;"), appBar_);
    tituloLabel_->setObjectName(QStringLiteral("tituloPedido"));
    primeira->addWidget(tituloLabel_);
    lojaCodigo_ = rotulo(QString(),
                         QStringLiteral("font-size: 11px; font-weight: 700; border: 1px solid "
                                        "rgba(255,255,255,150); border-radius: 6px; padding: 0px 5px;"),
                         appBar_);
    lojaCodigo_->setObjectName(QStringLiteral("lojaCodigo"));
    primeira->addWidget(lojaCodigo_);
    lojaNome_ = rotulo(QString(), QStringLiteral("font-size: 14px;"), appBar_);
    lojaNome_->setObjectName(QStringLiteral("lojaNome"));
    // With the Ignored policy the label's text does not count in the layout's width, so a long
    // store name cannot widen the window; the label takes the space left over, down to 30 pixels.
    lojaNome_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lojaNome_->setMinimumWidth(30);
    primeira->addWidget(lojaNome_, 1);
    bloco->addLayout(primeira);
    lojaCnpj_ = rotulo(QString(), QStringLiteral("font-size: 12px; color: rgba(255,255,255,190);"), appBar_);
    lojaCnpj_->setObjectName(QStringLiteral("lojaCnpj"));
    bloco->addWidget(lojaCnpj_);
    numeros_ = rotulo(QString(), QStringLiteral("font-size: 12px; color: rgba(255,255,255,210);"), appBar_);
    numeros_->setObjectName(QStringLiteral("numerosPedido"));
    bloco->addWidget(numeros_);
    linha->addLayout(bloco, 1);

    actHistoricoProdutos_ =
        acao("actHistoricoProdutos", &PaintedIcons::history, tr("Ver histórico de produtos"), appBar_);
    // One button goes both ways: from page 0 it opens the history, from page 1 it returns to the
    // form.
    connect(actHistoricoProdutos_, &QToolButton::clicked, this,
            [this] { mostrarPagina(controller_->paginaAtual() == 0 ? 1 : 0); });
    actAvisoCliente_ =
        acao("actAvisoCliente", &PaintedIcons::note, tr("Anotação sobre o cliente deste pedido"), appBar_);
    connect(actAvisoCliente_, &QToolButton::clicked, this, [this] {
        if (contexto_.mostrarAvisoCliente && controller_->clienteSelecionado())
            contexto_.mostrarAvisoCliente(*controller_->clienteSelecionado());
    });
    actHistoricoAlteracoes_ =
        acao("actHistoricoAlteracoes", &PaintedIcons::history, tr("Ver histórico de alterações"), appBar_);
    connect(actHistoricoAlteracoes_, &QToolButton::clicked, this, [this] {
        // The order is read without a check because atualizarAppBar shows this button only when
        // there is one. Its id can still be missing, and then there is no history to open.
        const std::optional<qint64> id = controller_->argumentos().pedido->id;
        if (!id)
            return;
        if (contexto_.abrirHistoricoAlteracoes) {
            contexto_.abrirHistoricoAlteracoes(*id);
        } else if (contexto_.navigator) {
            auto *pagina = new PedidoHistoricoPage(contexto_.database, *id);
            Navigator *navigator = contexto_.navigator;
            connect(pagina, &PedidoHistoricoPage::backRequested, navigator, [navigator, pagina] {
                // Pops only while the history is on top, so a second backRequested, say from a
                // double click, cannot take the form off the navigator as well.
                if (navigator->currentPage() == pagina)
                    navigator->pop();
            });
            navigator->push(pagina);
        }
    });
    actSemPedido_ = acao("actSemPedido", &PaintedIcons::close, QString(), appBar_);
    actSemPedido_->setText(tr("Sem Pedido"));
    actSemPedido_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(actSemPedido_, &QToolButton::clicked, this, &OrderFormPage::semPedido);
    actFinalizar_ = acao("actFinalizar", &PaintedIcons::check, tr("Finalizar Pedido"), appBar_);
    connect(actFinalizar_, &QToolButton::clicked, this, &OrderFormPage::finalizar);
    for (QToolButton *b :
         {actHistoricoProdutos_, actAvisoCliente_, actHistoricoAlteracoes_, actSemPedido_, actFinalizar_})
        linha->addWidget(b);
    return appBar_;
}

// Each callback hands the chosen value to the controller and changes no widget itself; what the
// fields show afterwards comes back through atualizar. A new field needs both halves: a callback
// here and a value in the Dados filled there.
QWidget *OrderFormPage::construirFormulario() {
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("paginaFormulario"));
    auto *coluna = new QVBoxLayout(pagina);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    auto *rolagem = new QScrollArea(pagina);
    rolagem->setObjectName(QStringLiteral("rolagemFormulario"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto *interno = new QWidget(rolagem);
    auto *secoes = new QVBoxLayout(interno);
    secoes->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceL,
                               ThemeMetrics::kSpaceL);
    secoes->setSpacing(ThemeMetrics::kSpaceL);

    dados_ = new PedidoDadosWidget(contexto_.database, contexto_.clock, interno);
    dados_->onClienteSelecionado = [this](const Cliente &c) { controller_->selecionarCliente(c); };
    dados_->onRecarregar = [this] { controller_->carregarDados(); };
    dados_->onTabelaPrecoChanged = [this](const std::optional<TabelaPreco> &t) {
        controller_->selecionarTabelaPreco(t);
    };
    dados_->onTabelaDoErpEscolhida = [this] { controller_->selecionarTabelaPrecoDoErp(); };
    dados_->onTipoPedidoChanged = [this](TipoPedido t) { controller_->selecionarTipoPedido(t); };
    dados_->onFormaPagamentoChanged = [this](const std::optional<FormaPagamento> &f) {
        controller_->selecionarFormaPagamento(f);
    };
    dados_->onCondicaoPagamentoChanged = [this](const std::optional<CondicaoPagamento> &c) {
        controller_->selecionarCondicaoPagamento(c);
    };
    dados_->onVendedorChanged = [this](const std::optional<Vendedor> &v) {
        controller_->selecionarVendedor(v);
    };
    dados_->onDataPedidoChanged = [this](const QDateTime &d) { controller_->setDataPedido(d); };
    dados_->onObservacoesChanged = [this](const QString &t) { controller_->setObservacoes(t); };
    // Whichever way the list opens, aoFechar must run in the end, since the caller waits for it to
    // go on: an outside opener receives it, the navigator runs it when the page closes, and with
    // neither it runs at once.
    dados_->clienteWidget()->onAbrirListaClientes = [this](std::function<void()> aoFechar) {
        if (contexto_.abrirListaClientes) {
            contexto_.abrirListaClientes(std::move(aoFechar));
        } else if (contexto_.navigator) {
            // The client list gives nothing back: the form reads its clients again once it closes.
            Navigator *navigator = contexto_.navigator;
            // The page gets the app state by pointer and asks for the store when it needs it, so
            // it sees the current store and does not depend on the form still existing.
            AppStateProvider *appState = &contexto_.appState;
            auto *pagina = new ClientListPage({.database = &contexto_.database,
                                               .loja = [appState] { return appState->loja(); },
                                               .navigator = navigator,
                                               .observador = nullptr,
                                               .senha = nullptr,
                                               .formulario = {}});
            // Guards the back request: the pop happens only if the list still exists and is the
            // top page, so a repeated request leaves the form in place.
            QPointer<ClientListPage> aberta(pagina);
            connect(pagina, &ClientListPage::backRequested, navigator, [navigator, aberta] {
                if (aberta && navigator->currentPage() == aberta)
                    navigator->pop();
            });
            navigator->push(pagina, [aoFechar = std::move(aoFechar)](const QVariant &) { aoFechar(); });
        } else {
            aoFechar();
        }
    };
    secoes->addWidget(dados_);

    // The list shares the controller's values object and the page's product cache, so both must
    // exist before it is built. Items are addressed by their position in the controller's list,
    // for editing as for removing.
    itens_ = new PedidoItensListaWidget(controller_->valores(), *produtos_, interno);
    itens_->onAdicionarItem = [this] { adicionarItem(); };
    itens_->onEditarItem = [this](int indice, const Produto &produto, const PedidoItem &item) {
        mostrarDialogoItem(indice, produto, item);
    };
    itens_->onRemoverItem = [this](int indice) { controller_->removerItem(indice); };
    secoes->addWidget(itens_);
    secoes->addStretch(1);
    rolagem->setWidget(interno);
    coluna->addWidget(rolagem, 1);

    auto *barra = new QFrame(pagina);
    barra->setObjectName(QStringLiteral("barraSalvar"));
    barra->setProperty("role", "card");
    auto *linha = new QHBoxLayout(barra);
    linha->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceL,
                              ThemeMetrics::kSpaceS);
    salvar_ = new BusyButton(tr("Salvar Pedido"), barra);
    salvar_->setObjectName(QStringLiteral("btnSalvarPedido"));
    salvar_->setIcon(PaintedIcons::save(Qt::white));
    connect(salvar_, &QPushButton::clicked, this, [this] { salvar(); });
    linha->addWidget(salvar_);
    coluna->addWidget(barra);
    return pagina;
}

// Having no order at all makes it a new one, whatever podeEditar says; for an existing order
// podeEditar decides between editing and viewing.
QString OrderFormPage::titulo() const {
    const auto &pedido = controller_->argumentos().pedido;
    if (!pedido)
        return tr("Novo Pedido");
    return controller_->podeEditar() ? tr("Editar Pedido") : tr("Visualizar Pedido");
}

// Joins the internal number and the ERP's number with a bullet, which appears only when both
// exist. With id 12 and ERP number 900 the line ends in two parts, "12" and "900"; with just one
// of them that part stands alone, and a new order gives an empty text, which hides the label.
QString OrderFormPage::subtitulo() const {
    const auto &pedido = controller_->argumentos().pedido;
    if (!pedido)
        return {};
    QString texto;
    if (pedido->id)
        texto = tr("Nº Interno: %1").arg(*pedido->id);
    if (pedido->codPedVendaHadrel && !pedido->codPedVendaHadrel->isEmpty()) {
        if (pedido->id)
            texto += QStringLiteral(" • ");
        texto += tr("Nº Hadrel: %1").arg(*pedido->codPedVendaHadrel);
    }
    return texto;
}

// The height is fixed by what the bar has to hold: 56 with no store, more with a store, more again
// for a filled CNPJ line and for the numbers of an existing order. A store without CNPJ gives 64
// for a new order and 84 for an existing one; with CNPJ, 72 and 96. A line added to the bar needs
// these values raised, or it is cut.
int OrderFormPage::alturaAppBar() const {
    const std::optional<Loja> loja = contexto_.appState.loja();
    if (!loja)
        return 56;
    const bool novo = !controller_->argumentos().pedido;
    if (preenchido(loja->cnpj))
        return novo ? 72 : 96;
    return novo ? 64 : 84;
}

// Runs from atualizar and also alone when the app state changes, so it reads all it needs from the
// controller and the app state and relies on nothing atualizar prepared.
void OrderFormPage::atualizarAppBar() {
    const std::optional<Loja> loja = contexto_.appState.loja();
    tituloLabel_->setText(titulo());
    const bool comCodigo = loja && loja->codigo && !loja->codigo->isEmpty();
    lojaCodigo_->setVisible(comCodigo);
    lojaCodigo_->setText(comCodigo ? *loja->codigo : QString());
    lojaNome_->setVisible(loja.has_value());
    // The name is cut to a third of the page's width, but not below 60 pixels: a page 900 wide
    // allows 300, one 150 wide allows 60 instead of 50.
    if (loja)
        lojaNome_->setText(
            lojaNome_->fontMetrics().elidedText(loja->nome, Qt::ElideRight, qMax(60, width() / 3)));
    lojaCnpj_->setVisible(loja && preenchido(loja->cnpj));
    lojaCnpj_->setText(loja && loja->cnpj ? *loja->cnpj : QString());
    const QString numeros = subtitulo();
    numeros_->setVisible(!numeros.isEmpty());
    numeros_->setText(numeros);
    appBar_->setFixedHeight(alturaAppBar());

    const auto &pedido = controller_->argumentos().pedido;
    const auto &cliente = controller_->clienteSelecionado();
    actHistoricoProdutos_->setVisible(cliente.has_value());
    // On the history page the same button leads back to the form, so its icon and hint change with
    // the page.
    const bool naLista = controller_->paginaAtual() == 1;
    actHistoricoProdutos_->setIcon(
        (naLista ? PaintedIcons::pencil : PaintedIcons::history)(AppTheme::current().colors.onLeading));
    actHistoricoProdutos_->setToolTip(naLista ? tr("Voltar ao formulário") : tr("Ver histórico de produtos"));
    actAvisoCliente_->setVisible(cliente && cliente->avisoClienteServidor);
    actHistoricoAlteracoes_->setVisible(pedido.has_value());
    // "Sem Pedido" is offered only for a form opened from a route, and finishing only for an
    // existing order whose status is still "rascunho".
    actSemPedido_->setVisible(controller_->argumentos().idRota.has_value());
    actFinalizar_->setVisible(pedido && pedido->status == QStringLiteral("rascunho"));
}

// Safe to repeat at any change: it copies the controller's whole state rather than a difference.
// While loading it stops after the header and the stack, so the widgets do not receive a half-read
// state.
void OrderFormPage::atualizar() {
    atualizarAppBar();
    const OrderFormController &c = *controller_;
    corpo_->setCurrentWidget(c.carregando() ? carregando_ : conteudo_);
    if (c.carregando())
        return;

    PedidoDadosWidget::Dados d;
    d.cliente = c.clienteSelecionado();
    d.clientes = c.clientes();
    d.tabelaPreco = c.tabelaPrecoSelecionada();
    d.tipoPedido = c.tipoPedido();
    d.formaPagamento = c.formaPagamentoSelecionada();
    d.condicaoPagamento = c.condicaoPagamentoSelecionada();
    d.dataPedido = c.dataPedido();
    d.observacoes = c.observacoes();
    d.tabelasPreco = c.tabelasPrecoDisponiveis();
    d.formasPagamento = c.formasPagamentoDisponiveis();
    d.condicoesPagamento = c.condicoesPagamentoDisponiveis();
    d.vendedor = c.vendedorSelecionado();
    d.vendedores = c.vendedores();
    d.isStaff = c.isStaff();
    d.podeEditar = c.podeEditar();
    d.temItens = !c.itens().isEmpty();
    d.origemRota = c.argumentos().idRota.has_value();
    d.clienteDoErp = c.clienteDoErp();
    // Values the order has from the ERP travel beside the selected ones, so the data widget can
    // show them without their being part of the selection lists.
    const OrderFormController::ValoresDoErp doErp = c.valoresSoDoErp();
    d.tabelaDoErp = doErp.tabelaPreco;
    d.tabelaDoErpOferecida = c.tabelaPrecoDoErp();
    d.formaDoErp = doErp.formaPagamento;
    d.condicaoDoErp = doErp.condicaoPagamento;
    dados_->setDados(d);

    itens_->setPodeEditar(c.podeEditar());
    itens_->setTemClientes(!c.clientes().isEmpty());
    // A read-only order keeps its values: typing there would be dropped without a word.
    for (QLineEdit *valor : itens_->valores()->findChildren<QLineEdit *>())
        valor->setReadOnly(!c.podeEditar());
    if (c.versaoItens() != versaoItensMostrada_) { // cards are rebuilt only when the items change
        // The version is noted before the list is filled, so a refresh that came back here from
        // setItens would find it current and not rebuild the cards again.
        versaoItensMostrada_ = c.versaoItens();
        itens_->setItens(c.itens());
    }

    atualizarBanner();
    atualizarRegistro();

    salvar_->setBusy(c.salvando());
    // Set after setBusy so that this condition has the last word: no save is running, the order
    // can be edited and there is at least one client.
    salvar_->setEnabled(!c.salvando() && c.podeEditar() && !c.clientes().isEmpty());
    // No client and a client without an id both give the history page no id.
    historico_->setIdCliente(c.clienteSelecionado() ? c.clienteSelecionado()->id : std::nullopt);
    historico_->setSomenteConsulta(!c.podeEditar());
    if (paginas_->currentIndex() != c.paginaAtual())
        paginas_->setCurrentIndex(c.paginaAtual());
}

// Paints the read-only band only when its state changed; atualizar calls it at each refresh.
void OrderFormPage::atualizarBanner() {
    // The state the form shows may change under it: a save or an add refused on the order as
    // stored shows it read-only from then on.
    const Pedido *pedido = controller_->argumentos().pedido ? &*controller_->argumentos().pedido : nullptr;
    // These four values decide whether the band is repainted. Anything else the colours or texts
    // come to depend on must join the list, or the band keeps showing the old state.
    const QVariantList estado{pedido ? pedido->status : QString(), pedido && pedido->sincronizado,
                              pedido ? pedido->erroTipo.has_value() : false, controller_->podeEditar()};
    if (estado == estadoBanner_)
        return;
    estadoBanner_ = estado;
    const bool fechado = controller_->pedidoFechadoViaHadrel();
    const bool aguarda = controller_->pedidoAguardaEstadoErp();
    // Closed is tested first, then waiting for the ERP, and what remains is painted as cancelled.
    // An editable order also falls into that last case, with its red and its text, which does no
    // harm because the frame is hidden below.
    tingir(banner_,
           fechado   ? verde()
           : aguarda ? AppTheme::espera()
                     : vermelho(),
           fechado   ? &PaintedIcons::lock
           : aguarda ? &PaintedIcons::sync
                     : &PaintedIcons::warning);
    // A cancellation made here stands until a run sends it: the order reads as cancelled, and says
    // where the cancellation is.
    if (controller_->pedidoCanceladoAguardaEnvio())
        banner_.texto->setText(tr("Este pedido foi cancelado neste computador e não pode ser editado.\n"
                                  "O cancelamento vai para o Hadrel na próxima sincronização."));
    else if (!aguarda)
        banner_.texto->setText(
            fechado ? tr("Este pedido foi fechado no Hadrel e esta disponivel apenas para consulta.")
                    : tr("Este pedido foi cancelado no Hadrel e nao pode ser editado."));
    // Visibility follows podeEditar alone, not the case chosen above.
    banner_.frame->setVisible(!controller_->podeEditar());
}

// Must run after atualizarBanner, which leaves the text alone while the order waits for the ERP:
// the words for that case are written here, from the record.
void OrderFormPage::atualizarRegistro() {
    const std::optional<RegistroRecusado> &registro = controller_->registro();
    // A dismissed cancellation is the read-only banner's own text; anything else waiting, the
    // band's, with the server's own words: calm for what only waits for the ERP, else in the
    // amber of an upload error.
    if (controller_->pedidoAguardaEstadoErp()) {
        // Without a record yet, the band keeps the text it had until a later refresh brings one.
        if (registro)
            banner_.texto->setText(RegistroRecusado::linha(*registro));
        avisoRegistro_.frame->hide();
        return;
    }
    // Hides the band again once the record is gone; its old text and colours stay behind, unseen.
    avisoRegistro_.frame->setVisible(registro.has_value());
    if (!registro)
        return;
    const bool espera = registro->espera();
    tingir(avisoRegistro_, espera ? AppTheme::espera() : kCorErroEnvio,
           espera ? &PaintedIcons::sync : &PaintedIcons::warning);
    avisoRegistro_.texto->setText(RegistroRecusado::comDetalhe(*registro));
}

// The page changes through the controller, whose signal makes atualizar switch the stack; this
// method adds the slide. The history needs a client, so a request for page 1 without one is
// dropped.
void OrderFormPage::mostrarPagina(int pagina) {
    if (pagina == 1 && !controller_->clienteSelecionado())
        return;
    // Read before the controller is told, because setPaginaAtual can lead to atualizar, after
    // which the stack already shows the new page.
    const int anterior = paginas_->currentIndex();
    controller_->setPaginaAtual(pagina);
    const int duracao = Animations::duration(kTrocaPaginaMs);
    QWidget *nova = paginas_->currentWidget();
    if (duracao <= 0 || anterior == pagina || !nova)
        return;
    auto *animacao = new QPropertyAnimation(nova, "pos", nova);
    const int largura = paginas_->width();
    // The new page comes in from the side it lies on: at a width of 800, going from 0 to 1 starts
    // at x = 800 and going back starts at x = -800, both ending at 0.
    animacao->setStartValue(QPoint(pagina > anterior ? largura : -largura, 0));
    animacao->setEndValue(QPoint(0, 0));
    animacao->setDuration(duracao);
    animacao->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation frees itself at its end, and as a child of the page it moves it also goes if
    // that page is destroyed midway.
    animacao->start(QAbstractAnimation::DeleteWhenStopped);
}

// From the history, back means the form; only from the form does it mean leaving. The answer to
// confirmarSaida may come after the page is gone, hence the guard. Leaving this way carries an
// empty result, which the launcher reports as Resultado::nenhum.
void OrderFormPage::voltar() {
    if (controller_->paginaAtual() == 1) {
        mostrarPagina(0);
        return;
    }
    const QPointer<OrderFormPage> guarda(this);
    confirmarSaida([guarda](bool podeSair) {
        if (guarda && podeSair)
            guarda->fecharCom({});
    });
}

SelecionarProdutoPage *OrderFormPage::seletorAberto() const {
    return seletor_;
}

// Does nothing on a read-only order or while a picker is already open, so a double click does not
// open two.
void OrderFormPage::adicionarItem() {
    if (!controller_->podeEditar() || seletor_)
        return;
    // The picker changes the order directly, through these callbacks, not when it closes. They
    // hold the controller weakly: if it is gone, adding and removing do nothing, the list of ids
    // is empty and the lookup finds no item.
    const QPointer<OrderFormController> c(controller_);
    SelecionarProdutoPage::Pedido pedido;
    pedido.tabelaPreco = controller_->tabelaPrecoSelecionada();
    pedido.onAdicionarProduto = [c](const Produto &produto, double quantidade, double preco, bool caixa,
                                    const std::optional<ProdutoEmbalagem> &embalagem) {
        if (c)
            c->adicionarOuAtualizarProduto(produto, quantidade, preco, caixa, embalagem);
    };
    pedido.onRemoverProduto = [c](const Produto &produto) {
        if (c)
            c->removerProduto(produto);
    };
    pedido.idsProdutosNoPedido = [c] {
        QList<qint64> ids;
        if (c)
            for (const PedidoItem &item : c->itens())
                ids.append(item.idProduto);
        return ids;
    };
    pedido.buscarItemDoPedido = [c](qint64 id) { return c ? c->buscarItemDoPedido(id) : std::nullopt; };
    auto *seletor = new SelecionarProdutoPage(contexto_.database, std::move(pedido));
    seletor_ = seletor;
    if (contexto_.navigator) {
        Navigator *navigator = contexto_.navigator;
        // The navigator is the context of the connection, so closing the picker works without
        // involving the form.
        connect(seletor, &SelecionarProdutoPage::fechar, navigator, [navigator] { navigator->pop(); });
        navigator->push(seletor);
    } else {
        // Without a navigator (tests) the picker is a window of its own.
        seletor->setParent(this, Qt::Window);
        seletor->setAttribute(Qt::WA_DeleteOnClose);
        connect(seletor, &SelecionarProdutoPage::fechar, seletor, &QWidget::close);
        seletor->resize(600, 900);
        seletor->show();
    }
}

// A closed dialog can exist for a moment before it is deleted; counting only a visible one keeps
// it from blocking the next.
QDialog *OrderFormPage::dialogoAberto() const {
    return dialogo_ && dialogo_->isVisible() ? dialogo_.data() : nullptr;
}

// Asks before closing the form as a visit without order. Cancelling leaves the form as it was, and
// with no client selected the question uses a general wording.
void OrderFormPage::semPedido() {
    if (dialogoAberto())
        return;
    const auto &cliente = controller_->clienteSelecionado();
    const QString nome = cliente ? cliente->razaoSocial : tr("este cliente");
    auto *dialog = new ConfirmDialog(
        tr("Sem Pedido"), tr("Confirmar que não houve pedido para %1?").arg(nome), tr("Confirmar"), this);
    dialog->setObjectName(QStringLiteral("dialogoSemPedido"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialogo_ = dialog;
    // The launcher compares this exact string to report Resultado::semPedido, so both places must
    // change together.
    connect(dialog, &QDialog::accepted, this, [this] { fecharCom(QStringLiteral("sem_pedido")); });
    dialog->open();
}

// Takes an item from the history page and tells it the outcome at once: refused, added, or a
// question left open. With perguntado nothing has been changed yet; the order changes when the
// user picks a button, and not at all on cancel.
PedidoHistoricoProdutosPage::Entrega OrderFormPage::adicionarDoHistorico(const PedidoItem &item,
                                                                         const Produto &produto) {
    using Entrega = PedidoHistoricoProdutosPage::Entrega;
    if (!controller_->podeEditar()) {
        mostrarMensagem(controller_->motivoSomenteConsulta(), OrderFormController::TipoMensagem::aviso, 4000);
        return Entrega::recusado;
    }
    // A second check, on the order as stored, since it may have changed after the form read it. It
    // comes before the page switch, so a refusal leaves the user in the history.
    if (!controller_->podeAgirSobreArmazenado(PedidoAcaoDoVendedor::Acao::adicionarProdutos))
        return Entrega::recusado;
    // Shows the form first, so that the new item, or the question about it, appears over the order
    // it concerns.
    mostrarPagina(0);
    if (controller_->adicionarItemDoHistorico(item, produto))
        return Entrega::adicionado;
    // Already in the order: each hand-over gets its own question, answered for its own product.
    auto *dialog = new MessageDialog(
        tr("Produto já existe"),
        tr("Este produto já está no pedido. Deseja substituir ou somar a quantidade?"), this);
    dialog->setObjectName(QStringLiteral("dialogoProdutoExiste"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    QPushButton *somar =
        dialog->addButton(tr("Somar"), true, MessageDialog::ButtonStyle::Text, QStringLiteral("btnSomar"));
    QPushButton *substituir = dialog->addButton(tr("Substituir"), true, MessageDialog::ButtonStyle::Filled,
                                                QStringLiteral("btnSubstituir"));
    // The dialog is opened without waiting, so the buttons are pressed after this method has
    // returned: the item is captured by value and the controller weakly.
    const QPointer<OrderFormController> controller(controller_);
    connect(substituir, &QPushButton::clicked, this, [controller, item] {
        if (controller)
            controller->substituirPorItemDoHistorico(item);
    });
    connect(somar, &QPushButton::clicked, this, [controller, item] {
        if (controller)
            controller->somarItemDoHistorico(item);
    });
    dialogo_ = dialog;
    dialog->open();
    return Entrega::perguntado;
}

// Edits a copy of the item, which reaches the order only through salvo. Ignored on a read-only
// order or while another dialog is open.
void OrderFormPage::mostrarDialogoItem(int indice, const Produto &produto, const PedidoItem &item) {
    if (!controller_->podeEditar() || dialogoAberto())
        return;
    // Opening the editor reads the price and the packagings from the database and lets errors
    // through; caught here, they become a log line and a message instead of escaping into Qt's
    // event handling.
    try {
        // An order not yet stored has no id and passes 0.
        const qint64 idPedido =
            controller_->argumentos().pedido ? controller_->argumentos().pedido->id.value_or(0) : 0;
        ItemEditorDialog *dialog = ItemEditorDialog::abrir(this, contexto_.database, produto, item,
                                                           controller_->tabelaPrecoSelecionada(), idPedido);
        dialogo_ = dialog;
        // The position is fixed when the editor opens, so the item list must keep its order until
        // it closes, or the new value would replace another item.
        connect(dialog, &ItemEditorDialog::salvo, this,
                [this, indice](const PedidoItem &novo) { controller_->substituirItem(indice, novo); });
    } catch (const std::exception &error) {
        qWarning().noquote() << "❌ [ORDER FORM] editor do item:" << error.what();
        mostrarMensagem(tr("Erro ao carregar: ") + QString::fromUtf8(error.what()),
                        OrderFormController::TipoMensagem::erro, 4000);
    }
}

// The dialog must be created with new, since it deletes itself on closing, and the returned
// pointer is good only until then. It is noted in dialogo_ before opening, so dialogoAberto
// reports it as soon as it is visible.
QDialog *OrderFormPage::abrirDialogo(QDialog *dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialogo_ = dialog;
    dialog->open();
    return dialog;
}

// Success, warning and error have their own colours; any other type gets the bar's default.
void OrderFormPage::mostrarMensagem(const QString &texto, OrderFormController::TipoMensagem tipo,
                                    int duracaoMs) {
    using T = OrderFormController::TipoMensagem;
    const QColor cor = tipo == T::sucesso ? MessageBar::successColor()
                       : tipo == T::aviso ? MessageBar::warningColor()
                       : tipo == T::erro  ? MessageBar::errorColor()
                                          : MessageBar::defaultColor();
    MessageBar::show(this, texto, cor, duracaoMs);
}

// The one way out of the form, with the value its opener receives. The flag is set before anything
// is emitted, so a listener or a pop that leads back here cannot close the form twice or send a
// second result.
void OrderFormPage::fecharCom(const QVariant &resultado) {
    if (fechada_)
        return;
    fechada_ = true;
    emit fechar(resultado);
    // Without a navigator, or once the page is no longer on it, the signal alone reports the end.
    if (Navigator *navigator = contexto_.navigator; navigator && navigator->pages().contains(this)) {
        // Pages opened over the form (the picker, the client list) close with it, so the result
        // reaches the screen that opened the form (asked by the window, the form may not be on top).
        while (navigator->currentPage() != this && navigator->canPop())
            navigator->pop();
        // With a stack of list, form and picker, the loop above has removed the picker, so this
        // pop takes the form and hands the result to the list; canPop keeps that loop from running
        // on when nothing more can be removed.
        navigator->pop(resultado);
    }
}

// Escape and the Back key take the same path as the header's button, so they too return from the
// history first and ask before leaving. They stop here; other keys go on to QWidget.
void OrderFormPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        voltar();
        return;
    }
    QWidget::keyPressEvent(event);
}
