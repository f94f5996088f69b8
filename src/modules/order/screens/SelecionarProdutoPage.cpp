#include "modules/order/screens/SelecionarProdutoPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/order/widgets/ProdutoPickerRow.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace OrderUi;

namespace {

// The scroll bar counts products, kPasso steps each: its value is the product at the top and
// how far into it the list has scrolled.
constexpr int kPasso = 1000;

} // namespace

SelecionarProdutoPage::SelecionarProdutoPage(DatabaseHelper &database, Pedido pedido,
                                             worker::Executor executor, QWidget *parent)
    : QWidget(parent)
    , database_(database)
    , pedido_(std::move(pedido))
    , executor_(std::move(executor)) {
    setObjectName(QStringLiteral("selecionarProdutoPage"));
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto *barra = new QFrame(this);
    barra->setProperty("role", "appBar");
    auto *linhaBarra = new QHBoxLayout(barra);
    linhaBarra->setContentsMargins(ThemeMetrics::kSpaceL, 0, ThemeMetrics::kSpaceS, 0);
    QLabel *titulo = rotulo(tr("Selecione o Produto"));
    titulo->setProperty("role", "appBarTitle");
    linhaBarra->addWidget(titulo, 1);
    auto *fechar = new QToolButton(barra);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    fechar->setIcon(PaintedIcons::check(AppTheme::current().colors.onLeading));
    fechar->setIconSize(QSize(ThemeMetrics::kIconSize, ThemeMetrics::kIconSize));
    fechar->setToolTip(tr("Fechar"));
    connect(fechar, &QToolButton::clicked, this, &SelecionarProdutoPage::fechar);
    linhaBarra->addWidget(fechar);
    raiz->addWidget(barra);

    auto *corpo = new QWidget(this);
    auto *coluna = new QVBoxLayout(corpo);
    coluna->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceL, 0);
    coluna->setSpacing(ThemeMetrics::kSpaceS);
    QLabel *rotuloBusca = rotulo(tr("Buscar por código de barras ou descrição"));
    rotuloBusca->setProperty("role", "hint");
    coluna->addWidget(rotuloBusca);
    busca_ = new QLineEdit(corpo);
    busca_->setObjectName(QStringLiteral("txtBuscaProduto"));
    busca_->setPlaceholderText(tr("Digite para filtrar..."));
    busca_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                      QLineEdit::LeadingPosition);
    busca_->setClearButtonEnabled(true);
    coluna->addWidget(busca_);

    auto *modo = new QHBoxLayout;
    modo->addWidget(rotulo(tr("Tipo de Quantidade:"), QStringLiteral("font-weight: 600;")));
    segUnidade_ = segmento(tr("Unidade"), QStringLiteral("segUnidade"), corpo);
    segCaixa_ = segmento(tr("Caixa"), QStringLiteral("segCaixa"), corpo);
    segUnidade_->setChecked(true);
    modo->addWidget(segUnidade_);
    modo->addWidget(segCaixa_);
    modo->addStretch(1);
    coluna->addLayout(modo);
    infoModo_ = rotulo(QString(), QStringLiteral("color: gray; font-size: 12px;"));
    infoModo_->setObjectName(QStringLiteral("infoModo"));
    infoModo_->setWordWrap(true);
    coluna->addWidget(infoModo_);

    estados_ = new QStackedWidget(corpo);
    carregandoView_ = BusyIndicator::page(estados_);
    carregandoView_->setObjectName(QStringLiteral("produtosCarregando"));
    vazioView_ = new QWidget(estados_);
    auto *vazioColuna = new QVBoxLayout(vazioView_);
    vazioColuna->addStretch(1);
    vazioColuna->addWidget(icone(&PaintedIcons::inventory, cinza(), 72), 0, Qt::AlignCenter);
    vazio_ = rotulo(QString(), QStringLiteral("color: gray; font-size: 17px;"));
    vazio_->setObjectName(QStringLiteral("produtosVazio"));
    vazio_->setAlignment(Qt::AlignCenter);
    vazioColuna->addWidget(vazio_, 0, Qt::AlignCenter);
    vazioColuna->addStretch(2);
    listaView_ = new QWidget(estados_);
    listaView_->setObjectName(QStringLiteral("listaProdutos"));
    auto *listaLinha = new QHBoxLayout(listaView_);
    listaLinha->setContentsMargins(0, 0, 0, 0);
    listaLinha->setSpacing(ThemeMetrics::kSpaceXs);
    janela_ = new QWidget(listaView_);
    janela_->setObjectName(QStringLiteral("janelaProdutos"));
    // Resize, Show and Wheel of the window come through eventFilter; there is no layout on
    // janela_, so without the filter nothing would place the rows after a resize.
    janela_->installEventFilter(this);
    listaLinha->addWidget(janela_, 1);
    barra_ = new QScrollBar(Qt::Vertical, listaView_);
    barra_->setObjectName(QStringLiteral("barraProdutos"));
    barra_->hide();
    listaLinha->addWidget(barra_);
    estados_->addWidget(carregandoView_);
    estados_->addWidget(vazioView_);
    estados_->addWidget(listaView_);
    coluna->addWidget(estados_, 1);
    raiz->addWidget(corpo, 1);

    connect(busca_, &QLineEdit::textChanged, this, &SelecionarProdutoPage::aplicarFiltro);
    connect(segUnidade_, &QPushButton::clicked, this, [this] { setModoCaixa(false); });
    connect(segCaixa_, &QPushButton::clicked, this, [this] { setModoCaixa(true); });
    // Scrolling is nothing but a change of the bar's value. Code that moves the bar and then lays
    // out by itself blocks this signal first.
    connect(barra_, &QScrollBar::valueChanged, this, &SelecionarProdutoPage::dispor);
    setModoCaixa(false);
    mostrarLista();
    // Loading starts once every widget exists, because its second step calls aplicarFiltro, which
    // uses the search field, the state pages and the bar.
    carregarProdutos();
    busca_->setFocus();
}

