/*
 * Lists the orders of the selected seller and store for a period, a search text and a status, and
 * loads them again whenever one of these three changes. carregarPedidos numbers each load, runs it
 * on a worker thread and hands the outcome to aplicar or falhaCarga, which drop it if a newer load
 * has started. atualizarCorpo then derives what is visible from semSelecao_, carregando_, the
 * model and the counters, so a change to these needs that call after it. Clicks on cards arrive
 * from the delegate as a row and a target and lead to the order, its notice or its menu.
 */
#include "modules/order/screens/OrderListPage.h"

#include "database/DatabaseHelper.h"
#include "models/RegistroRecusado.h"
#include "modules/order/widgets/DataPedidoDialog.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/order/widgets/PedidoCardDelegate.h"
#include "modules/order/widgets/PedidoListaModel.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MenuAtButton.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/pedidos/PedidoAvisoClienteServidorDialog.h"
#include "widgets/pedidos/RodapeStatusPedidosWidget.h"

#include <QApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <utility>

using namespace ThemeMetrics;

namespace {

// The order list's view, with a column kept free at its right, beside the scroll bar: where the
// new-order button floats.
class ListaComColunaLivre : public QListView {
public:
    using QListView::QListView;
    // setViewportMargins is protected in Qt's scroll areas, so it takes a subclass to reach it
    // from the page.
    void setColunaLivre(int largura) { setViewportMargins(0, 0, largura, 0); }
};

// These limits are handed to the two date pickers; setDataInicial and setDataFinal take a date as
// it comes.
const QDate kDataMinima(2020, 1, 1);
const QDate kDataMaxima(2100, 1, 1);

// A load's outcome as it travels back from the worker.
struct Resultado {
    // Tells success from failure: when it is set the load worked and erro is empty, when it is
    // nullopt erro holds the text to show.
    std::optional<PedidoLista::Carga> carga;
    QString erro;
};

QToolButton *botaoBarra(const char *nome, IconPainter icon, const QString &dica, QWidget *parent) {
    auto *botao = new QToolButton(parent);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setIcon(icon(AppTheme::current().colors.onLeading));
    botao->setIconSize(QSize(kIconSize, kIconSize));
    botao->setToolTip(dica);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setAutoRaise(true);
    return botao;
}

} // namespace

