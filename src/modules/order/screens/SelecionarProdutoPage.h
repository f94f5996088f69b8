#pragma once

#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "models/ProdutoEmbalagem.h"
#include "models/TabelaPreco.h"
#include "utils/WorkerTask.h"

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
class QScrollBar;
class QStackedWidget;

// "Selecione o Produto": the whole catalogue, narrowed by a search text, one row per product
// with its price for the order's table, its packagings, quantity and price fields and an add or
// remove button. Every add, change and removal reaches the order at once through the callbacks;
// closing hands nothing back. Products are read once, on a worker, while a spinner turns. The
// list keeps a few row widgets and hands them to the products that scroll into view: a product
// that stays in view keeps its row and the row's state.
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

    SelecionarProdutoPage(DatabaseHelper &database, Pedido pedido,
                          worker::Executor executor = worker::defaultExecutor(), QWidget *parent = nullptr);

    // The products shown, in order (positions in the loaded list).
    QList<qint64> idsFiltrados() const;
    // The row of a product the filter shows, scrolled into view first when it is out of it;
    // nullptr for a product not shown.
    ProdutoPickerRow *linha(qint64 idProduto);
    bool modoCaixa() const { return modoCaixa_; }
    bool carregando() const { return carregando_; }

signals:
    void fechar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void carregarProdutos();
    void aplicarFiltro();
    void mostrarLista();
    void dispor();
    void disporUmaVez();
    void rolarPara(int posicao);
    ProdutoPickerRow *novaLinha();
    void setModoCaixa(bool caixa);

    DatabaseHelper &database_;
    Pedido pedido_;
    worker::Executor executor_;
    bool carregando_ = true;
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
    QWidget *carregandoView_ = nullptr;
    QWidget *vazioView_ = nullptr;
    QLabel *vazio_ = nullptr;
    QWidget *listaView_ = nullptr;
    QWidget *janela_ = nullptr; // where the rows are placed
    QScrollBar *barra_ = nullptr;
    // Rows by product (position in todos_); rows without a product wait, hidden, in livres_.
    QHash<int, ProdutoPickerRow *> vinculadas_;
    QList<ProdutoPickerRow *> livres_;
    int visiveis_ = 4; // rows the last layout showed
    bool dispondo_ = false;
    bool outraDisposicao_ = false;
};