void SelecionarProdutoPage::carregarProdutos() {
    carregando_ = true;
    struct Leitura {
        QList<Produto> produtos;
        QList<QString> chaves;
        std::optional<QString> erro;
    };
    // Shared by both functions given to the executor: the first fills it, the second empties it
    // into the page's members. The first touches no member of the page.
    auto leitura = std::make_shared<Leitura>();
    DatabaseHelper *database = &database_;
    executor_(
        this,
        [database, leitura] {
            // An exception is kept as text, so the second step still runs its course and can end
            // the loading.
            try {
                leitura->produtos = database->getAllProdutos();
                // Per product, its lower-cased description, barcode and code joined by a NUL:
                // one search per product, and a term (which holds no NUL) never matches across two.
                leitura->chaves.reserve(leitura->produtos.size());
                for (const Produto &p : std::as_const(leitura->produtos))
                    leitura->chaves.append(p.descricao.toLower() + QChar(u'\0') +
                                           p.codigoBarras.value_or(QString()).toLower() + QChar(u'\0') +
                                           p.codigo.value_or(QString()).toLower());
            } catch (const std::exception &error) {
                leitura->erro = QString::fromUtf8(error.what());
            }
        },
        [this, leitura] {
            carregando_ = false;
            if (leitura->erro) {
                // A failed read ends the loading instead of spinning for ever.
                qWarning().noquote() << "❌ [PICKER] produtos não lidos:" << *leitura->erro;
                MessageBar::error(this, tr("Erro ao carregar: ") + *leitura->erro);
            } else {
                todos_ = std::move(leitura->produtos);
                chaves_ = std::move(leitura->chaves);
            }
            // Whatever was typed meanwhile is applied to the whole list.
            recentes_.clear();
            // filtrados_ must be the result of termo_, because aplicarFiltro narrows from it. The
            // empty term matches every product, so it is paired with all positions. The lists in
            // recentes_ had to go as well: a term typed during the loading was stored with no
            // hits.
            termo_.clear();
            filtrados_.clear();
            for (int i = 0; i < chaves_.size(); ++i)
                filtrados_.append(i);
            aplicarFiltro();
        });
}