// Builds the widgets from top to bottom and starts the first load at the end. The model takes the
// database from contexto_ and not from the parameter, which has been moved from by then, so
// contexto_ must stay declared before model_ in the class.
OrderListPage::OrderListPage(Contexto contexto, QWidget *parent)
    : QWidget(parent)
    , contexto_(std::move(contexto))
    , model_(new PedidoListaModel(contexto_.database, this))
    , delegate_(new PedidoCardDelegate(this)) {
    setObjectName(QStringLiteral("orderListPage"));
    // A caller may bring its own load function; this default is set only when there is none. It
    // runs on worker threads, so it captures the database pointer and the shared cache instead of
    // the page, and the database has to outlive a load that is still running.
    if (!contexto_.carregar) {
        DatabaseHelper *db = &contexto_.database;
        // Shared with the workers: a load that ends after the page closed still has it.
        const auto cache = std::make_shared<PedidoLista::CachePeriodo>();
        contexto_.carregar = [db, cache](qint64 vendedor, qint64 loja, const PedidoLista::Filtros &filtros) {
            return PedidoLista::carregar(*db, vendedor, loja, filtros, cache.get());
        };
    }
    // The period starts as the single day of today, taken from the context's clock, so a replaced
    // clock also moves the default period.
    const QDate hoje = contexto_.clock.now().date();
    dataInicial_ = hoje;
    dataFinal_ = hoje;

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(construirAppBar());

    corpo_ = new QStackedWidget(this);
    semSelecaoTexto_ = OrderUi::rotulo(tr("Selecione um vendedor e uma loja primeiro"),
                                       QStringLiteral("font-size: 16px;"), corpo_);
    semSelecaoTexto_->setObjectName(QStringLiteral("semSelecao"));
    semSelecaoTexto_->setAlignment(Qt::AlignCenter);
    corpo_->addWidget(semSelecaoTexto_);

    conteudo_ = new QWidget(corpo_);
    auto *conteudoLayout = new QVBoxLayout(conteudo_);
    conteudoLayout->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, 0);
    conteudoLayout->setSpacing(kSpaceS);
    conteudoLayout->addWidget(construirPeriodo());

    busca_ = new QLineEdit(conteudo_);
    busca_->setObjectName(QStringLiteral("buscaPedidos"));
    busca_->setPlaceholderText(tr("Buscar por cliente (nome ou CNPJ) ou número do pedido"));
    busca_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                      QLineEdit::LeadingPosition);
    busca_->setClearButtonEnabled(true);
    busca_->setMinimumHeight(40);
    // Each change of the text starts a load without waiting for the one before. Typing three
    // letters starts three loads, and the sequence number lets only the last one reach the screen.
    connect(busca_, &QLineEdit::textChanged, this, [this] { carregarPedidos(); });
    conteudoLayout->addWidget(busca_);

    area_ = new QStackedWidget(conteudo_);
    carregandoView_ = BusyIndicator::page(area_);
    carregandoView_->setObjectName(QStringLiteral("carregandoPedidos"));
    area_->addWidget(carregandoView_);

    vazioView_ = new QWidget(area_);
    vazioView_->setObjectName(QStringLiteral("semPedidos"));
    auto *vazio = new QVBoxLayout(vazioView_);
    vazio->addStretch();
    QLabel *carrinho = OrderUi::icone(&PaintedIcons::cart, QColor(0xBD, 0xBD, 0xBD), 80, vazioView_);
    carrinho->setObjectName(QStringLiteral("semPedidosIcone"));
    // A fixed-size icon sits at the layout's left edge unless it is centred in its row.
    vazio->addWidget(carrinho, 0, Qt::AlignHCenter);
    QLabel *nenhum = OrderUi::rotulo(tr("Nenhum pedido encontrado"),
                                     QStringLiteral("font-size: 17px; color: #9E9E9E;"), vazioView_);
    nenhum->setObjectName(QStringLiteral("semPedidosTexto"));
    nenhum->setAlignment(Qt::AlignCenter);
    vazio->addWidget(nenhum);
    limparBusca_ = new QPushButton(tr("Limpar busca"), vazioView_);
    limparBusca_->setObjectName(QStringLiteral("btnLimparBusca"));
    limparBusca_->setProperty("variant", "text");
    // Clearing the field emits textChanged, which already reloads the list, so no further call is
    // needed here.
    connect(limparBusca_, &QPushButton::clicked, busca_, &QLineEdit::clear);
    vazio->addWidget(limparBusca_, 0, Qt::AlignHCenter);
    vazio->addStretch();
    area_->addWidget(vazioView_);

    lista_ = new ListaComColunaLivre(area_);
    lista_->setObjectName(QStringLiteral("listaPedidos"));
    lista_->setModel(model_);
    lista_->setItemDelegate(delegate_);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    lista_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards follow the view's width, also when its scroll bar comes or goes.
    lista_->setResizeMode(QListView::Adjust);
    lista_->setMouseTracking(true);
    lista_->viewport()->setAutoFillBackground(false);
    lista_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(delegate_, &PedidoCardDelegate::acionado, this,
            [this](int row, PedidoCardDelegate::Alvo alvo) { aoAcionarCartao(row, int(alvo)); });
    area_->addWidget(lista_);
    conteudoLayout->addWidget(area_, 1);
    corpo_->addWidget(conteudo_);
    coluna->addWidget(corpo_, 1);

    // Belongs to conteudo_ but to no layout, which is what lets it float; posicionarBotaoNovo has
    // to place it by hand.
    novo_ = new QToolButton(conteudo_);
    novo_->setObjectName(QStringLiteral("btnNovoPedido"));
    novo_->setToolTip(tr("Novo Pedido"));
    novo_->setIcon(PaintedIcons::plus(Qt::white));
    novo_->setIconSize(QSize(28, 28));
    novo_->setFixedSize(56, 56);
    novo_->setCursor(Qt::PointingHandCursor);
    novo_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
                             .arg(AppTheme::current().colors.leading.name()));
    connect(novo_, &QToolButton::clicked, this, &OrderListPage::abrirNovoPedido);
    // The button floats over the list's right-hand edge: the cards end before the column it stands
    // in, so it never covers a card's buttons or texts, wherever the list is scrolled; and the last
    // card can be scrolled up above it.
    static_cast<ListaComColunaLivre *>(lista_)->setColunaLivre(novo_->width() + kSpaceL);
    // The 56 pixel high button needs as much free room below the last card, plus kSpaceL for its
    // distance from the edge.
    delegate_->setFolgaFinal(novo_->height() + kSpaceL);

    // The footer only reports the chosen filter. Its own display follows from atualizarCorpo,
    // which hands the counters and the current filter back to it.
    rodape_ =
        new RodapeStatusPedidosWidget([this](const std::optional<QString> &f) { selecionarFiltro(f); }, this);
    coluna->addWidget(rodape_);

    // Pull-to-refresh on a desktop: F5; and a return to the application reloads too.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Limits F5 to the time when the focus is on this page or inside it, so the key does not
    // reload the list from elsewhere in the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &OrderListPage::carregarPedidos);
    // Only a return reloads: the window's first activation comes right after the first load.
    esteveAtivo_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
        if (estado != Qt::ApplicationActive) {
            // Leaving counts only once the application has been active. If it starts inactive, the
            // flag stays false and the first activation loads nothing; after a later switch to
            // another program it is true, and the return reloads.
            saiuDoPrimeiroPlano_ = esteveAtivo_;
            return;
        }
        esteveAtivo_ = true;
        // Reads and clears the flag in one step, so one return gives one reload.
        if (std::exchange(saiuDoPrimeiroPlano_, false))
            carregarPedidos();
    });

    // Has to come last: the load reads the search field, and atualizarCorpo touches the footer,
    // the new-order button and all the views made above.
    carregarPedidos();
}

