/*
 * Loads the product list page by page through an executor and reports each change of state with
 * changed(). A new search, stock switch or reload goes through carregarPagina(true), which empties
 * the list and raises the generation number; scrolling on goes through carregarPagina(false),
 * which appends. The generation captured at the start is compared when the answer arrives, so a
 * slow old query cannot overwrite a newer list.
 */
#include "modules/product/ProductListController.h"

#include "database/DatabaseHelper.h"

#include <QDebug>

#include <exception>
#include <memory>

ProductListController::ProductListController(DatabaseHelper &database,
                                             std::function<std::optional<Loja>()> lojaAtual,
                                             worker::Executor executor, QObject *parent)
    : QObject(parent)
    , database_(database)
    , lojaAtual_(std::move(lojaAtual))
    , executor_(std::move(executor)) {}

std::optional<qint64> ProductListController::codFilial(const std::optional<Loja> &loja) {
    return loja ? Loja::codigoNumerico(loja->codigo) : std::nullopt;
}

void ProductListController::carregarProdutos() {
    carregarPagina(true);
}

void ProductListController::carregarProximaPagina() {
    // `carregando_` starts out true, so no next page can be asked for before a first one has been
    // answered.
    if (!temMais_ || carregandoMais_ || carregando_)
        return;
    carregarPagina(false);
}

void ProductListController::setBusca(const QString &busca) {
    busca_ = busca;
    carregarProdutos();
}

void ProductListController::setSomenteComEstoque(bool somente) {
    somenteComEstoque_ = somente;
    carregarProdutos();
}

void ProductListController::carregarPagina(bool reset) {
    if (reset)
        ++geracao_;
    const int geracao = geracao_;
    if (reset) {
        carregando_ = true;
        produtos_.clear();
        pagina_ = 0;
        temMais_ = true;
    } else {
        carregandoMais_ = true;
    }
    emit changed();

    SearchProdutosArgs args;
    if (somenteComEstoque_)
        args.somenteComEstoque = true;
    if (!busca_.isEmpty())
        args.termo = busca_;
    args.codFilial = codFilial(lojaAtual_ ? lojaAtual_() : std::nullopt);
    // `pagina_` counts the pages already loaded, which makes it the index of the next: after two
    // pages of 60 the query starts at 120.
    args.offset = pagina_ * kPagina;

    struct Resultado {
        QList<Produto> produtos;
        QString erro;
    };
    auto resultado = std::make_shared<Resultado>();
    DatabaseHelper *database = &database_;
    // The work step captures no `this`: it uses copied arguments and a shared result, so a later
    // search cannot alter a running query.
    executor_(
        this,
        [database, args, resultado] {
            try {
                resultado->produtos = database->searchProdutos(args);
            } catch (const std::exception &error) {
                resultado->erro = QString::fromUtf8(error.what());
            }
        },
        [this, geracao, reset, resultado] {
            // A stale answer must leave the loading flags alone too, as they now belong to the
            // newer load.
            if (geracao != geracao_)
                return;
            carregando_ = false;
            carregandoMais_ = false;
            if (!resultado->erro.isEmpty()) {
                qWarning().noquote() << "❌ [PRODUTOS] consulta falhou:" << resultado->erro;
                erro_ = tr("Erro ao carregar: ") + resultado->erro;
                // No automatic retry of a failing page: the next search, switch or reload tries again.
                temMais_ = false;
                emit changed();
                return;
            }
            erro_.clear();
            if (reset)
                produtos_ = resultado->produtos;
            else
                produtos_ += resultado->produtos;
            ++pagina_;
            // A full page only suggests that more follow: with exactly 120 products a third query
            // returns nothing and ends the paging.
            temMais_ = resultado->produtos.size() == kPagina;
            emit changed();
        });
}
