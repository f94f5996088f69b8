#pragma once

#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "models/ProdutoEmbalagem.h"
#include "models/TabelaPreco.h"

#include <QDialog>
#include <QHash>

#include <optional>

class DatabaseHelper;
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// "Editar Item": quantity (units, boxes of the product or one of its packagings), unit price
// against the suggested price, item discount and increase (% or R$) and notes. The item's
// quantity is always stored in base units and its unit price never changes here: a typed price
// that differs from the suggested one becomes the negotiated price. "Salvar" emits `salvo` with
// the new value of the item and closes; "Cancelar", Esc or closing change nothing. A discount or
// increase the total would not use as typed (no number, below 0, a percentage above 100, an R$
// discount above what the item is worth: ValorDigitado) shows its reason in red under its field,
// and "Salvar" refuses it rather than store or drop it.
class ItemEditorDialog : public QDialog {
    Q_OBJECT
public:
    enum class Modo { nenhum, percentual, valor };

    ItemEditorDialog(const Produto &produto, const PedidoItem &item, double precoSugerido,
                     const QList<ProdutoEmbalagem> &embalagens, qint64 idPedido, QWidget *parent = nullptr);

    // Reads the suggested price under the table and the product's packagings, then opens the
    // dialog without waiting (deleted when closed). Database errors reach the caller.
    static ItemEditorDialog *abrir(QWidget *parent, DatabaseHelper &database, const Produto &produto,
                                   const PedidoItem &item, const std::optional<TabelaPreco> &tabela,
                                   qint64 idPedido);

    bool modoCaixa() const { return modoCaixa_; }

signals:
    void salvo(const PedidoItem &item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *construirChips();
    QWidget *construirModo();
    QWidget *construirQuantidade();
    QWidget *construirPreco();
    QWidget *construirAjuste(bool desconto);
    QWidget *construirPreview();
    void escolherEmbalagem(std::optional<int> indice);
    void escolherModoCaixa(bool caixa);
    void escolherModo(bool desconto, Modo modo);
    // Why an adjustment field's text is refused; empty when it is used, or hidden by its mode.
    QString motivoRecusa(const QLineEdit *campo) const;
    QList<QLineEdit *> camposAjuste() const;
    // The item as "Salvar" stores it; none while the quantity or the price does not read.
    std::optional<PedidoItem> itemDigitado() const;
    void somar(int delta);
    void salvar();
    void atualizar();
    QString unidade() const;
    double fracao() const { return produto_.fracaoQtde.value_or(0.0); }
    const ProdutoEmbalagem *embalagem() const;

    Produto produto_;
    PedidoItem item_;
    double precoSugerido_;
    QList<ProdutoEmbalagem> embalagens_;
    qint64 idPedido_;
    bool modoCaixa_ = false;
    std::optional<int> embalagemSelecionada_;
    Modo modoDesconto_ = Modo::nenhum;
    Modo modoAcrescimo_ = Modo::nenhum;

    QFrame *conteudo_ = nullptr;
    QButtonGroup *chips_ = nullptr;
    QWidget *modoWidget_ = nullptr;
    QPushButton *segUnidade_ = nullptr;
    QPushButton *segCaixa_ = nullptr;
    QLabel *info_ = nullptr;
    QLabel *rotuloQuantidade_ = nullptr;
    QLineEdit *quantidade_ = nullptr;
    QLabel *totalUnidades_ = nullptr;
    QLineEdit *preco_ = nullptr;
    QPushButton *segDesconto_[3] = {};
    QPushButton *segAcrescimo_[3] = {};
    QWidget *campoDescontoPercentual_ = nullptr;
    QWidget *campoDescontoValor_ = nullptr;
    QWidget *campoAcrescimoPercentual_ = nullptr;
    QWidget *campoAcrescimoValor_ = nullptr;
    QLineEdit *descontoPercentual_ = nullptr;
    QLineEdit *descontoValor_ = nullptr;
    QLineEdit *acrescimoPercentual_ = nullptr;
    QLineEdit *acrescimoValor_ = nullptr;
    // The red reason under each adjustment field, by field.
    QHash<QLineEdit *, QLabel *> errosAjuste_;
    QFrame *preview_ = nullptr;
    QLabel *previewSubtotal_ = nullptr;
    QLabel *previewDesconto_ = nullptr;
    QLabel *previewAcrescimo_ = nullptr;
    QWidget *previewDivisor_ = nullptr;
    QLabel *previewTotal_ = nullptr;
    QPlainTextEdit *observacoes_ = nullptr;
};