OrderListPage::~OrderListPage() = default;

// Creates the store's labels empty; atualizarAppBar fills and hides them at each change of state.
QWidget *OrderListPage::construirAppBar() {
    auto *barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("appBar"));
    barra->setProperty("role", "appBar");
    barra->setMinimumHeight(kAppBarHeight);
    auto *linha = new QHBoxLayout(barra);
    linha->setContentsMargins(kSpaceS, kSpaceXs, kSpaceS, kSpaceXs);
    linha->setSpacing(kSpaceS);
    QToolButton *voltar = botaoBarra("btnVoltar", &PaintedIcons::back, tr("Voltar"), barra);
    connect(voltar, &QToolButton::clicked, this, &OrderListPage::backRequested);
    linha->addWidget(voltar);
    const QColor sobre = AppTheme::current().colors.onLeading;
    linha->addWidget(OrderUi::icone(&PaintedIcons::cart, sobre, 20, barra));
    QLabel *titulo =
        OrderUi::rotulo(tr("Pedidos"), QStringLiteral("font-size: 18px; font-weight: 700;"), barra);
    titulo->setObjectName(QStringLiteral("tituloPedidos"));
    linha->addWidget(titulo);

    auto *loja = new QVBoxLayout;
    loja->setSpacing(0);
    auto *primeira = new QHBoxLayout;
    primeira->setSpacing(kSpaceS);
    lojaCodigo_ =
        OrderUi::rotulo(QString(),
                        QStringLiteral("font-size: 11px; font-weight: 700; border: 1px solid "
                                       "rgba(255,255,255,150); border-radius: 6px; padding: 0px 5px;"),
                        barra);
    lojaCodigo_->setObjectName(QStringLiteral("lojaCodigo"));
    primeira->addWidget(lojaCodigo_);
    lojaNome_ = OrderUi::rotulo(QString(), QStringLiteral("font-size: 14px;"), barra);
    lojaNome_->setObjectName(QStringLiteral("lojaNome"));
    // Without this policy a long store name would force its full text width on the bar. Ignored
    // lets the label shrink, and the minimum below keeps 30 pixels of it.
    lojaNome_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lojaNome_->setMinimumWidth(30);
    primeira->addWidget(lojaNome_, 1);
    loja->addLayout(primeira);
    lojaCnpj_ =
        OrderUi::rotulo(QString(), QStringLiteral("font-size: 12px; color: rgba(255,255,255,190);"), barra);
    lojaCnpj_->setObjectName(QStringLiteral("lojaCnpj"));
    loja->addWidget(lojaCnpj_);
    linha->addLayout(loja, 1);

    finalizarTodos_ =
        botaoBarra("btnFinalizarTodos", &PaintedIcons::checkCircle, tr("Finalizar todos os pedidos"), barra);
    connect(finalizarTodos_, &QToolButton::clicked, this, &OrderListPage::finalizarTodosPedidos);
    linha->addWidget(finalizarTodos_);
    return barra;
}

