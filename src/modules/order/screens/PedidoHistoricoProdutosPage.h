#pragma once

#include "database/Database.h"
#include "models/PedidoItem.h"
#include "models/Produto.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class DatabaseHelper;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The client's last products: one card per product the client ordered on this device (the
// latest 50), with the quantity, prices and adjustments of its last purchase. The seller ticks
// cards, adjusts quantity and price of each, and hands them to the order in one go
// (btnAdicionarSelecionados); its message counts only the products the order took. For an order
// that may only be looked at, the cards are shown for reading alone: nothing to tick, nothing to
// add. Reads only; F5 or btnRecarregar reloads.
class PedidoHistoricoProdutosPage : public QWidget {
    Q_OBJECT
public:
    // What the order made of one product handed over: appended, a question opened because the
    // product is there already (its answer decides), or refused (the order may only be looked at:
    // nothing more is handed over).
    enum class Entrega { adicionado, perguntado, recusado };
    using Callback = std::function<Entrega(const PedidoItem &item, const Produto &produto)>;

    PedidoHistoricoProdutosPage(DatabaseHelper &database, std::optional<qint64> idCliente,
                                Callback onAdicionar, QWidget *parent = nullptr);

    // Another client (or none) loads again; the same client keeps what is shown.
    void setIdCliente(std::optional<qint64> idCliente);
    void recarregar();
    // The order may only be looked at: the cards lose their check boxes and what was ticked is let
    // go, so nothing is offered that the order would refuse.
    void setSomenteConsulta(bool somenteConsulta);
    bool somenteConsulta() const { return somenteConsulta_; }

    // One selected row, as handed over.
    struct ItemSelecionado {
        Produto produto;
        double quantidade = 0;
        double precoUnitario = 0;
        std::optional<double> precoNegociado;
        std::optional<double> descontoPercentual;
        std::optional<double> descontoValor;
        std::optional<double> acrescimoPercentual;
        std::optional<double> acrescimoValor;
        PedidoItem toPedidoItem() const;
    };

    static QString formatarMoeda(double valor);
    static QString formatarData(const std::optional<QString> &texto);

private:
    struct Card;
    void carregar();
    void reconstruir();
    void alternar(qint64 idProduto);
    void atualizarQuantidade(qint64 idProduto, double quantidade);
    void atualizarCard(Card &card);
    void atualizarBotaoAdicionar();
    void adicionarSelecionados();

    DatabaseHelper &database_;
    std::optional<qint64> idCliente_;
    Callback onAdicionar_;
    bool somenteConsulta_ = false;
    DbRows linhas_;
    QHash<qint64, Produto> produtos_;
    QList<qint64> ordemSelecao_;
    QHash<qint64, ItemSelecionado> selecionados_;
    QHash<qint64, Card *> cards_;

    QStackedLayout *estados_ = nullptr;
    QLabel *mensagem_ = nullptr;
    QWidget *lista_ = nullptr;
    QVBoxLayout *listaLayout_ = nullptr;
    QPushButton *adicionar_ = nullptr;
};
