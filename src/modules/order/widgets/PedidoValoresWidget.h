#pragma once

#include "modules/order/PedidoValoresTextos.h"
#include "widgets/ThemedIcon.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Where the seller types the order-level expenses (freight, insurance, other expenses) and the
// order-level discount and increase, each as % or R$. The texts live in the form's
// PedidoValoresTextos; the two panels ("Despesas Adicionais", "Desconto / Acréscimo") open and
// close by their headers and start closed. Typing a discount or increase empties its partner
// field, so only one of the pair holds text after an edit. A text the totals would not use (no
// number, a discount or increase below 0, a percentage above 100: ValorDigitado) stays as typed,
// with its reason in red at the foot of its panel, shown open or closed; the order's save refuses
// it too.
//
// Fields: txtFrete, txtSeguro, txtOutrasDespesas, txtDescontoPercentual, txtDescontoValor,
// txtAcrescimoPercentual, txtAcrescimoValor; headers headerDespesas and headerDescontos with
// the badges badgeDespesas and badgeDescontos; the reasons erroDespesas and erroDescontos.
class PedidoValoresWidget : public QWidget {
    Q_OBJECT
public:
    explicit PedidoValoresWidget(PedidoValoresTextos &textos, QWidget *parent = nullptr);

    // Run after every edit by the user (once per edit).
    std::function<void()> onValoresChanged;

    // A read-only order takes no values, since nothing of it is saved.
    void setSomenteLeitura(bool somenteLeitura);

    bool despesasExpandido() const { return despesasExpandido_; }
    bool descontosExpandido() const { return descontosExpandido_; }

private:
    struct Painel {
        QPushButton *header = nullptr;
        QLabel *badge = nullptr;
        QLabel *seta = nullptr;
        QWidget *conteudo = nullptr;
        QWidget *erro = nullptr;
        QLabel *erroTexto = nullptr;
        QList<PedidoValoresTextos::Campo> campos;
    };
    Painel criarPainel(const QString &nome, const QString &titulo, IconPainter icone, QWidget *conteudo,
                       QList<PedidoValoresTextos::Campo> campos);
    QWidget *conteudoDespesas();
    QWidget *conteudoDescontos();
    QWidget *caixaAjuste(const QString &titulo, const QColor &cor, IconPainter icone,
                         PedidoValoresTextos::Campo percentual, PedidoValoresTextos::Campo valor);
    QLineEdit *campo(QWidget *onde, PedidoValoresTextos::Campo campo, const QString &nome);
    void editado(PedidoValoresTextos::Campo campo, const QString &texto);
    void alternar(Painel &painel, bool &expandido);
    void refrescarCampos();
    void refrescarPaineis();
    void refrescarErro(Painel &painel);

    PedidoValoresTextos &textos_;
    QHash<int, QLineEdit *> campos_;
    Painel despesas_;
    Painel descontos_;
    bool despesasExpandido_ = false;
    bool descontosExpandido_ = false;
};