// The two date buttons get no text here, since atualizarCorpo writes the dates into them.
// conteudo_ must already exist, as it is the card's parent.
QWidget *OrderListPage::construirPeriodo() {
    QFrame *card = OrderUi::card(conteudo_);
    card->setObjectName(QStringLiteral("cardPeriodo"));
    auto *coluna = new QVBoxLayout(card);
    coluna->setContentsMargins(kSpaceM, kSpaceS, kSpaceM, kSpaceM);
    coluna->setSpacing(kSpaceS);
    coluna->addWidget(OrderUi::rotulo(tr("Filtrar por Período"), QStringLiteral("font-weight: 700;"), card));
    auto *linha = new QHBoxLayout;
    linha->setSpacing(kSpaceM);
    // botao is a reference to the page's pointer, so the helper itself fills dataInicialBotao_ and
    // dataFinalBotao_, which are connected only after both calls.
    const auto campo = [&](const QString &rotulo, const char *nome, QPushButton *&botao) {
        auto *bloco = new QVBoxLayout;
        bloco->setSpacing(2);
        bloco->addWidget(OrderUi::rotulo(rotulo, QStringLiteral("font-size: 12px;"), card));
        botao = new QPushButton(card);
        botao->setObjectName(QString::fromLatin1(nome));
        botao->setProperty("variant", "outlined");
        botao->setIcon(PaintedIcons::calendar(AppTheme::current().colors.accent));
        botao->setCursor(Qt::PointingHandCursor);
        bloco->addWidget(botao);
        linha->addLayout(bloco, 1);
    };
    campo(tr("Data Inicial"), "btnDataInicial", dataInicialBotao_);
    campo(tr("Data Final"), "btnDataFinal", dataFinalBotao_);
    connect(dataInicialBotao_, &QPushButton::clicked, this, &OrderListPage::selecionarDataInicial);
    connect(dataFinalBotao_, &QPushButton::clicked, this, &OrderListPage::selecionarDataFinal);
    coluna->addLayout(linha);
    return card;
}

// ---- Loading

