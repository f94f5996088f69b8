#pragma once

#include "database/modules/DatabasePedidos.h"
#include "models/Cliente.h"
#include "models/Pedido.h"
#include "modules/order/PedidoLista.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>

#include <functional>
#include <optional>

class DatabaseHelper;

// What one order card draws: the order, its client (none when the row is missing) and the
// client's default photo (null when there is none or it does not decode).
struct CartaoPedido {
    Pedido pedido;
    std::optional<Cliente> cliente;
    QPixmap foto;
};

// The order list's rows. A load hands over the first page of the shown orders (ids, status and
// error flags) and a reader of the pages after it, which the view asks for as it scrolls near
// the end. The orders themselves, their clients and photos are read a page at a time when a row
// is first drawn, and kept until the next load.
class PedidoListaModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPagina = 40;
    static constexpr int kFoto = 56;
    // The page that follows a row; none when the rows end there.
    using Leitor = std::function<PedidoLista::Pagina(const PedidoListaLinha &ultima)>;

    explicit PedidoListaModel(DatabaseHelper &db, QObject *parent = nullptr);

    void definir(const PedidoLista::Pagina &primeira, Leitor seguintes = {});
    const QList<PedidoListaLinha> &linhas() const { return linhas_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Reads the row's page when needed.
    const CartaoPedido &cartao(int row) const;
    bool temErroEnvio(int row) const { return linhas_.at(row).erroEnvio; }

    static QString titulo(const Pedido &pedido);

private:
    void lerPagina(int row) const;

    DatabaseHelper &db_;
    QList<PedidoListaLinha> linhas_;
    bool haMais_ = false;
    Leitor seguintes_;
    mutable QHash<qint64, CartaoPedido> cartoes_;
    mutable QHash<qint64, std::optional<Cliente>> clientes_;
    mutable QHash<qint64, QPixmap> fotos_;
};
