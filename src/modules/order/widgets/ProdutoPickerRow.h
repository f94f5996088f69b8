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

// One product of the picker (produto_<id>): photo, codes, prices, packaging chips, quantity and
// price fields and the add/remove button. The quantity counts packages, boxes or units as the
// row stands; the order always receives the price of one unit. `quantidade` keeps the exact
// quantity even where the field shows it rounded, and a quantity of 0 or less is never sent.
class ProdutoPickerRow : public QFrame {
    Q_OBJECT
public:
    using Enviar =
        std::function<void(const Produto &, double, double, bool, const std::optional<ProdutoEmbalagem> &)>;

    ProdutoPickerRow(DatabaseHelper &database, const Produto &produto,
                     const std::optional<TabelaPreco> &tabela, bool modoCaixa, bool noPedido, Enviar enviar,
                     std::function<void(const Produto &)> remover,
                     std::function<std::optional<PedidoItem>(qint64)> buscarItem, QWidget *parent = nullptr);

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
    void carregarItemExistente();
    void quantidadeEditada();
    void precoEditado();
    void somar(int delta);
    void escolherEmbalagem(std::optional<int> indice);
    void adicionarOuRemover();
    void enviar(double quantidade);
    void atualizarTextos();
    void mostrarQuantidade(double q);
    void mostrarPreco(double v);

    DatabaseHelper &database_;
    Produto produto_;
    std::optional<TabelaPreco> tabela_;
    bool modoCaixa_;
    bool noPedido_;
    Enviar enviar_;
    std::function<void(const Produto &)> remover_;
    std::function<std::optional<PedidoItem>(qint64)> buscarItem_;

    double quantidade_ = 1;
    std::optional<double> precoUnitario_;
    std::optional<double> precoCaixa_;
    QList<ProdutoEmbalagem> embalagens_;
    std::optional<ProdutoEmbalagem> embalagem_;
    bool preenchendo_ = false; // the row writes its own fields: nothing goes to the order

    QLabel *precos_ = nullptr;
    QLabel *rotuloQuantidade_ = nullptr;
    QLabel *multiplo_ = nullptr;
    QLabel *rotuloPreco_ = nullptr;
    QLabel *semCaixa_ = nullptr;
    QLineEdit *txtQtd_ = nullptr;
    QLineEdit *txtPreco_ = nullptr;
    QPushButton *botao_ = nullptr;
    QButtonGroup *chips_ = nullptr;
};
