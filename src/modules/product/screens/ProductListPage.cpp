/*
 * Shows the product list and keeps it in step with its controller. The search box and the stock
 * switch pass their values to the controller, whose changed signal runs atualizar: that extends
 * the cards, picks one of four stacked states and queues aoRolar for the next turn of the event
 * loop. aoRolar, also run by the scroll bar, asks for the next page near the end of the list and
 * has the details of nearby cards read through the executor. Answers are cached by product and
 * store, and a generation counter drops those asked for before a reload.
 */
#include "modules/product/screens/ProductListPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/product/ProductListController.h"
#include "modules/product/widgets/ProdutoCard.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/BusyIndicator.h"
#include "widgets/GlassCard.h"
#include "widgets/GlassContainer.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ToggleSwitch.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

using namespace OrderUi;

// The two executors serve separate work: consultas goes to the controller, detalhes is kept here
// for the cards' reads. The whole widget tree is built before the controller is connected, because
// atualizar touches the filter, the notice, the footer and the stacked states without null checks.
ProductListPage::ProductListPage(DatabaseHelper &database, AppStateProvider &appState,
                                 worker::Executor consultas, worker::Executor detalhes, QWidget *parent)
    : QWidget(parent)
    , database_(database)
    , appState_(appState)
    , detalhesExecutor_(std::move(detalhes)) {
    setObjectName(QStringLiteral("productListPage"));
    // The store is read at each load, without following later changes (the home screen, where
    // it is chosen, lies under this page).
    controller_ = new ProductListController(
        database_, [this] { return appState_.loja(); }, std::move(consultas), this);

    auto *appBar = new AppBar(tr("Produtos"), this);
    appBar->setTitleIcon(&PaintedIcons::inventory);
    connect(appBar, &AppBar::backClicked, this, &ProductListPage::backRequested);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(appBar);
    auto *conteudo = new QVBoxLayout;
    conteudo->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceL, 0);
    conteudo->setSpacing(ThemeMetrics::kSpaceM);
    raiz->addLayout(conteudo, 1);

    // Search, in its glass frame, with the reload button beside it.
    auto *buscaCaixa = new QWidget;
    auto *buscaColuna = new QVBoxLayout(buscaCaixa);
    buscaColuna->setContentsMargins(0, 0, 0, 0);
    buscaColuna->setSpacing(2);
    QLabel *buscaRotulo = rotulo(tr("Buscar por código de barras ou descrição"));
    buscaRotulo->setProperty("role", "hint");
    buscaColuna->addWidget(buscaRotulo);
    busca_ = new QLineEdit;
    busca_->setObjectName(QStringLiteral("txtBusca"));
    busca_->setPlaceholderText(tr("Digite para buscar..."));
    busca_->addAction(PaintedIcons::search(cinza()), QLineEdit::LeadingPosition);
    limpar_ = busca_->addAction(PaintedIcons::clear(cinza()), QLineEdit::TrailingPosition);
    limpar_->setObjectName(QStringLiteral("acaoLimparBusca"));
    limpar_->setVisible(false);
    // Clearing goes through textChanged like typing does, so the handler below hides this action
    // and resets the controller's search without code of its own.
    connect(limpar_, &QAction::triggered, busca_, &QLineEdit::clear);
    buscaColuna->addWidget(busca_);
    auto *linhaBusca = new QHBoxLayout;
    linhaBusca->addWidget(new GlassContainer(buscaCaixa, {.padding = ThemeMetrics::kSpaceM,
                                                          .radius = 14,
                                                          .background = {},
                                                          .borderWidth = 1,
                                                          .borderColor = {}}),
                          1);
    QToolButton *recarregarBotao = botaoIcone(&PaintedIcons::refresh, azul(), tr("Recarregar"));
    recarregarBotao->setObjectName(QStringLiteral("btnRecarregar"));
    connect(recarregarBotao, &QToolButton::clicked, this, &ProductListPage::recarregar);
    linhaBusca->addWidget(recarregarBotao);
    conteudo->addLayout(linhaBusca);
    connect(busca_, &QLineEdit::textChanged, this, [this](const QString &texto) {
        limpar_->setVisible(!texto.isEmpty());
        controller_->setBusca(texto);
    });

    auto *estoqueLinha = new QWidget;
    auto *estoqueH = new QHBoxLayout(estoqueLinha);
    estoqueH->setContentsMargins(0, 0, 0, 0);
    estoqueH->addWidget(icone(&PaintedIcons::inventory, azul(), 20));
    estoqueH->addWidget(rotulo(tr("Mostrar apenas produtos com estoque")), 1);
    switch_ = new ToggleSwitch;
    switch_->setObjectName(QStringLiteral("swSomenteComEstoque"));
    connect(switch_, &ToggleSwitch::toggled, this,
            [this](bool ligado) { controller_->setSomenteComEstoque(ligado); });
    estoqueH->addWidget(switch_);
    filtroEstoque_ = new GlassCard(estoqueLinha, ThemeMetrics::kSpaceM, 14);
    filtroEstoque_->setObjectName(QStringLiteral("filtroEstoque"));
    conteudo->addWidget(filtroEstoque_);

    auto *aviso = new QFrame;
    aviso->setObjectName(QStringLiteral("avisoSemLoja"));
    // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
    // also draw the border around the labels inside.
    aviso->setStyleSheet(
        QStringLiteral("QFrame#avisoSemLoja { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(css(tom(laranja(), 0.10)), css(tom(laranja(), 0.5))));
    auto *avisoH = new QHBoxLayout(aviso);
    avisoH->addWidget(icone(&PaintedIcons::info, laranja(), 20));
    QLabel *avisoTexto = rotulo(tr("Selecione uma loja na tela principal para ver estoque"),
                                QStringLiteral("color: %1;").arg(css(laranja())));
    avisoTexto->setWordWrap(true);
    avisoH->addWidget(avisoTexto, 1);
    avisoSemLoja_ = aviso;
    conteudo->addWidget(avisoSemLoja_);

    auto *corpo = new QWidget;
    // The order in which pages are added here is their index. atualizar selects them by number,
    // and aoRolar and carregarDetalhesVisiveis test for 3, so a page inserted in between means
    // changing those numbers too.
    estados_ = new QStackedLayout(corpo);
    estados_->addWidget(BusyIndicator::page(corpo)); // 0: loading
    auto *vazio = new QWidget;                       // 1: nothing found
    vazio->setObjectName(QStringLiteral("vazio"));
    auto *vazioColuna = new QVBoxLayout(vazio);
    vazioColuna->addStretch(1);
    vazioColuna->addWidget(icone(&PaintedIcons::inventory, cinza(), 72), 0, Qt::AlignCenter);
    QLabel *vazioTexto =
        rotulo(tr("Nenhum produto encontrado"), QStringLiteral("color: gray; font-size: 17px;"));
    vazioTexto->setObjectName(QStringLiteral("lblVazio"));
    vazioColuna->addWidget(vazioTexto, 0, Qt::AlignCenter);
    vazioFiltros_ = rotulo(tr("Tente ajustar os filtros"), QStringLiteral("color: gray;"));
    vazioFiltros_->setObjectName(QStringLiteral("lblAjustarFiltros"));
    vazioColuna->addWidget(vazioFiltros_, 0, Qt::AlignCenter);
    vazioColuna->addStretch(2);
    estados_->addWidget(vazio);
    auto *falha = new QWidget; // 2: the first page failed
    auto *falhaColuna = new QVBoxLayout(falha);
    erro_ = rotulo({}, QStringLiteral("color: %1;").arg(css(vermelho())));
    erro_->setObjectName(QStringLiteral("lblErro"));
    erro_->setWordWrap(true);
    erro_->setAlignment(Qt::AlignCenter);
    falhaColuna->addWidget(erro_, 0, Qt::AlignCenter);
    estados_->addWidget(falha);
    lista_ = new QScrollArea; // 3: the list
    lista_->setObjectName(QStringLiteral("listaProdutos"));
    // The content follows the viewport's width, so with the horizontal bar off the cards are laid
    // out to fit and the list moves vertically.
    lista_->setWidgetResizable(true);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *itens = new QWidget;
    listaLayout_ = new QVBoxLayout(itens);
    listaLayout_->setContentsMargins(0, 0, 0, ThemeMetrics::kSpaceL);
    listaLayout_->setSpacing(ThemeMetrics::kSpaceM);
    rodape_ = new QWidget;
    auto *rodapeColuna = new QVBoxLayout(rodape_);
    rodapeSpinner_ = new BusyIndicator(rodape_, 28);
    rodapeSpinner_->setObjectName(QStringLiteral("spinnerMais"));
    rodapeColuna->addWidget(rodapeSpinner_, 0, Qt::AlignCenter);
    rodapeErro_ = rotulo({}, QStringLiteral("color: %1;").arg(css(vermelho())));
    rodapeErro_->setObjectName(QStringLiteral("lblErroMais"));
    rodapeErro_->setWordWrap(true);
    rodapeColuna->addWidget(rodapeErro_, 0, Qt::AlignCenter);
    // The footer stays below the cards because reconstruirCards inserts each new one at the
    // footer's own index. The stretch after it takes the spare height, which keeps a short list at
    // the top.
    listaLayout_->addWidget(rodape_);
    listaLayout_->addStretch(1);
    lista_->setWidget(itens);
    estados_->addWidget(lista_);
    conteudo->addWidget(corpo, 1);

    QScrollBar *barra = lista_->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this, &ProductListPage::aoRolar);
    // The range is followed as well as the position: cards added, or grown by their details, can
    // change what is in view while the value stays the same.
    connect(barra, &QScrollBar::rangeChanged, this, &ProductListPage::aoRolar);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on the page or one of its children, such as the search box, and
    // not from other widgets of the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &ProductListPage::recarregar);

    // Connected before the first load, so a change signalled from inside carregarProdutos is not
    // missed. The direct call to atualizar afterwards draws a starting state even if nothing has
    // been signalled yet.
    connect(controller_, &ProductListController::changed, this, &ProductListPage::atualizar);
    controller_->carregarProdutos();
    atualizar();
}