// Brings filtrados_ in line with the search field, by the cheapest of three ways: a stored result,
// a search in the present result, or a search through the whole catalogue.
void SelecionarProdutoPage::aplicarFiltro() {
    constexpr qsizetype kRecentes = 16;
    const QString termo = busca_->text().toLower().trimmed();
    if (const auto recente = recentes_.constFind(termo); recente != recentes_.cend()) {
        filtrados_ = *recente;
    } else {
        // A longer term keeps only products the shorter one kept: narrowing searches those.
        QList<int> achados;
        const auto testar = [&](int i) {
            if (chaves_[i].contains(termo))
                achados.append(i);
        };
        // A key that contains the new term also contains every part of it. From "caf" to "cafe"
        // only the present hits are tested; from "cafe" to "cafx" the old term is not part of the
        // new one, so all keys are. The empty termo_ is part of any term, and then filtrados_ is
        // the whole list.
        if (termo.contains(termo_))
            for (const int i : std::as_const(filtrados_))
                testar(i);
        else
            for (int i = 0; i < chaves_.size(); ++i)
                testar(i);
        // The hits are gathered apart because filtrados_ may be the very list being read.
        filtrados_ = std::move(achados);
        // At 16 stored terms the whole store is dropped rather than the oldest entry, then the new
        // term goes in.
        if (recentes_.size() >= kRecentes)
            recentes_.clear();
        recentes_.insert(termo, filtrados_);
    }
    // Set after a stored result too; otherwise the next narrowing would start from a list that
    // belongs to another term.
    termo_ = termo;
    mostrarLista();
}

// Both buttons are set from the argument, so they show modoCaixa_ whatever the click itself did to
// their checked state. Waiting rows need no update: linhaDe passes the mode when it binds them.
void SelecionarProdutoPage::setModoCaixa(bool caixa) {
    modoCaixa_ = caixa;
    segUnidade_->setChecked(!caixa);
    segCaixa_->setChecked(caixa);
    infoModo_->setText(caixa
                           ? tr("Modo Caixa: Produtos com múltiplo serão adicionados por caixa. Produtos sem "
                                "múltiplo serão adicionados por unidade.")
                           : tr("Modo Unidade: Todos os produtos serão adicionados por unidade."));
    // Each row in view reads the order's current item again in the new mode.
    if (vinculadas_.isEmpty())
        return;
    // The order is asked once for all rows, and a missing callback counts as an empty order. A
    // product without an id is taken as not being in the order.
    const QList<qint64> noPedido =
        pedido_.idsProdutosNoPedido ? pedido_.idsProdutosNoPedido() : QList<qint64>{};
    for (ProdutoPickerRow *linha : std::as_const(vinculadas_)) {
        const std::optional<qint64> id = linha->produto().id;
        linha->setModoCaixa(caixa, id && noPedido.contains(*id));
    }
    // The new mode may change what a row shows and so its height.
    dispor();
}

// Called after each change of filtrados_ and once before loading. While carregando_ is set it
// leaves the bar and the rows alone.
void SelecionarProdutoPage::mostrarLista() {
    if (carregando_) {
        estados_->setCurrentWidget(carregandoView_);
        return;
    }
    // termo_ tells an empty catalogue from a search without hits.
    if (filtrados_.isEmpty()) {
        vazio_->setText(termo_.isEmpty() ? tr("Nenhum produto cadastrado") : tr("Nenhum produto encontrado"));
        estados_->setCurrentWidget(vazioView_);
    } else {
        estados_->setCurrentWidget(listaView_);
    }
    // Range and value would each set off a layout; with the signal blocked there is just the one
    // below. The list page is already the current one by then, since disporUmaVez places nothing
    // while janela_ is not visible.
    const QSignalBlocker bloqueio(barra_);
    // Five products give the range 0 to 4000, where 2500 means the third product with half of it
    // scrolled away. With one product or none the range is 0.
    barra_->setRange(0, int(qMax<qsizetype>(0, filtrados_.size() - 1)) * kPasso);
    barra_->setValue(0);
    dispor();
}

// Called only when livres_ is empty. The row is a child of janela_, which deletes it; the event
// filter reports its LayoutRequest.
ProdutoPickerRow *SelecionarProdutoPage::novaLinha() {
    auto *linha = new ProdutoPickerRow(database_, pedido_.tabelaPreco, pedido_.onAdicionarProduto,
                                       pedido_.onRemoverProduto, pedido_.buscarItemDoPedido, janela_);
    linha->installEventFilter(this);
    return linha;
}

