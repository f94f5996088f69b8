#pragma once

#include "modules/product/ProdutoCardDetalhes.h"
#include "utils/WorkerTask.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

class AppStateProvider;
class DatabaseHelper;
class ProductListController;
class ProdutoCard;
class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class ToggleSwitch;

// "Produtos": the local catalogue, searched as the seller types, 60 products at a time as the
// list scrolls, optionally only what the selected store has in stock. Each card reads its
// details once per product and store when it comes near the visible area. F5 and the reload
// button start again from the first page. Nothing here changes data.
class ProductListPage : public QWidget {
    Q_OBJECT
public:
    // The next page is asked for within this many pixels of the list's end.
    static constexpr int kMargemProximaPagina = 500;

    ProductListPage(DatabaseHelper &database, AppStateProvider &appState,
                    worker::Executor consultas = worker::defaultExecutor(),
                    worker::Executor detalhes = worker::defaultExecutor(), QWidget *parent = nullptr);
    ~ProductListPage() override;

    ProductListController &controller() { return *controller_; }
    QList<ProdutoCard *> cards() const { return cards_; }
    QScrollArea *lista() const { return lista_; }
    // Pull-to-refresh's place: the first page again, and the cards' details read afresh.
    void recarregar();

signals:
    void backRequested();

private:
    void atualizar();
    void reconstruirCards();
    void aoRolar();
    void carregarDetalhesVisiveis();
    QString chave(const ProdutoCard &card) const;

    DatabaseHelper &database_;
    AppStateProvider &appState_;
    worker::Executor detalhesExecutor_;
    ProductListController *controller_ = nullptr;

    QLineEdit *busca_ = nullptr;
    QAction *limpar_ = nullptr;
    QWidget *filtroEstoque_ = nullptr;
    ToggleSwitch *switch_ = nullptr;
    QWidget *avisoSemLoja_ = nullptr;
    QStackedLayout *estados_ = nullptr;
    QLabel *vazioFiltros_ = nullptr;
    QLabel *erro_ = nullptr;
    QScrollArea *lista_ = nullptr;
    QVBoxLayout *listaLayout_ = nullptr;
    QWidget *rodape_ = nullptr;
    QWidget *rodapeSpinner_ = nullptr;
    QLabel *rodapeErro_ = nullptr;
    QList<ProdutoCard *> cards_;
    // Details by product and store, read once per pair for the page's life (reload clears them).
    QHash<QString, ProdutoCardDetalhes> detalhes_;
    QSet<QString> detalhesPedidos_;
    int geracaoDetalhes_ = 0;
};