ProductListPage::~ProductListPage() = default;

// Forgets both the details and the record of what was asked, then raises the generation before
// loading. Without the new generation, a read still running would put its older result back into
// the emptied cache.
void ProductListPage::recarregar() {
    detalhes_.clear();
    detalhesPedidos_.clear();
    ++geracaoDetalhes_;
    controller_->carregarProdutos();
}

// Cache key of a card: product 12 with store 3 gives "12:3", and "12:-" when there is no store or
// it has no id. A product without an id gives -1, but carregarDetalhesVisiveis skips such cards
// before any read.
QString ProductListPage::chave(const ProdutoCard &card) const {
    return QStringLiteral("%1:%2")
        .arg(card.produto().id.value_or(-1))
        .arg(card.loja() && card.loja()->id ? QString::number(*card.loja()->id) : QStringLiteral("-"));
}

// Redraws the page from the controller's state, so it can run any number of times. Cards are
// rebuilt first, then the state is chosen, so the list already holds its cards when it is shown.
void ProductListPage::atualizar() {
    const bool temLoja = appState_.loja().has_value();
    filtroEstoque_->setVisible(temLoja);
    avisoSemLoja_->setVisible(!temLoja);
    {
        // Setting the switch from code would otherwise emit toggled and send the value back to the
        // controller as if the user had changed it.
        const QSignalBlocker bloqueio(switch_);
        switch_->setChecked(controller_->somenteComEstoque());
    }
    reconstruirCards();
    const bool vazio = controller_->produtos().isEmpty();
    // The order of the tests is a priority: loading comes before an error, and an error before the
    // empty message. An error with products already listed keeps the list on screen and goes to
    // the footer instead.
    if (controller_->carregando()) {
        estados_->setCurrentIndex(0);
    } else if (vazio && !controller_->erro().isEmpty()) {
        erro_->setText(controller_->erro());
        estados_->setCurrentIndex(2);
    } else if (vazio) {
        // Adjusting filters is suggested when a search or the stock filter is in force; an
        // unfiltered empty catalogue shows just the main message.
        vazioFiltros_->setVisible(!controller_->busca().isEmpty() || controller_->somenteComEstoque());
        estados_->setCurrentIndex(1);
    } else {
        estados_->setCurrentIndex(3);
    }
    // The spinner counts pages still to come as well as one being loaded, so it is already there
    // when the user reaches the end. The error text gives way to it, and the footer disappears
    // when there is neither.
    const bool maisCarregando = controller_->carregandoMais() || controller_->temMais();
    rodapeSpinner_->setVisible(maisCarregando);
    rodapeErro_->setText(controller_->erro());
    rodapeErro_->setVisible(!maisCarregando && !controller_->erro().isEmpty());
    rodape_->setVisible(maisCarregando || !controller_->erro().isEmpty());
    // After the layout settles: a short page may already need the next one, and the cards in
    // view need their details.
    QTimer::singleShot(0, this, &ProductListPage::aoRolar);
}

