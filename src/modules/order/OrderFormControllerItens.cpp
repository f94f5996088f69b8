// The order form's state, its items: adding, replacing and removing them, the items brought from
// the client's history, and the repricing after a change of price table.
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

// Changes the order's items in memory and announces each change. Every method that alters itens_
// ends in itensMudaram, which raises versaoItens_ before emitting changed, so listeners already
// see the new version. Products are matched by id through indiceItemDoProduto, and the adding
// methods use it to update or refuse a product already present instead of adding a second line.
// Prices and totals are recomputed through PedidoItemPrecos, except where a ready item is taken
// over as given.
void OrderFormController::itensMudaram() {
    ++versaoItens_;
    emit changed();
}

// Takes the list as it comes, without recomputing totals or looking for repeated products.
void OrderFormController::setItens(const QList<PedidoItem> &itens) {
    itens_ = itens;
    itensMudaram();
}

// An index outside the list is ignored and emits nothing.
void OrderFormController::substituirItem(int index, const PedidoItem &item) {
    if (index < 0 || index >= itens_.size())
        return;
    itens_[index] = item;
    itensMudaram();
}

// Removes a single line by position, while removerProduto takes out every line of a product.
void OrderFormController::removerItem(int index) {
    if (index < 0 || index >= itens_.size())
        return;
    itens_.removeAt(index);
    itensMudaram();
}

// Gives 0 for a new order or one without an id.
qint64 OrderFormController::idPedidoDosItens() const {
    return argumentos_.pedido ? argumentos_.pedido->id.value_or(0) : 0;
}

// Returns the first match, so if a product appears twice the later line is not seen by the methods
// that rely on this.
std::optional<int> OrderFormController::indiceItemDoProduto(qint64 idProduto) const {
    for (int i = 0; i < itens_.size(); ++i)
        if (itens_[i].idProduto == idProduto)
            return i;
    return std::nullopt;
}

// Returns a copy; changing it does not change the order.
std::optional<PedidoItem> OrderFormController::buscarItemDoPedido(qint64 idProduto) const {
    const std::optional<int> i = indiceItemDoProduto(idProduto);
    return i ? std::optional(itens_[*i]) : std::nullopt;
}

// Sets the quantity instead of adding to it: calling twice with 5 leaves 5. A product without an
// id is ignored.
void OrderFormController::adicionarOuAtualizarProduto(const Produto &produto, double quantidade,
                                                      double precoUnitario, bool modoCaixa,
                                                      const std::optional<ProdutoEmbalagem> &embalagem) {
    if (!produto.id)
        return;
    // Rounded first, so the comparison, the item and its total all use the same price.
    const double u = FinancialPrecision::roundTo(precoUnitario);
    const double fracao = produto.fracaoQtde.value_or(0.0);
    double q = quantidade;
    // Converts to units, and a chosen package wins over box mode. 3 packages of 12 give 36; 2
    // boxes with a fraction of 6 give 12. A missing fraction, or one of 1 or less, leaves the
    // quantity as typed.
    if (embalagem)
        q = quantidade * embalagem->embalagem;
    else if (modoCaixa && fracao > 1)
        q = quantidade * fracao;
    if (const std::optional<int> i = indiceItemDoProduto(*produto.id)) {
        const PedidoItem &e = itens_[*i];
        // An unchanged price keeps the negotiated one, and a different price becomes the
        // negotiated price too. For an item at 10.00 negotiated at 9.50, passing 10.00 keeps 9.50
        // and passing 8.00 sets 8.00.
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
        itens_.append(std::move(novo));
    }
    itensMudaram();
}

void OrderFormController::removerProduto(const Produto &produto) {
    if (!produto.id) {
        avisar(tr("Não foi possível remover: produto sem identificação."), TipoMensagem::aviso, 4000);
        return;
    }
    // The difference in size tells how many lines went, which decides the wording of the notice.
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

// Returns false and changes nothing when the product is already in the order; the two methods
// below handle that case by replacing or adding up.
bool OrderFormController::adicionarItemDoHistorico(const PedidoItem &item, const Produto &produto) {
    if (indiceItemDoProduto(item.idProduto))
        return false;
    PedidoItem novo = item; // taken as the page built it; its total is not recomputed
    // The history item's id belongs to a line of another order, so this one starts without an id.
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
    // The line keeps its own id and order, so it remains the same stored item; everything else
    // comes from the history. Without a matching line nothing happens.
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
    // Only the quantity comes from the history item: 10 in the order plus 4 gives 14, at the
    // prices the order already has.
    itens_[*i] = PedidoItemPrecos::recalcularItem(e, e.precoNegociado, e.precoUnitario,
                                                  e.quantidade + item.quantidade);
    itensMudaram();
}

// Reprices with tabelaPrecoSelecionada_, so the new table has to be selected before the call. An
// order without items emits nothing.
void OrderFormController::recalcularTodosItensComNovaTabela() {
    if (itens_.isEmpty())
        return;
    // Built apart and assigned at the end, so a failed read halfway does not leave a mix of old
    // and new prices.
    QList<PedidoItem> novos;
    novos.reserve(itens_.size());
    for (const PedidoItem &item : std::as_const(itens_)) {
        const std::optional<Produto> produto = database_.getProduto(item.idProduto);
        if (!produto) {
            // A product no longer in the database cannot be priced, so its item stays as it was.
            novos.append(item);
            continue;
        }
        const double preco =
            PedidoItemPrecos::obterPrecoProduto(database_, *produto, tabelaPrecoSelecionada_);
        // The table's price is passed as both the negotiated and the unit price, so a price
        // negotiated earlier does not survive the change of table.
        novos.append(PedidoItemPrecos::recalcularItem(item, preco, preco));
    }
    itens_ = novos;
    itensMudaram();
}