void SelecionarProdutoPage::dispor() {
    // Placing rows resizes the list when the scroll bar comes or goes, and that asks for
    // another pass: it runs after this one, not inside it.
    if (dispondo_) {
        outraDisposicao_ = true;
        return;
    }
    dispondo_ = true;
    // Three passes at most, so that a bar whose coming and going keeps changing the rows' heights
    // cannot hold the loop for ever. Another pass is asked for by disporUmaVez itself or by a
    // nested call to dispor.
    for (int passes = 0; passes < 3; ++passes) {
        outraDisposicao_ = false;
        disporUmaVez();
        if (!outraDisposicao_)
            break;
    }
    dispondo_ = false;
}

// One pass: translates the bar's value into a first product and an offset, binds and places rows
// downwards until the window is full, then corrects the bar's end, its steps and its visibility.
void SelecionarProdutoPage::disporUmaVez() {
    // Gives the iterator after the erased entry, which lets the loops below release while they
    // walk the hash.
    const auto liberar = [this](QHash<int, ProdutoPickerRow *>::iterator it) {
        it.value()->liberar();
        livres_.append(it.value());
        return vinculadas_.erase(it);
    };
    const int total = int(filtrados_.size());
    // A hidden list gives all its rows back; the Show event places them again.
    if (total == 0 || !janela_->isVisible()) {
        for (auto it = vinculadas_.begin(); it != vinculadas_.end();)
            it = liberar(it);
        return;
    }
    const int largura = janela_->width();
    const int altura = janela_->height();
    const int primeiro = qBound(0, barra_->value() / kPasso, total - 1);
    const double fracao = double(barra_->value() % kPasso) / kPasso;

    // Rows of products beyond the stretch about to be shown go back to the pool first, so that it
    // stays about a screenful.
    QSet<int> perto;
    // The last pass's row count, plus two, is the estimate of what this pass will show.
    for (int i = primeiro; i < qMin(total, primeiro + visiveis_ + 2); ++i)
        perto.insert(filtrados_[i]);
    for (auto it = vinculadas_.begin(); it != vinculadas_.end();)
        it = perto.contains(it.key()) ? std::next(it) : liberar(it);

    // Filled at the first row that has to be bound, so a pass that only moves bound rows does not
    // ask the order at all.
    std::optional<QList<qint64>> noPedido;
    const auto linhaDe = [&](int p) {
        if (ProdutoPickerRow *linha = vinculadas_.value(p))
            return linha;
        if (!noPedido)
            noPedido = pedido_.idsProdutosNoPedido ? pedido_.idsProdutosNoPedido() : QList<qint64>{};
        ProdutoPickerRow *linha = livres_.isEmpty() ? novaLinha() : livres_.takeLast();
        const Produto &produto = todos_[p];
        linha->show(); // before it is measured: a hidden row's layout leaves its fields out
        linha->mostrarProduto(produto, modoCaixa_, produto.id && noPedido->contains(*produto.id));
        vinculadas_.insert(p, linha);
        return linha;
    };
    // The layout is brought up to date before measuring, or a row just bound would report the
    // height of its former content.
    const auto alturaDe = [largura](ProdutoPickerRow *linha) {
        linha->layout()->activate();
        return linha->hasHeightForWidth() ? linha->heightForWidth(largura) : linha->sizeHint().height();
    };

    QSet<int> usados;
    int y = 0;
    int i = primeiro;
    for (; i < total && y < altura; ++i) {
        const int p = filtrados_[i];
        ProdutoPickerRow *linha = linhaDe(p);
        const int h = alturaDe(linha);
        // The offset needs the first row's height, known only here. With a row and its gap taking
        // 100 pixels and half of it scrolled away, y starts at -50.
        if (i == primeiro)
            y = -int(fracao * (h + ThemeMetrics::kSpaceS));
        linha->setGeometry(0, y, largura, h);
        usados.insert(p);
        y += h + ThemeMetrics::kSpaceS;
    }
    visiveis_ = qMax(1, i - primeiro);
    const int fundo = y - ThemeMetrics::kSpaceS; // the last placed row's bottom
    // The full range puts the last product at the window's top. The branch below shortens it; the
    // one after restores it when there is content beyond the bottom again. Its two pixels allow
    // for rounding: fim and the first y both lose their fractions, which leaves the rows slightly
    // low.
    const int maximo = (total - 1) * kPasso;
    if (i == total && fundo < altura && (primeiro > 0 || fracao > 0)) {
        // Scrolled past the end: the bar ends where the last product meets the bottom.
        int acima = 0;
        // Walks up from the last product until the window is filled. With a window of 300, rows of
        // 92 and gaps of 8, three rows take 300 with their gaps and the fourth from the end stands
        // out by 92, so fim is its position times 1000 plus 920. If all products fit, fim stays 0.
        int k = total - 1;
        int fim = 0;
        for (; k >= 0; --k) {
            const int p = filtrados_[k];
            const int h = alturaDe(linhaDe(p));
            usados.insert(p);
            if (acima + h >= altura) {
                fim = k * kPasso + int(qint64(kPasso) * (acima + h - altura) / (h + ThemeMetrics::kSpaceS));
                break;
            }
            acima += h + ThemeMetrics::kSpaceS;
        }
        const QSignalBlocker bloqueio(barra_);
        // A last row taller than the window would put fim beyond the full range, hence the
        // minimum. The signal is blocked, so the flag below asks for the pass that places the rows
        // at the new value.
        barra_->setMaximum(qMin(maximo, fim));
        barra_->setValue(barra_->maximum());
        outraDisposicao_ = true;
    } else if (barra_->maximum() < maximo && barra_->value() == barra_->maximum() &&
               (i < total || fundo > altura + 2)) {
        // The last rows grew (a chip chosen, a price line more): the bar reaches them again.
        barra_->setMaximum(maximo);
    }
    // Only now is it known which rows neither walk used.
    for (auto it = vinculadas_.begin(); it != vinculadas_.end();)
        it = usados.contains(it.key()) ? std::next(it) : liberar(it);
    // A page is one row less than what is shown, which keeps a row in common between two pages; a
    // single step is an eighth of a product.
    barra_->setPageStep(kPasso * qMax(1, visiveis_ - 1));
    barra_->setSingleStep(kPasso / 8);
    // The bar shows only when the products do not all fit; the rows then take the new width.
    const bool comBarra = primeiro > 0 || fracao > 0 || i < total || fundo > altura;
    // isVisibleTo tells the bar's own state even while a parent is hidden. Activating the layout
    // gives janela_ its new width at once, so the comparison below sees it and asks for another
    // pass.
    if (barra_->isVisibleTo(listaView_) != comBarra) {
        barra_->setVisible(comBarra);
        listaView_->layout()->activate();
    }
    if (janela_->width() != largura)
        outraDisposicao_ = true;
}

