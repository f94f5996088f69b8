#pragma once

#include "database/modules/DatabasePedidos.h"
#include "models/Cliente.h"
#include "models/Pedido.h"
#include "modules/order/PedidoLista.h"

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

// The order list's rows. A load hands over every shown order (ids, status and error flags); the
// view gets them a page at a time as it scrolls near the end. The orders themselves are read a
// page at a time when a row is first drawn, a client and its photo when a row of theirs is
// first drawn; all are kept while the database is unchanged.
class PedidoListaModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPagina = 40; // orders read from the database at a time
    static constexpr int kLinhas = 60; // rows handed to the view at a time
    static constexpr int kFoto = 56;

    explicit PedidoListaModel(DatabaseHelper &db, QObject *parent = nullptr);

    void definir(const PedidoLista::Carga &carga);
    const PedidoLista::Carga &carga() const { return carga_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Read when first asked for; nullptr for a row the model does not have (a view may still hold
    // an index of one).
    const Pedido *pedido(int row) const;
    const CartaoPedido *cartao(int row) const;
    bool temErroEnvio(int row) const { return temLinha(row) && resumo(row).erroEnvio; }
    // Its card has the button that reads its reason: an upload error, or the notice of an order
    // the ERP closed or cancelled before a change saved here (PedidoCardDelegate::comMotivo).
    bool temBotaoMotivo(int row) const {
        return temLinha(row) && (resumo(row).erroEnvio || resumo(row).aviso);
    }
    bool temLinha(int row) const { return row >= 0 && row < linhas_; }

    static QString titulo(const Pedido &pedido);

private:
    void lerPagina(int row) const;
    const PedidosListaPeriodo::Resumo &resumo(int row) const {
        return carga_.periodo->pedidos.at(carga_.posicoes.at(row));
    }

    DatabaseHelper &db_;
    PedidoLista::Carga carga_;
    int linhas_ = 0; // rows handed to the view
    std::optional<DbDataVersion> versaoLida_;
    mutable QHash<qint64, Pedido> pedidos_;
    mutable QHash<qint64, CartaoPedido> cartoes_;
    mutable QHash<qint64, std::optional<Cliente>> clientes_;
    mutable QHash<qint64, QPixmap> fotos_;
};
