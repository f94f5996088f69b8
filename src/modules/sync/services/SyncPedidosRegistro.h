#pragma once

#include "models/Cliente.h"
#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "modules/order/PedidoEnviado.h"
#include "platform/Clock.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

class DatabaseHelper;

// An order record of the ERP API server read as a local order: the one reading of every path that
// meets the server's copy of an order (the download, the upload's look-ups, the confirmation pass),
// whether it takes the copy or judges it (SyncPedidosCopia). The header is read leniently (a
// number may come as text, with a decimal comma); an item strictly: a value that is not a JSON
// number fails the record, and so does a product id with a fraction.
class SyncPedidosRegistro {
public:
    // Reads of the local data a mapping needs, each asked once per run: clients, sellers, stores,
    // products and payment lists do not change while orders come down.
    class Consultas {
    public:
        explicit Consultas(DatabaseHelper &db)
            : db_(db) {}
        std::optional<Cliente> clientePorPessoa(qint64 idPessoa);
        // A client kept here since it was asked for is read again.
        void esquecerCliente(qint64 idPessoa) { clientes_.remove(idPessoa); }
        // The ERP's client of that person id could not be kept here, and why: an order that names
        // it says so.
        void clienteNaoGuardado(qint64 idPessoa, const QString &motivo) {
            naoGuardados_.insert(idPessoa, motivo);
        }
        QString motivoNaoGuardado(qint64 idPessoa) const { return naoGuardados_.value(idPessoa); }
        std::optional<qint64> vendedorPorPessoa(qint64 idPessoa);
        // The ERP person id of a local seller: its id_pessoa, else its code read as an integer.
        std::optional<qint64> pessoaDoVendedor(qint64 idVendedor);
        // The first store (in getAllLojas order) whose branch code is codFilial.
        std::optional<qint64> lojaDaFilial(qint64 codFilial);
        std::optional<qint64> produtoPorHadrel(qint64 idHadrel);
        // The local payment form and condition of the branch with that ERP id, as the order form
        // stores its choice (the row's local id).
        std::optional<qint64> formaPorErp(qint64 idForma, std::optional<qint64> codFilial);
        std::optional<qint64> condicaoPorErp(qint64 idCondicao, std::optional<qint64> codFilial);
        // Whether this computer has the price table (an order names it by the id it is kept under).
        bool temTabelaPreco(qint64 idTabelaPreco);
        // The server's id of a local payment form or condition of the branch, as the upload sends it.
        std::optional<qint64> formaErp(std::optional<qint64> idForma, std::optional<qint64> codFilial);
        std::optional<qint64> condicaoErp(std::optional<qint64> idCondicao, std::optional<qint64> codFilial);
        DatabaseHelper &db() { return db_; }

    private:
        // The local id `ler` finds for `chave`, asked once.
        template <typename Leitura> std::optional<qint64> pagamento(const QString &chave, Leitura ler);

        DatabaseHelper &db_;
        QHash<qint64, std::optional<Cliente>> clientes_;
        QHash<qint64, QString> naoGuardados_;
        QHash<qint64, std::optional<qint64>> vendedores_;
        QHash<qint64, std::optional<qint64>> pessoas_;
        std::optional<QList<std::pair<qint64, qint64>>> lojas_;
        QHash<qint64, std::optional<qint64>> produtos_;
        QHash<QString, std::optional<qint64>> pagamentos_;
        QHash<qint64, bool> tabelas_;
    };

    // One item as the record gives it: its values, with "idProduto" as the record has it, and the
    // product's ERP id. Throws PlainError on a value the download refuses.
    struct Item {
        PedidoItem valores;
        std::optional<qint64> idProdutoHadrel; // "idProdutoHadrel", else none
        // The product as the ERP names it: "idProdutoHadrel", else "idProduto".
        qint64 produtoErp() const { return idProdutoHadrel.value_or(valores.idProduto); }
    };
    static Item lerItem(const QJsonObject &item);
    // Every element of "itens"; one that is not an object fails the record. None when the record
    // has no list of items.
    static std::optional<QList<Item>> lerItens(const QJsonObject &record);

    // The record as a local order, not stored: every value the record gives, mapped to this
    // computer's rows (client, seller, store, price table, payment form and condition); what the
    // record lacks (no key at all) is the local order's, when there is one. The status is the
    // server's words (statusLocal); the bookkeeping is a fresh synchronised order's.
    struct Lido {
        Pedido pedido;
        // What the record names that this computer does not have, in the seller's words ("a forma
        // de pagamento 21 do ERP"): left empty on the order, or the local order's where it cannot
        // be empty (client, store, seller).
        QStringList semCorrespondencia;
        // The server's own ids of the price table and the payment form and condition, as the record
        // gives them (a key it lacks: the local order's, as its update sends them); no products.
        IdsErp erp;
        // The record names a client this computer does not have.
        bool clienteSemCorrespondencia = false;
    };
    static Lido lerPedido(Consultas &consultas, const QJsonObject &record, const std::optional<Pedido> &local,
                          const Clock &clock);
    // The items for the order idPedido, each on its local product. An item of a product this
    // computer does not have keeps the record's "idProduto" (which the database then refuses), or,
    // given semCorrespondencia, is left out and named there. None when the record has no list of
    // items.
    static std::optional<QList<PedidoItem>> itensLocais(Consultas &consultas, const QJsonObject &record,
                                                        qint64 idPedido,
                                                        QStringList *semCorrespondencia = nullptr);
    // Every item, each on its local product, or on product 0 when this computer has none with the
    // item's ERP id (named in semCorrespondencia), with the products' ERP ids in item order. None
    // when the record has no list of items.
    struct ItensDoErp {
        QList<PedidoItem> itens;
        QList<std::optional<qint64>> produtos;
        QStringList semCorrespondencia;
    };
    static std::optional<ItensDoErp> itensComErp(Consultas &consultas, const QJsonObject &record,
                                                 qint64 idPedido);

    // The server's status words as the local status: "canceled"/"cancelled" as "cancelado",
    // "closed" as "fechado", a sync status "synced" as "sincronizado"; anything else trimmed and
    // lower-cased ("rascunho" when there is none).
    static QString statusLocal(const QJsonObject &record);
};
