#pragma once

// The demo tenant's catalogue: a few hundred grocery products of a food distributor (each kind
// of product in several brands), each with a photo, a packaging, a price in the two price
// tables and stock in the two branches, as the ERP API lists them.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace demo {

struct Produto {
    int indice = 0; // from 1
    QString codigo;
    QString descricao;
    QString unidade;
    qint64 idProdutoHadrel = 0;
    double preco = 0;      // the product's own sale price, also the retail table's
    int porEmbalagem = 0;  // units in its packaging
    QString nomeEmbalagem; // "Caixa com 12"
    QString codigoBarras;  // EAN-13
};

// Every product, in code order.
const QList<Produto> &produtos();

// The codes of the two price tables: retail at the products' own prices, wholesale below them.
inline constexpr const char *kTabelaVarejo = "VAR";
inline constexpr const char *kTabelaAtacado = "ATA";
// The wholesale price of a product.
double precoAtacado(const Produto &produto);

// The ERP API's lists.
QJsonArray produtosErp();
QJsonArray embalagensErp();
QJsonArray fotosErp();
QJsonArray tabelasPrecoErp();
QJsonArray precosTabelaErp();
// Stock rows of both branches (1 and 2), "id" from 1.
QJsonArray estoqueErp();

// A product photo: a PNG of the product's package, drawn in the colours of its brand.
QByteArray fotoProduto(const Produto &produto);

} // namespace demo