void OrderListPage::carregarPedidos() {
    // Every call takes a new number, even one that finds no selection, and so makes any load still
    // running out of date. If load 4 is under way when the search text changes, load 5 starts, and
    // 4 is dropped when it ends because 4 is no longer sequencia_.
    const int sequencia = ++sequencia_;
    carregando_ = true;
    const std::optional<Vendedor> vendedor = contexto_.appState.vendedor();
    const std::optional<Loja> loja = contexto_.appState.loja();
    // A seller or a store can be present without an id, and a query needs both ids. An empty load
    // is then applied at once, without a worker and without a Consulta, and the hint to select
    // takes the place of the list.
    if (!vendedor || !vendedor->id || !loja || !loja->id) {
        semSelecao_ = true;
        aplicar(sequencia, {}, std::nullopt);
        return;
    }
    semSelecao_ = false;
    // Shows the busy view before the worker starts, so the old cards are not on screen under the
    // new filters.
    atualizarCorpo();
    // A copy of everything the query needs, taken on the GUI thread because the worker must not
    // read widgets or page fields. The same copy goes to aplicar, so consulta_ describes exactly
    // the load that is shown.
    const Consulta consulta{*vendedor->id, *loja->id,
                            PedidoLista::Filtros{dataInicial_, dataFinal_, busca_->text(), filtroStatus_}};
    // As a child of the page, the watcher dies with it: a load that outlives the page finds no
    // handler to call. While the page lives, the handler runs on the GUI thread and may touch
    // widgets.
    auto *watcher = new QFutureWatcher<Resultado>(this);
    connect(watcher, &QFutureWatcher<Resultado>::finished, this, [this, watcher, sequencia, consulta] {
        watcher->deleteLater();
        const Resultado r = watcher->result();
        if (r.carga)
            aplicar(sequencia, *r.carga, consulta);
        else
            falhaCarga(sequencia, r.erro);
    });
    // The future is set after finished has been connected, so that even a very quick load is
    // noticed. The worker's function holds copies of the load function and the query and nothing
    // of the page.
    watcher->setFuture(QtConcurrent::run([carregar = contexto_.carregar, consulta]() -> Resultado {
        // Errors become text on the worker. An exception left in the future would come out of
        // result() in the finished handler instead of reaching falhaCarga.
        try {
            return {carregar(consulta.idVendedor, consulta.idLoja, consulta.filtros), {}};
        } catch (const std::exception &e) {
            return {std::nullopt, errorText(e)};
        }
    }));
}

// Stores the outcome before it redraws, as atualizarCorpo reads the counters and the model's row
// count, and emits the signal last, so that listeners find the page up to date. A dropped outcome
// leaves carregando_ alone, since the newer load is still running.
void OrderListPage::aplicar(int sequencia, const PedidoLista::Carga &carga,
                            const std::optional<Consulta> &consulta) {
    // An older load that ends late would show what the user no longer asked for.
    if (sequencia != sequencia_)
        return;
    consulta_ = consulta;
    contadores_ = carga.contadores;
    model_->definir(carga);
    carregando_ = false;
    atualizarCorpo();
    emit pedidosCarregados();
}

// Leaves the model, the counters and consulta_ as the last good load set them. If twelve orders
// were listed before, the same twelve come back together with the error message. pedidosCarregados
// is emitted here too: it marks the end of a load, not its success.
void OrderListPage::falhaCarga(int sequencia, const QString &erro) {
    if (sequencia != sequencia_)
        return;
    qWarning().noquote() << "❌ [PEDIDOS] carga:" << erro;
    carregando_ = false;
    atualizarCorpo();
    MessageBar::error(this, tr("Erro ao carregar pedidos: ") + erro);
    emit pedidosCarregados();
}

QList<qint64> OrderListPage::idsMostrados() const {
    return model_->carga().ids();
}

// Treats the store as absent while semSelecao_ is set, even if one is chosen and only the seller
// is missing, so the bar does not name a store whose orders are not shown. A code made only of
// spaces is trimmed to nothing and its badge hidden.
void OrderListPage::atualizarAppBar() {
    const std::optional<Loja> loja = semSelecao_ ? std::nullopt : contexto_.appState.loja();
    const QString codigo = loja && loja->codigo ? loja->codigo->trimmed() : QString();
    lojaCodigo_->setText(codigo);
    lojaCodigo_->setVisible(!codigo.isEmpty());
    lojaNome_->setText(loja ? loja->nome : QString());
    lojaNome_->setVisible(bool(loja));
    const QString cnpj = loja && loja->cnpj ? *loja->cnpj : QString();
    lojaCnpj_->setText(cnpj);
    lojaCnpj_->setVisible(!cnpj.trimmed().isEmpty());
    finalizarTodos_->setVisible(!semSelecao_);
}

