#pragma once

#include "models/PedidoItem.h"
#include "models/Produto.h"

#include <QFrame>

#include <functional>
#include <optional>

class ProdutoCache;
class QLabel;
class QToolButton;

// One item of the order: photo or initial with the item's number, the product's name (or
// "Produto #<id>" when the product is gone), quantity and price (orange when negotiated), the
// discount and increase badges, the notes and the total, with edit and delete buttons
// (btnEditarItem, btnRemoverItem) while the order may be edited.
class PedidoItemCardWidget : public QFrame {
    Q_OBJECT
public:
    PedidoItemCardWidget(const PedidoItem &item, const std::optional<Produto> &produto, int index,
                         bool podeEditar, ProdutoCache &cache, QWidget *parent = nullptr);

    std::function<void()> onEditar;
    std::function<void()> onRemover;

    // The badge texts ("Desconto: 10.00% (- R$ 2.00)"): what the item's total applies, empty when
    // it applies none (a percentage above 100 gives way to the R$ amount, a discount is at most
    // the item's base).
    static QString textoBadgeDesconto(const PedidoItem &item);
    static QString textoBadgeAcrescimo(const PedidoItem &item);

private:
    QWidget *imagem(const std::optional<Produto> &produto, int index, ProdutoCache &cache);
};
