#pragma once

#include "database/modules/DatabasePedidos.h"
#include "models/Cliente.h"
#include "models/Pedido.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>

#include <optional>

class DatabaseHelper;

// What one order card draws: the order, its client (none when the row is missing) and the
// client's default photo (null when there is none or it does not decode).
struct CartaoPedido {
    Pedido pedido;
    std::optional<Cliente> cliente;
    QPixmap foto;
};

// The order list's rows. A load hands over only the shown orders' ids and error flags; the
// orders themselves, their clients and photos are read a page at a time when a row is first
// drawn, and kept until the next load.
class PedidoListaModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPagina = 40;
    static constexpr int kFoto = 56;

    explicit PedidoListaModel(DatabaseHelper &db, QObject *parent = nullptr);

    void definir(const QList<PedidoListaLinha> &linhas);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Reads the row's page when needed.
    const CartaoPedido &cartao(int row) const;
    bool temErroEnvio(int row) const { return linhas_.at(row).erroEnvio; }
    QList<Pedido> pedidosCarregados() const;

    static QString titulo(const Pedido &pedido);

private:
    void lerPagina(int row) const;

    DatabaseHelper &db_;
    QList<PedidoListaLinha> linhas_;
    mutable QHash<qint64, CartaoPedido> cartoes_;
    mutable QHash<qint64, std::optional<Cliente>> clientes_;
    mutable QHash<qint64, QPixmap> fotos_;
};
