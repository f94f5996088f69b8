#pragma once

#include "models/RegistroRecusado.h"
#include "modules/client/services/ClienteListaEstado.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSet>

class DatabaseHelper;
class QTimer;

// The clients on show in the client list, one row per client of the list's state. Its rows are the
// state's list on show as it was at the last atualizar(): the state may change before the page
// calls it (a switch that starts a load), and a view must never meet rows it was not told of. A
// row past the end has no client (nullptr), whatever index a view still holds. A row's photo and
// phones are read on a worker the first time the row is drawn and kept until the next load;
// drawing only asks for them and never waits on the database.
class ClienteListaModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Telefone {
        QString numero;
        QString tipo; // upper-cased, "TEL" without a type
        bool celular = false;
    };
    struct Detalhes {
        QImage foto;                              // null without a photo that decodes
        QList<QPair<QString, QString>> telefones; // number and type of each telefones_cliente row
        // The client's addresses, e-mails and phones the ERP refused, each with the server's
        // reason; read only for a client with an upload error.
        QList<RegistroRecusado> recusados;
    };

    ClienteListaModel(const ClienteListaEstado &estado, DatabaseHelper &database, QObject *parent = nullptr);

    // The state's list on show changed: the rows become that list, in one reset.
    void atualizar();
    // Whether the state's list on show differs from the rows.
    bool linhasMudaram() const { return estado_.exibidos() != linhas_; }
    // A new load: details read so far are dropped.
    void limparDetalhes();
    void setTemLoja(bool temLoja) { temLoja_ = temLoja; }
    bool temLoja() const { return temLoja_; }

    // The client of a row; nullptr for a row the model does not have.
    const ClienteListaEstado::Item *item(int row) const;
    bool vinculado(int row) const;
    // The details when read; otherwise nullptr, and the read is queued (none for a row the model
    // does not have).
    const Detalhes *detalhes(int row) const;
    // The details when read, without asking for them (heights of rows not on screen).
    const Detalhes *detalhesSeLidos(int row) const;
    // The phone lines of a card: one per stored row with a number; without rows (or before they
    // are read) the client's own phone as "TEL".
    static QList<Telefone> telefones(const Detalhes *detalhes, const Cliente &cliente);
    // What the card says of a client's upload error, each in its kind's words before its reason:
    // its own, then its first refused contact by name ("e mais N" for the rest); the contacts only
    // once the details are read.
    static QString textoRecusa(const ClienteListaEstado::Item &item, const Detalhes *detalhes);
    int leiturasDeDetalhes() const { return leituras_; }
    int rowOf(qint64 idCliente) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Phones of one client (default first), reduced to number and type; empty on failure.
    static QList<QPair<QString, QString>> obterTodosTelefones(DatabaseHelper &database,
                                                              std::optional<qint64> id);

signals:
    // Details of these rows arrived; cards whose height changed must be laid out again.
    void detalhesChegaram(const QList<int> &rows);
    // A client's details could not be read whole (its refused contacts, or the whole read): the
    // reason as the failure's text.
    void detalhesFalharam(qint64 idCliente, const QString &motivo);

private:
    void lerPendentes();

    const ClienteListaEstado &estado_;
    DatabaseHelper &database_;
    QList<int> linhas_; // positions in the state's items, as the view was last told
    bool temLoja_ = false;
    QHash<qint64, Detalhes> detalhes_;
    mutable QSet<qint64> pedidos_;
    mutable QSet<qint64> pedidosComRecusa_; // among pedidos_, the clients with an upload error
    QSet<qint64> emLeitura_;
    QTimer *agendador_;
    int geracao_ = 0;
    int leituras_ = 0;
};