// Compares the cards with the products by id, position by position. With 60 cards and 120 products
// whose first 60 ids match, just the last 60 are built. With 60 cards and 10 products the size
// test fails at once and the list starts again.
void ProductListPage::reconstruirCards() {
    const QList<Produto> &produtos = controller_->produtos();
    // Cards already built for the loaded products stay; a first page starts the list again.
    bool mesmoInicio = cards_.size() <= produtos.size();
    for (int i = 0; mesmoInicio && i < cards_.size(); ++i)
        mesmoInicio = cards_[i]->produto().id == produtos[i].id;
    if (!mesmoInicio) {
        for (ProdutoCard *card : std::as_const(cards_)) {
            // Hidden now because deleteLater waits for the event loop. The delay also keeps the
            // pointers valid for a caller still walking its own copy of cards_.
            card->hide();
            card->deleteLater();
        }
        cards_.clear();
    }
    const std::optional<Loja> loja = appState_.loja();
    for (int i = int(cards_.size()); i < produtos.size(); ++i) {
        auto *card = new ProdutoCard(produtos[i], loja);
        // Details already read for this product and store are applied at once, so a card rebuilt
        // after a new search needs no second read.
        const auto conhecido = detalhes_.constFind(chave(*card));
        if (conhecido != detalhes_.constEnd())
            card->setDetalhes(*conhecido);
        listaLayout_->insertWidget(listaLayout_->indexOf(rodape_), card);
        cards_.append(card);
    }
}

