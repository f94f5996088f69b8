#pragma once

#include "models/Cliente.h"

#include <QList>
#include <QWidget>

#include <optional>

class DatabaseHelper;
class QLineEdit;
class QListView;
class QStackedWidget;
class QLabel;
class QToolButton;

namespace admin_clientes {
class ListaModel;
class CardDelegate;
} // namespace admin_clientes

// The support user's tool for the local client table: every client with a simple search, the
// delete of one client with what hangs off it, and the correction of duplicate clients. Works on
// the local database only; nothing reaches the ERP.
class AdminClientesPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminClientesPage(DatabaseHelper &database, QWidget *parent = nullptr);
    ~AdminClientesPage() override;

    // The clients shown: all, or those whose razao_social, nome_fantasia, cnpj or cpf contains
    // the search text, ignoring case (no trimming; a CNPJ is found as it is stored).
    QList<Cliente> _clientesFiltrados() const;
    bool carregando() const { return carregando_; }
    // Where the menu button of a shown row lies in the list's viewport.
    QRect areaMenu(int linha) const;

    // Reads every client on a worker; a failure keeps the list shown.
    void _carregarClientes();
    // Asks, then deletes the client and its responsible person, payment links, photos and store
    // links in one transaction: a client the database refuses to delete (orders, route stops)
    // keeps all of them.
    void _deletarCliente(const Cliente &cliente);
    // Asks, then runs the correction on a worker behind a progress dialog.
    void _corrigirDuplicatas();

signals:
    void backRequested();
    // A load ended (whether it read the clients or not).
    void carregamentoConcluido();

private:
    QWidget *buildBusca(QWidget *parent);
    QWidget *buildFerramentas(QWidget *parent);
    QWidget *buildCorpo(QWidget *parent);
    void setBusca(const QString &texto);
    void atualizar();
    void abrirMenu(qint64 idCliente, const QPoint &globalPos);
    void excluir(qint64 idCliente);

    DatabaseHelper &database_;
    QList<Cliente> clientes_;
    bool carregando_ = true;
    std::optional<QString> busca_;
    int geracao_ = 0;

    QLineEdit *buscaField_ = nullptr;
    QToolButton *limparBusca_ = nullptr;
    QStackedWidget *corpo_ = nullptr;
    QLabel *vazioText_ = nullptr;
    QListView *lista_ = nullptr;
    admin_clientes::ListaModel *model_ = nullptr;
    admin_clientes::CardDelegate *delegate_ = nullptr;
};