// The one place that turns the page's state into visible widgets. It changes none of that state,
// so it may be called at any time, but it must run after the fields it reads have been set.
void OrderListPage::atualizarCorpo() {
    atualizarAppBar();
    corpo_->setCurrentWidget(semSelecao_ ? static_cast<QWidget *>(semSelecaoTexto_) : conteudo_);
    rodape_->setVisible(!semSelecao_);
    novo_->setVisible(!semSelecao_);
    dataInicialBotao_->setText(dataInicial_.toString(QStringLiteral("dd/MM/yyyy")));
    dataFinalBotao_->setText(dataFinal_.toString(QStringLiteral("dd/MM/yyyy")));
    // Loading is tested before the row count because the model keeps the previous rows until
    // aplicar replaces them. In the other order, a reload of an empty list would show "Nenhum
    // pedido encontrado" before the answer is known.
    if (carregando_)
        area_->setCurrentWidget(carregandoView_);
    else if (model_->rowCount() == 0)
        area_->setCurrentWidget(vazioView_);
    else
        area_->setCurrentWidget(lista_);
    // With no search text there is nothing to clear, and the empty view shows only its message.
    limparBusca_->setVisible(!busca_->text().isEmpty());
    rodape_->setDados(contadores_, filtroStatus_);
    posicionarBotaoNovo();
}

// The button's text need not be set here: the reload calls atualizarCorpo, which writes both
// dates.
void OrderListPage::setDataInicial(QDate data) {
    dataInicial_ = data;
    carregarPedidos();
}

void OrderListPage::setDataFinal(QDate data) {
    dataFinal_ = data;
    carregarPedidos();
}

