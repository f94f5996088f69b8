#pragma once

#include "models/PedidoItem.h"
#include "models/Produto.h"

#include <QFrame>

#include <functional>

class PedidoResumoWidget;
class PedidoValoresTextos;
class PedidoValoresWidget;
class ProdutoCache;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The items card of the order form: "Itens do Pedido" with the add button (btnAdicionarItem),
// one card per item (itemCard_<i>), the summary and the values section. It owns no order data:
// the form hands it the items (setItens, which rebuilds the cards) and the value texts (whose
// edits refresh only the summary), and hears the user's actions through the callbacks.
class PedidoItensListaWidget : public QFrame {
    Q_OBJECT
public:
    PedidoItensListaWidget(PedidoValoresTextos &valores, ProdutoCache &produtos, QWidget *parent = nullptr);

    void setItens(const QList<PedidoItem> &itens);
    void setPodeEditar(bool podeEditar);
    void setTemClientes(bool temClientes);

    std::function<void()> onAdicionarItem;
    std::function<void(int index, const Produto &produto, const PedidoItem &item)> onEditarItem;
    std::function<void(int index)> onRemoverItem;
    std::function<void()> onValoresChanged;

    PedidoResumoWidget *resumo() const { return resumo_; }
    PedidoValoresWidget *valores() const { return valoresWidget_; }

private:
    void reconstruirCards();
    void atualizarBotao();
    void atualizarResumo();

    PedidoValoresTextos &valores_;
    ProdutoCache &produtos_;
    QList<PedidoItem> itens_;
    bool podeEditar_ = true;
    bool temClientes_ = true;
    QToolButton *adicionar_ = nullptr;
    QLabel *vazio_ = nullptr;
    QWidget *cards_ = nullptr;
    QVBoxLayout *cardsLayout_ = nullptr;
    PedidoResumoWidget *resumo_ = nullptr;
    PedidoValoresWidget *valoresWidget_ = nullptr;
};
