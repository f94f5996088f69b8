#pragma once

#include "models/Cliente.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class BuscaClienteSheet;
class DatabaseHelper;
class QLabel;
class QPushButton;
class QToolButton;

// The client block of the order data card. Without any client to offer it is only a warning
// that leads to the client list; otherwise the "Cliente *" header (with "Da rota" on a route
// visit), the client box (clienteBox) that opens the search while the client may be changed,
// the hint while none is chosen and the client's status panel. It holds no order data: the
// form hands it its values (setDados) and hears the choice through the callbacks.
class PedidoClienteWidget : public QFrame {
    Q_OBJECT
public:
    explicit PedidoClienteWidget(DatabaseHelper &database, QWidget *parent = nullptr);

    void setDados(const std::optional<Cliente> &cliente, const QList<Cliente> &clientes,
                  bool podeAlterarCliente, bool origemRota);
    // The client is the one the server's copy holds, outside the clients offered here: marked as
    // the ERP's ("Cliente do ERP"), with a line saying the order keeps it until another is chosen.
    void setClienteDoErp(bool doErp);

    // Opens the search sheet, when the client may be changed; does nothing otherwise.
    void abrirModalBuscaCliente();
    BuscaClienteSheet *buscaAberta() const { return busca_; }
    bool caixaClicavel() const;

    std::function<void(const Cliente &)> onClienteSelecionado;
    std::function<void()> onRecarregar;
    // Opens the client list screen and runs the given function once it is closed.
    std::function<void(std::function<void()> aoFechar)> onAbrirListaClientes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void atualizar();

    DatabaseHelper &database_;
    std::optional<Cliente> cliente_;
    QList<Cliente> clientes_;
    bool podeAlterar_ = true;
    bool origemRota_ = false;
    bool doErp_ = false;

    QWidget *aviso_ = nullptr;
    QWidget *conteudo_ = nullptr;
    QWidget *daRota_ = nullptr;
    QWidget *badgeDoErp_ = nullptr;
    QWidget *linhaDoErp_ = nullptr;
    QFrame *caixa_ = nullptr;
    QLabel *avatar_ = nullptr;
    QLabel *iconePessoa_ = nullptr;
    QLabel *nome_ = nullptr;
    QLabel *iconeStatus_ = nullptr;
    QLabel *iconeBusca_ = nullptr;
    QWidget *dica_ = nullptr;
    QFrame *status_ = nullptr;
    QLabel *statusIcone_ = nullptr;
    QLabel *statusRotulo_ = nullptr;
    QLabel *statusTexto_ = nullptr;
    QPointer<BuscaClienteSheet> busca_;
};
