#pragma once

#include "models/Loja.h"
#include "models/Produto.h"
#include "models/ProdutoEmbalagem.h"
#include "models/ProdutoEstoque.h"
#include "models/ProdutoTabelaPreco.h"
#include "models/TabelaPreco.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class DatabaseHelper;

// What a catalogue card shows beyond the product row: every store, the product's stock per
// branch, its active packagings, its price per price table and its default photo, with the
// rules that turn them into the card's tables.
struct ProdutoCardDetalhes {
    struct Preco {
        QString nome{};
        double preco = 0;
    };

    QList<Loja> lojas{};
    QList<ProdutoEstoque> estoques{};
    QList<ProdutoEmbalagem> embalagens{};
    QList<Preco> precosTabelas{};
    QByteArray foto{};

    // Reads everything of one product (nothing without an id). Database errors reach the caller.
    static ProdutoCardDetalhes carregar(DatabaseHelper &database, const Produto &produto);

    // The stored price of each of the product's rows, in the order read ("Tabela <id>" for a
    // table missing locally), then, when the product's price is above 0, the table's own
    // calculation for every table without a stored row, in the tables' order.
    static QList<Preco> montarPrecos(const Produto &produto, const QList<ProdutoTabelaPreco> &linhas,
                                     const QList<TabelaPreco> &tabelas);

    // The balance of the store's branch (its code read as a whole number); 0 without a numeric
    // code or a stock row.
    double estoqueDaLoja(const Loja &loja) const;
    // One combined "Preço e estoque" table: a product with a price, no table prices and one store.
    bool usarPrecoEstoqueInline(const Produto &produto) const;

    // "12" for 12.0, "2.5" for 2.5: the units of a packaging.
    static QString unidadesEmbalagem(double embalagem);
};
