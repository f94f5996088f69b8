#pragma once

#include "models/Cliente.h"
#include "models/CondicaoPagamento.h"
#include "models/FormaPagamento.h"
#include "models/TabelaPreco.h"
#include "models/TipoPedido.h"
#include "models/Vendedor.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class Clock;
class DatabaseHelper;
class PedidoClienteWidget;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QDialog;

// "Dados do Pedido": the client block, the seller (staff only), price table, order type,
// payment form and condition, the order date and the notes. It shows what the form hands it
// (setDados) and reports each choice of the user through a callback; it holds no order data.
// Combos are refilled quietly: only the user's choice (activated) is reported. Missing required
// values show an error line under their field, read-only or not; the save refuses them. A value
// only the ERP names is no missing value: its combo shows it first, as the ERP's, with a line
// saying so, and choosing it keeps it. The price table's keeps offering it while the order holds it,
// with "Sem tabela" after it, so the seller can give it up for none.
class PedidoDadosWidget : public QFrame {
    Q_OBJECT
public:
    struct Dados {
        std::optional<Cliente> cliente;
        QList<Cliente> clientes;
        std::optional<TabelaPreco> tabelaPreco;
        TipoPedido tipoPedido = TipoPedido::venda;
        std::optional<FormaPagamento> formaPagamento;
        std::optional<CondicaoPagamento> condicaoPagamento;
        QDateTime dataPedido;
        QString observacoes;
        QList<TabelaPreco> tabelasPreco;
        QList<FormaPagamento> formasPagamento;
        QList<CondicaoPagamento> condicoesPagamento;
        std::optional<Vendedor> vendedor;
        QList<Vendedor> vendedores;
        bool isStaff = false;
        bool podeEditar = true;
        bool temItens = false;
        bool origemRota = false;
        // The client is the one the server's copy holds, outside the clients offered here.
        bool clienteDoErp = false;
        // What only the ERP names (OrderFormController::valoresSoDoErp): shown as the choice, as the
        // ERP's, in place of a missing value. Empty: the field shows what the order names here.
        QString tabelaDoErp;
        QString formaDoErp;
        QString condicaoDoErp;
        // The price table only the ERP names, offered first whether or not it is the choice
        // (OrderFormController::tabelaPrecoDoErp), with "Sem tabela" after it; empty for none.
        QString tabelaDoErpOferecida;
    };

    PedidoDadosWidget(DatabaseHelper &database, Clock &clock, QWidget *parent = nullptr);

    void setDados(const Dados &dados);
    PedidoClienteWidget *clienteWidget() const { return cliente_; }

    // "<descrição> (<n> parcela[s])"
    static QString textoCondicao(const CondicaoPagamento &condicao);

    // Opens the date picker, then the time picker; the new moment goes to onDataPedidoChanged.
    void escolherData();
    QDialog *pickerAberto() const;

    std::function<void(const Cliente &)> onClienteSelecionado;
    std::function<void()> onRecarregar;
    std::function<void(const std::optional<TabelaPreco> &)> onTabelaPrecoChanged;
    // The price table only the ERP names, chosen again.
    std::function<void()> onTabelaDoErpEscolhida;
    std::function<void(TipoPedido)> onTipoPedidoChanged;
    std::function<void(const std::optional<FormaPagamento> &)> onFormaPagamentoChanged;
    std::function<void(const std::optional<CondicaoPagamento> &)> onCondicaoPagamentoChanged;
    std::function<void(const std::optional<Vendedor> &)> onVendedorChanged;
    std::function<void(const QDateTime &)> onDataPedidoChanged;
    std::function<void(const QString &)> onObservacoesChanged;

private:
    void atualizar();
    void escolherHora(QDate data);

    Dados dados_;
    Clock &clock_;
    PedidoClienteWidget *cliente_;
    QWidget *vendedorCampo_ = nullptr;
    QComboBox *vendedor_ = nullptr;
    QWidget *erroVendedor_ = nullptr;
    QWidget *erroSemVendedores_ = nullptr;
    QComboBox *tabela_ = nullptr;
    QLabel *ajudaTabela_ = nullptr;
    // Under a field whose value only the ERP names.
    QLabel *tabelaErp_ = nullptr;
    QLabel *formaErp_ = nullptr;
    QLabel *condicaoErp_ = nullptr;
    QComboBox *tipo_ = nullptr;
    QLabel *rotuloForma_ = nullptr;
    QComboBox *forma_ = nullptr;
    QWidget *erroForma_ = nullptr;
    QLabel *rotuloCondicao_ = nullptr;
    QComboBox *condicao_ = nullptr;
    QWidget *erroCondicao_ = nullptr;
    QPushButton *data_ = nullptr;
    QPlainTextEdit *observacoes_ = nullptr;
    QPointer<QDialog> picker_;
};