bool SelecionarProdutoPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == janela_) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            dispor();
        if (event->type() == QEvent::Wheel) {
            // The wheel moves the bar wherever the pointer is over the window; the event counts as
            // handled.
            QCoreApplication::sendEvent(barra_, event);
            return true;
        }
    } else if (event->type() == QEvent::LayoutRequest) {
        // A row changed what it shows (a chip, a price line, the theme's fonts): its height
        // may have changed.
        dispor();
    }
    return QWidget::eventFilter(watched, event);
}

void SelecionarProdutoPage::rolarPara(int posicao) {
    // The bar stops at its maximum, so a product near the end may come to rest below the top.
    // dispor is called besides, since an unchanged value emits no signal.
    barra_->setValue(posicao * kPasso);
    dispor();
}

QList<qint64> SelecionarProdutoPage::idsFiltrados() const {
    QList<qint64> ids;
    // One entry per position, 0 for a product without an id: linha() uses an index in this list as
    // an index in filtrados_.
    for (const int i : filtrados_)
        ids.append(todos_[i].id.value_or(0));
    return ids;
}

ProdutoPickerRow *SelecionarProdutoPage::linha(qint64 idProduto) {
    const int posicao = int(idsFiltrados().indexOf(idProduto));
    if (posicao < 0)
        return nullptr;
    if (!vinculadas_.contains(filtrados_[posicao]))
        rolarPara(posicao);
    return vinculadas_.value(filtrados_[posicao]);
}
