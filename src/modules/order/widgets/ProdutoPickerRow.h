#pragma once

#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "models/ProdutoEmbalagem.h"
#include "models/TabelaPreco.h"

#include <QFrame>

#include <functional>
#include <optional>

class DatabaseHelper;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// One product of the picker (produto_<id>): photo, codes, prices, packaging chips, quantity and
// price fields and the add/remove button. The quantity counts packages, boxes or units as the
// row stands; the order always receives the price of one unit. `quantidade` keeps the exact
// quantity even where the field shows it rounded. A quantity of 0 or less or a price that is no
// number is never sent: the row says why in red.
// The picker keeps a few of these and hands them from product to product as the list scrolls:
// a row given another product starts over, as a new one would.
class ProdutoPickerRow : public QFrame {
    Q_OBJECT
public:
    using Enviar =
        std::function<void(const Produto &, double, double, bool, const std::optional<ProdutoEmbalagem> &)>;

    ProdutoPickerRow(DatabaseHelper &database, const std::optional<TabelaPreco> &tabela, Enviar enviar,
                     std::function<void(const Produto &)> remover,
                     std::function<std::optional<PedidoItem>(qint64)> buscarItem, QWidget *parent = nullptr);

    // Shows `produto` from scratch: its photo, packagings and price are read, and a product in
    // the order takes the order's quantity and price.
    void mostrarProduto(const Produto &produto, bool modoCaixa, bool noPedido);
    // The page's quantity mode changed: a product in the order shows its item again in the new
    // mode; any other row converts its own quantity and keeps its price, typed or not. A row
    // with a packaging chosen keeps counting packages and sends nothing.
    void setModoCaixa(bool modoCaixa, bool noPedido);
    // Forgets its product (the row waits, hidden, for another one).
    void liberar();

    const Produto &produto() const { return produto_; }
    double quantidade() const { return quantidade_; }
    std::optional<double> precoUnitario() const { return precoUnitario_; }
    bool noPedido() const { return noPedido_; }

private:
    double fracao() const;
    bool temCaixa() const { return fracao() > 1; }
    bool emCaixas() const { return modoCaixa_ && temCaixa() && !embalagem_; }
    QString unidade() const;
    std::optional<double> precoParaPedido() const;
    void carregarPreco();
    // Shows the order's item of the product; false when the order has none.
    bool carregarItemExistente();
    // Why the fields cannot go to the order as typed (a quantity of 0 or less, a price that is
    // no number), or empty; shown in red in the row.
    QString motivoRecusa() const;
    void mostrarAviso(const QString &texto);
    void quantidadeEditada();
    void precoEditado();
    void somar(int delta);
    void escolherEmbalagem(std::optional<int> indice);
    void adicionarOuRemover();
    void enviar(double quantidade);
    void atualizarTextos();
    void montarChips();
    void recomecar();
    void mostrarQuantidade(double q);
    void mostrarPreco(double v);

    DatabaseHelper &database_;
    Produto produto_;
    std::optional<TabelaPreco> tabela_;
    bool modoCaixa_ = false;
    bool noPedido_ = false;
    Enviar enviar_;
    std::function<void(const Produto &)> remover_;
    std::function<std::optional<PedidoItem>(qint64)> buscarItem_;

    double quantidade_ = 1;
    std::optional<double> precoUnitario_;
    std::optional<double> precoCaixa_;
    QList<ProdutoEmbalagem> embalagens_;
    std::optional<ProdutoEmbalagem> embalagem_;
    bool preenchendo_ = false;   // the row writes its own fields: nothing goes to the order
    QString quantidadeMostrada_; // the quantity text the row wrote itself, until the user types

    QLabel *foto_ = nullptr;
    QLabel *descricao_ = nullptr;
    QLabel *codigoBarras_ = nullptr;
    QLabel *codigo_ = nullptr;
    QVBoxLayout *coluna_ = nullptr;
    QWidget *chipsLinha_ = nullptr;
    QString estiloCartao_;
    std::optional<bool> botaoRemover_; // what the button shows now, to restyle it only on a change
    QLabel *precos_ = nullptr;
    QLabel *rotuloQuantidade_ = nullptr;
    QLabel *multiplo_ = nullptr;
    QLabel *rotuloPreco_ = nullptr;
    QLabel *semCaixa_ = nullptr;
    QLineEdit *txtQtd_ = nullptr;
    QLineEdit *txtPreco_ = nullptr;
    QLabel *aviso_ = nullptr;
    QPushButton *botao_ = nullptr;
    QButtonGroup *chips_ = nullptr;
};
