#pragma once

#include "database/modules/DatabaseGeral.h"
#include "models/Loja.h"
#include "models/Produto.h"
#include "utils/WorkerTask.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DatabaseHelper;

// The state of the product catalogue: the products loaded so far, 60 a page from the local
// database, narrowed by a search term (as typed) and optionally by stock in the selected store's
// branch. Every search change, switch change and reload starts a new generation; an answer of an
// older generation, first page or next page, is dropped unseen. Queries run on the executor.
class ProductListController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPagina = DatabaseGeral::kProdutosPorPagina;

    ProductListController(DatabaseHelper &database, std::function<std::optional<Loja>()> lojaAtual,
                          worker::Executor executor = worker::defaultExecutor(), QObject *parent = nullptr);

    // The branch of a store for the stock filter: its code read as a whole number; none without a
    // store, a code, or a numeric code.
    static std::optional<qint64> codFilial(const std::optional<Loja> &loja);

    // A new first page with the current term and switch (also the reload).
    void carregarProdutos();
    // The next page, when the last one was full and no next page is loading.
    void carregarProximaPagina();
    void setBusca(const QString &busca);
    void setSomenteComEstoque(bool somente);

    const QList<Produto> &produtos() const { return produtos_; }
    bool carregando() const { return carregando_; }
    bool carregandoMais() const { return carregandoMais_; }
    bool temMais() const { return temMais_; }
    bool somenteComEstoque() const { return somenteComEstoque_; }
    const QString &busca() const { return busca_; }
    int pagina() const { return pagina_; }
    // The text of the last failed query ("Erro ao carregar: …"); empty once a query succeeds.
    const QString &erro() const { return erro_; }

signals:
    void changed();

private:
    void carregarPagina(bool reset);

    DatabaseHelper &database_;
    std::function<std::optional<Loja>()> lojaAtual_;
    worker::Executor executor_;
    QList<Produto> produtos_;
    bool carregando_ = true;
    bool carregandoMais_ = false;
    bool temMais_ = true;
    bool somenteComEstoque_ = false;
    QString busca_;
    int pagina_ = 0;
    int geracao_ = 0;
    QString erro_;
};
