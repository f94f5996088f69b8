/*
 * Shows the order's items as a column of cards, with the add button above and the summary and
 * order values below. The widget keeps its own copy of the items plus two flags, and each setter
 * refreshes only the parts that depend on what changed. Cards are never updated in place: they are
 * thrown away and built again. The summary is also recalculated when the shared
 * PedidoValoresTextos signals a change, while the user's actions go out through callbacks.
 */
#include "modules/order/widgets/PedidoItensListaWidget.h"

#include "modules/order/PedidoValoresTextos.h"
#include "modules/order/ProdutoCache.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/order/widgets/PedidoItemCardWidget.h"
#include "modules/order/widgets/PedidoResumoWidget.h"
#include "modules/order/widgets/PedidoValoresWidget.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace OrderUi;

PedidoItensListaWidget::PedidoItensListaWidget(PedidoValoresTextos &valores, ProdutoCache &produtos,
                                               QWidget *parent)
    : QFrame(parent)
    , valores_(valores)
    , produtos_(produtos) {
    setObjectName(QStringLiteral("pedidoItensLista"));
    setProperty("role", "card");
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceL,
                               ThemeMetrics::kSpaceL);
    coluna->setSpacing(ThemeMetrics::kSpaceM);

    auto *cabecalho = new QHBoxLayout;
    cabecalho->addWidget(new IconLabel(&PaintedIcons::cart, &AppTheme::Colors::accent, 22, this));
    QLabel *titulo = rotulo(tr("Itens do Pedido"));
    titulo->setProperty("role", "cardTitle");
    cabecalho->addWidget(titulo);
    cabecalho->addStretch(1);
    adicionar_ = botaoIcone(&PaintedIcons::plusCircle, verde(), {}, this);
    adicionar_->setObjectName(QStringLiteral("btnAdicionarItem"));
    adicionar_->setIconSize(QSize(30, 30));
    connect(adicionar_, &QToolButton::clicked, this, [this] {
        if (onAdicionarItem)
            onAdicionarItem();
    });
    cabecalho->addWidget(adicionar_);
    coluna->addLayout(cabecalho);

    vazio_ = rotulo(tr("Nenhum item adicionado"), QStringLiteral("color: gray;"));
    vazio_->setObjectName(QStringLiteral("semItens"));
    vazio_->setAlignment(Qt::AlignCenter);
    vazio_->setMinimumHeight(48);
    coluna->addWidget(vazio_);
    cards_ = new QWidget(this);
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(ThemeMetrics::kSpaceS);
    coluna->addWidget(cards_);

    coluna->addWidget(divisor(this));
    resumo_ = new PedidoResumoWidget(this);
    coluna->addWidget(resumo_);
    valoresWidget_ = new PedidoValoresWidget(valores_, this);
    // Forwards through a lambda instead of copying the callback, because the owner sets
    // onValoresChanged only after this constructor has run.
    valoresWidget_->onValoresChanged = [this] {
        if (onValoresChanged)
            onValoresChanged();
    };
    coluna->addWidget(valoresWidget_);
    // The adjustments can change without the items changing, so the summary follows the shared
    // values directly.
    connect(&valores_, &PedidoValoresTextos::changed, this, &PedidoItensListaWidget::atualizarResumo);

    // These come last because they use the button, the empty label, the card layout and the
    // summary created above.
    reconstruirCards();
    atualizarBotao();
    atualizarResumo();
}

void PedidoItensListaWidget::setItens(const QList<PedidoItem> &itens) {
    itens_ = itens;
    reconstruirCards();
    atualizarResumo();
}

void PedidoItensListaWidget::setPodeEditar(bool podeEditar) {
    // An unchanged flag returns early and spares rebuilding the cards.
    if (podeEditar_ == podeEditar)
        return;
    podeEditar_ = podeEditar;
    atualizarBotao();
    // A card decides on its buttons while it is being constructed, so a new flag reaches it only
    // through a rebuild.
    reconstruirCards();
}

// Only the add button depends on this flag; the existing cards stay as they are.
void PedidoItensListaWidget::setTemClientes(bool temClientes) {
    temClientes_ = temClientes;
    atualizarBotao();
}

// When both conditions fail, the tooltip gives the editing lock as the reason, since it is tested
// first.
void PedidoItensListaWidget::atualizarBotao() {
    adicionar_->setEnabled(podeEditar_ && temClientes_);
    if (!podeEditar_)
        adicionar_->setToolTip(tr("Pedido cancelado - não é possível editar"));
    else if (!temClientes_)
        adicionar_->setToolTip(tr("É necessário vincular clientes à loja"));
    else
        adicionar_->setToolTip(tr("Adicionar Item"));
}

void PedidoItensListaWidget::reconstruirCards() {
    // A card may be running its own click (the delete button): take it out of the tree now
    // and delete it once control is back in the event loop.
    while (QLayoutItem *item = cardsLayout_->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            card->hide();
            card->setParent(nullptr);
            card->deleteLater();
        }
        // takeAt hands over the layout item, which must be freed here; deleting it doesn't delete
        // the card it pointed to.
        delete item;
    }
    vazio_->setVisible(itens_.isEmpty());
    cards_->setVisible(!itens_.isEmpty());
    for (int i = 0; i < itens_.size(); ++i) {
        const PedidoItem &item = itens_[i];
        // A product that isn't found still gets a card, with "Produto #<id>" as its name and the
        // edit button disabled.
        const std::optional<Produto> produto = produtos_.produto(item.idProduto);
        auto *card = new PedidoItemCardWidget(item, produto, i, podeEditar_, produtos_, cards_);
        // The closure holds copies of the product and the item, so it doesn't depend on itens_
        // staying unchanged. The index is the position at build time, and setItens keeps it right
        // by rebuilding all the cards.
        if (produto)
            card->onEditar = [this, i, produto = *produto, item] {
                if (onEditarItem)
                    onEditarItem(i, produto, item);
            };
        // Removal needs only the position, so it is also wired for an item whose product is
        // missing.
        card->onRemover = [this, i] {
            if (onRemoverItem)
                onRemoverItem(i);
        };
        cardsLayout_->addWidget(card);
    }
}

// Reads the items and the adjustments afresh on each call, so callers must store new items in
// itens_ first, as setItens does.
void PedidoItensListaWidget::atualizarResumo() {
    resumo_->atualizar(itens_, valores_.ajustes());
}
