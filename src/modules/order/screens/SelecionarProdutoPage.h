#pragma once

#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "models/ProdutoEmbalagem.h"
#include "models/TabelaPreco.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DatabaseHelper;
class ProdutoPickerRow;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// "Selecione o Produto": the whole catalogue, narrowed by a search text, one row per product
// with its price for the order's table, its packagings, quantity and price fields and an add or
// remove button. Every add, change and removal reaches the order at once through the callbacks;
// closing hands nothing back. Products are read once; rows are built as the list scrolls.
class SelecionarProdutoPage : public QWidget {
    Q_OBJECT
public:
    struct Pedido {
        std::optional<TabelaPreco> tabelaPreco;
        // (product, quantity in the row's unit, price of one unit, box mode, packaging)
        std::function<void(const Produto &, double, double, bool, const std::optional<ProdutoEmbalagem> &)>
            onAdicionarProduto;
        std::function<void(const Produto &)> onRemoverProduto;
        std::function<QList<qint64>()> idsProdutosNoPedido;
        std::function<std::optional<PedidoItem>(qint64 idProduto)> buscarItemDoPedido;
    };

    SelecionarProdutoPage(DatabaseHelper &database, Pedido pedido, QWidget *parent = nullptr);

    // The products shown, in order (positions in the loaded list).
    QList<qint64> idsFiltrados() const;
    ProdutoPickerRow *linha(qint64 idProduto) const;
    bool modoCaixa() const { return modoCaixa_; }

signals:
    void fechar();

private:
    void carregarProdutos();
    void aplicarFiltro();
    void reconstruirLinhas();
    void completarLinhas();
    void setModoCaixa(bool caixa);

    DatabaseHelper &database_;
    Pedido pedido_;
    QList<Produto> todos_;
    // Per product, its lower-cased description, barcode and code joined by a NUL: one search per
    // product, and a typed term (which holds no NUL) never matches across two of them.
    QList<QString> chaves_;
    QList<int> filtrados_;
    // The lists of the terms typed lately, so that deleting back to one of them costs nothing.
    QHash<QString, QList<int>> recentes_;
    bool modoCaixa_ = false;
    QString termo_;

    QLineEdit *busca_ = nullptr;
    QPushButton *segUnidade_ = nullptr;
    QPushButton *segCaixa_ = nullptr;
    QLabel *infoModo_ = nullptr;
    QStackedWidget *estados_ = nullptr;
    QLabel *vazio_ = nullptr;
    QScrollArea *rolagem_ = nullptr;
    QVBoxLayout *linhasLayout_ = nullptr;
    QList<ProdutoPickerRow *> linhas_;
};