void OrderListPage::selecionarDataInicial() {
    auto *dialog = new DataPedidoDialog(dataInicial_, kDataMinima, kDataMaxima, this);
    dialog->setObjectName(QStringLiteral("dataInicialPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The date is read while the dialog still exists, because WA_DeleteOnClose defers the deletion
    // to the event loop. A cancelled dialog does not emit accepted, so the period stays and
    // nothing is loaded.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { setDataInicial(dialog->data()); });
    abrirDialogo(dialog);
}

void OrderListPage::selecionarDataFinal() {
    auto *dialog = new DataPedidoDialog(dataFinal_, kDataMinima, kDataMaxima, this);
    dialog->setObjectName(QStringLiteral("dataFinalPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { setDataFinal(dialog->data()); });
    abrirDialogo(dialog);
}

// Keeps the filter in a field and not just in the load, so that later reloads by date, search or
// F5 still apply it.
void OrderListPage::selecionarFiltro(const std::optional<QString> &filtro) {
    filtroStatus_ = filtro;
    carregarPedidos();
}

// No layout moves the floating button, so it has to be placed again at each change of size.
void OrderListPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    posicionarBotaoNovo();
}

// area_ and the button share conteudo_ as parent, so the geometry of one can be used to move the
// other. An area starting at x 12 and 800 wide has right() 811, which puts the 56 wide button's
// left edge at 755 minus kSpaceL. raise() keeps it above the list, its sibling's content.
void OrderListPage::posicionarBotaoNovo() {
    if (!novo_ || !area_)
        return;
    const QRect area = area_->geometry();
    novo_->move(area.right() - novo_->width() - kSpaceL, area.bottom() - novo_->height() - kSpaceL);
    novo_->raise();
}

// Remembers the dialog and opens it without blocking. The answer comes through signals, so callers
// connect them before they call this.
QDialog *OrderListPage::abrirDialogo(QDialog *dialog) {
    dialogo_ = dialog;
    dialog->open();
    return dialog;
}

// ---- Cards

void OrderListPage::aoAcionarCartao(int row, int alvo) {
    // Null when the model has no card for that row, in which case the click is ignored.
    const CartaoPedido *linha = model_->cartao(row);
    if (!linha)
        return;
    // Works on a copy, since a reload set off by one of these actions could replace the model's
    // cards while the pointer is still in use.
    const CartaoPedido cartao = *linha;
    switch (PedidoCardDelegate::Alvo(alvo)) {
    case PedidoCardDelegate::Alvo::cartao:
        abrirPedido(cartao.pedido);
        break;
    case PedidoCardDelegate::Alvo::erro:
        mostrarErroEnvio(cartao.pedido);
        break;
    case PedidoCardDelegate::Alvo::aviso:
        // This function returns a dialog of its own making, so the pointer is only kept and does
        // not go through abrirDialogo.
        dialogo_ = showPedidoAvisoClienteServidorDialog(this);
        break;
    case PedidoCardDelegate::Alvo::menu: {
        // The menu button is painted by the delegate and is no widget, so its place is worked out
        // again from the row's rectangle with the delegate's own geometry. The result is in
        // viewport coordinates, which is why the viewport goes along to popupAtButton.
        const QRect linha = lista_->visualRect(model_->index(row));
        const QRect botao = PedidoCardDelegate::geometria(linha, cartao).menu;
        popupAtButton(*criarMenu(cartao.pedido), *lista_->viewport(), botao);
        break;
    }
    }
}

void OrderListPage::mostrarErroEnvio(const Pedido &pedido) {
    // First what the notice says of the order (its kind's words, and for an order kept back, of
    // its client), then the server's own words as the detail; what the server notes on an order
    // it holds is no record of the notice and stands alone. An order with no upload error that
    // tells the values the ERP changed, or the office's values the seller's change replaced, shows
    // those, each as the notice's line.
    std::optional<RegistroRecusado> registro;
    QStringList avisos;
    // Marks the two situations that tell of changed values and not of a failed upload. It is used
    // both to pick the records and to choose the dialog's title and icon.
    const auto eAviso = [](const RegistroRecusado &r) {
        return r.situacao == RegistroRecusado::Situacao::alteradoNoErp ||
               r.situacao == RegistroRecusado::Situacao::escritorioSubstituido;
    };
    if (pedido.id) {
        try {
            registro = contexto_.database.getRegistroDoPedido(*pedido.id);
            // True when the record found speaks for the order itself, through an upload error or
            // because the order was closed before the change. Only otherwise are all its records
            // searched for change notices. Two such records give two texts, and the first becomes
            // registro and so supplies the title. If none is found, registro stays as first read.
            const bool proprio =
                registro && (PedidoLista::temErroEnvio(pedido) ||
                             RegistroRecusado::encerradoAntesDaAlteracao(registro->situacao));
            if (!proprio)
                for (const RegistroRecusado &r : contexto_.database.getRegistrosDoPedido(*pedido.id))
                    if (eAviso(r)) {
                        if (avisos.isEmpty())
                            registro = r;
                        avisos.append(RegistroRecusado::comDetalhe(r));
                    }
        } catch (const std::exception &e) {
            // A failed read does not stop the dialog. It opens with whatever was read up to then,
            // or else with the text kept in the order.
            qWarning().noquote() << "⚠️ [PEDIDOS] situação do pedido" << *pedido.id
                                 << "não lida; mostrado o texto guardado:" << errorText(e);
        }
    }
    // Change notices come first, separated by blank lines, then the single record with its detail,
    // and last the order's own erroEnvio, which may be missing and then gives an empty text.
    const QString texto = !avisos.isEmpty() ? avisos.join(QStringLiteral("\n\n"))
                          : registro        ? RegistroRecusado::comDetalhe(*registro)
                                            : pedido.erroEnvio.value_or(QString());
    // An order the ERP closed or cancelled before a change saved here is no upload error: the
    // notice is titled as what it is; so is one that tells what the ERP or the office changed.
    const bool aviso =
        registro && (RegistroRecusado::encerradoAntesDaAlteracao(registro->situacao) || eAviso(*registro));
    // aviso can be true only when registro is set, so the title may read the record without
    // another test. The icon below follows the same choice.
    auto *dialog = new MessageDialog(
        aviso ? RegistroRecusado::rotulo(registro->situacao) : tr("Erro no envio"), texto, this);
    dialog->setObjectName(QStringLiteral("dialogoErroEnvio"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitleIcon((aviso ? PaintedIcons::info : PaintedIcons::warning)(QColor(0xFF, 0xA0, 0x00)));
    // Several notices joined together, or a long server text, can be taller than the dialog should
    // grow.
    dialog->setScrollingText(true);
    dialog->addButton(tr("Fechar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnFechar"));
    abrirDialogo(dialog);
}
