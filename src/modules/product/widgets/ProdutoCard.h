#pragma once

#include "models/Loja.h"
#include "models/Produto.h"
#include "modules/product/ProdutoCardDetalhes.h"

#include <QWidget>

#include <optional>

class BusyIndicator;
class CarrosselTabela;
class QLabel;
class QVBoxLayout;

// A product of the catalogue: picture or initial, description, unit, code and barcode, the
// no-stock mark for the selected store, then (once its details are given) the prices, the stock
// per store and the packagings. Read-only; only the tables' arrows react to a tap.
class ProdutoCard : public QWidget {
    Q_OBJECT
public:
    ProdutoCard(const Produto &produto, const std::optional<Loja> &loja, QWidget *parent = nullptr);

    const Produto &produto() const { return produto_; }
    const std::optional<Loja> &loja() const { return loja_; }
    bool temDetalhes() const { return temDetalhes_; }
    void setDetalhes(const ProdutoCardDetalhes &detalhes);

    // The stock of the card's store (0 without a store or before the details arrive).
    double estoqueLojaSelecionada() const;
    bool marcaSemEstoque() const;

    // "R$ 12.50"; a stock cell's text ("3.00", or "0.00" for 0 and below).
    static QString textoPreco(double preco);
    static QString textoEstoque(double estoque);
    // The packaging lines: "Por caixa: 12 un", the package price ("R$ 30.00" or "—") and the
    // unit price ("R$ 2.5000/un", empty without a package price or units).
    static QString textoPorCaixa(const ProdutoEmbalagem &embalagem);
    static QString textoPrecoPacote(const ProdutoEmbalagem &embalagem);
    static QString textoPrecoUnidade(const ProdutoEmbalagem &embalagem);

private:
    void montarCorpo();
    void atualizarMarca();
    QWidget *celulaPreco(double preco);
    QWidget *celulaEstoque(double estoque);
    QWidget *secaoEmbalagens();

    Produto produto_;
    std::optional<Loja> loja_;
    ProdutoCardDetalhes detalhes_;
    bool temDetalhes_ = false;
    QLabel *foto_ = nullptr;
    BusyIndicator *carregandoFoto_ = nullptr;
    QLabel *marca_ = nullptr;
    QWidget *corpo_ = nullptr;
    QVBoxLayout *corpoLayout_ = nullptr;
};