// With a maximum of 2000 the next page is asked for from 1500 on. A list that fits the viewport
// has a maximum of 0, and 0 >= -500 holds, so it asks straight away and can fill the screen.
void ProductListPage::aoRolar() {
    const QScrollBar *barra = lista_->verticalScrollBar();
    if (estados_->currentIndex() == 3 && barra->value() >= barra->maximum() - kMargemProximaPagina)
        controller_->carregarProximaPagina();
    carregarDetalhesVisiveis();
}

// Starts one read for each card near the view that has no details and no read asked for. It does
// nothing in the other states, where the list is not on screen.
void ProductListPage::carregarDetalhesVisiveis() {
    if (estados_->currentIndex() != 3)
        return;
    const QScrollBar *barra = lista_->verticalScrollBar();
    // The band reaches one margin beyond both edges of the view: at position 1000 with a viewport
    // of 800 it runs from 500 to 2300. Card geometry is relative to the scrolled content, so it
    // compares directly with these values.
    const int topo = barra->value() - kMargemProximaPagina;
    const int fundo = barra->value() + lista_->viewport()->height() + kMargemProximaPagina;
    // A copy: a synchronous answer may lay the list out again while this walks it.
    const QList<ProdutoCard *> cards = cards_;
    for (ProdutoCard *card : cards) {
        if (card->temDetalhes() || !card->produto().id)
            continue;
        const QRect area = card->geometry();
        if (area.bottom() < topo || area.top() > fundo)
            continue;
        const QString k = chave(*card);
        if (detalhesPedidos_.contains(k))
            continue;
        // Marked before the executor is called: scrolling brings this method back many times, and
        // an executor that answers synchronously would otherwise run the failure branch before
        // there was a mark to remove. After a success the mark stays until a reload.
        detalhesPedidos_.insert(k);
        struct Leitura {
            ProdutoCardDetalhes detalhes;
            bool ok = false;
        };
        // Shared by the two callbacks, so the result lives until both are done with it. The
        // reading callback gets copies and the database pointer rather than the page, and touches
        // no widget.
        auto leitura = std::make_shared<Leitura>();
        DatabaseHelper *database = &database_;
        const Produto produto = card->produto();
        const int geracao = geracaoDetalhes_;
        detalhesExecutor_(
            this,
            [database, produto, leitura] {
                // An exception ends here and leaves ok false; ok is set last, so a read that
                // stopped halfway is never taken as complete.
                try {
                    leitura->detalhes = ProdutoCardDetalhes::carregar(*database, produto);
                    leitura->ok = true;
                } catch (const std::exception &error) {
                    qWarning().noquote() << "⚠️ [PRODUTOS] detalhes não lidos:" << error.what();
                }
            },
            [this, k, leitura, geracao] {
                // After a reload the same key may have been asked for again. The mark then belongs
                // to the newer read, so an old answer leaves without touching it.
                if (geracao != geracaoDetalhes_)
                    return;
                if (!leitura->ok) {
                    // A failed read is not shown on the card; the next approach tries again.
                    detalhesPedidos_.remove(k);
                    return;
                }
                // Cached first, then handed to cards found by key. A card pointer is not kept
                // across the read, because the list may have been rebuilt and that card deleted in
                // the meantime.
                detalhes_.insert(k, leitura->detalhes);
                const QList<ProdutoCard *> cards = cards_;
                for (ProdutoCard *card : cards)
                    if (!card->temDetalhes() && chave(*card) == k)
                        card->setDetalhes(leitura->detalhes);
            });
    }
}
