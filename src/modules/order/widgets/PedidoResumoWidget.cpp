/*
 * Builds the rows of the order summary once and afterwards changes only their texts and
 * visibility. The constructor adds each row through adicionarLinha, which registers it in linhas_
 * under a key. atualizar takes the figures from calcularResumo and passes them row by row to
 * mostrar, which finds the row by that same key. The keys must therefore match between the
 * constructor and atualizar.
 */
#include "modules/order/widgets/PedidoResumoWidget.h"

#include "modules/order/OrderNumberText.h"
#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/ThemeMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace OrderUi;

PedidoResumoWidget::PedidoResumoWidget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pedidoResumo"));
    // Must exist before the first adicionarLinha, which casts the widget's layout to QVBoxLayout
    // and appends to it.
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(ThemeMetrics::kSpaceXs);
    const QString vermelhoTexto = QStringLiteral("color: %1;").arg(css(vermelho()));
    const QString verdeTexto = QStringLiteral("color: %1;").arg(css(verde()));
    const QString negrito = QStringLiteral(" font-weight: 700;");
    // The order of these calls is the order on screen; the divider goes in between, just above the
    // total.
    adicionarLinha(QStringLiteral("subtotal"), tr("Subtotal:"), {});
    adicionarLinha(QStringLiteral("descontoItens"), tr("Desconto Itens:"), vermelhoTexto);
    adicionarLinha(QStringLiteral("descontoPedido"), tr("Desconto Pedido:"), vermelhoTexto + negrito);
    adicionarLinha(QStringLiteral("acrescimoItens"), tr("Acréscimo Itens:"), verdeTexto);
    adicionarLinha(QStringLiteral("acrescimoPedido"), tr("Acréscimo Pedido:"), verdeTexto + negrito);
    adicionarLinha(QStringLiteral("totalDescontos"), tr("Total Descontos:"), vermelhoTexto + negrito);
    adicionarLinha(QStringLiteral("totalAcrescimos"), tr("Total Acréscimos:"), verdeTexto + negrito);
    adicionarLinha(QStringLiteral("frete"), tr("Frete:"), {});
    adicionarLinha(QStringLiteral("seguro"), tr("Seguro:"), {});
    adicionarLinha(QStringLiteral("outrasDespesas"), tr("Outras Despesas:"), {});
    coluna->addWidget(divisor(this));
    adicionarLinha(QStringLiteral("total"), tr("Total:"),
                   verdeTexto + negrito + QStringLiteral(" font-size: 20px;"), true);
    // Runs last, when all rows are registered. With no items and default adjustments it puts the
    // rows in a defined state before the form supplies an order.
    atualizar({}, {});
}

void PedidoResumoWidget::adicionarLinha(const QString &chave, const QString &rotuloTexto,
                                        const QString &estiloValor, bool grande) {
    auto *linha = new QWidget(this);
    linha->setObjectName(QStringLiteral("resumo_") + chave);
    auto *layout = new QHBoxLayout(linha);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *rotuloLabel =
        rotulo(rotuloTexto, grande ? QStringLiteral("font-weight: 700; font-size: 18px;") : QString(), linha);
    rotuloLabel->setObjectName(QStringLiteral("rotulo"));
    QLabel *valor = rotulo({}, estiloValor, linha);
    valor->setObjectName(QStringLiteral("valor"));
    layout->addWidget(rotuloLabel);
    layout->addStretch(1);
    layout->addWidget(valor);
    static_cast<QVBoxLayout *>(this->layout())->addWidget(linha);
    linhas_.insert(chave, {linha, valor});
}

// The key must have been added by adicionarLinha: operator[] would insert a Linha with null
// pointers for an unknown one, and the next line would use them. Clearing the text of a hidden row
// is what lets valor() report it as empty.
void PedidoResumoWidget::mostrar(const QString &chave, bool visivel, const QString &texto) {
    const Linha &linha = linhas_[chave];
    linha.widget->setVisible(visivel);
    linha.valor->setText(visivel ? texto : QString());
}

void PedidoResumoWidget::atualizar(const QList<PedidoItem> &itens,
                                   const PedidoCalculosHelper::AjustesPedido &ajustes) {
    const auto r = PedidoCalculosHelper::calcularResumo(itens, ajustes);
    // The sign is plain text put before the amount, which fits because these rows show only for
    // values above 0. The text is also built for a zero value, and mostrar then discards it.
    const auto menos = [](double v) { return QStringLiteral("- ") + OrderNumberText::reais(v); };
    const auto mais = [](double v) { return QStringLiteral("+ ") + OrderNumberText::reais(v); };
    mostrar(QStringLiteral("subtotal"), true, OrderNumberText::reais(r.subtotal));
    mostrar(QStringLiteral("descontoItens"), r.descontoItens > 0, menos(r.descontoItens));
    mostrar(QStringLiteral("descontoPedido"), r.descontoPedido > 0, menos(r.descontoPedido));
    mostrar(QStringLiteral("acrescimoItens"), r.acrescimoItens > 0, mais(r.acrescimoItens));
    mostrar(QStringLiteral("acrescimoPedido"), r.acrescimoPedido > 0, mais(r.acrescimoPedido));
    // Only the larger of the two totals shows, the increases on a tie.
    const bool algum = r.totalDescontos > 0 || r.totalAcrescimos > 0;
    // Discounts of 30 against increases of 20 show only totalDescontos; 10 against 10 shows only
    // totalAcrescimos; with both at 0, algum is false and neither row shows.
    const bool descontosMaiores = r.totalDescontos > r.totalAcrescimos;
    mostrar(QStringLiteral("totalDescontos"), algum && descontosMaiores, menos(r.totalDescontos));
    mostrar(QStringLiteral("totalAcrescimos"), algum && !descontosMaiores, mais(r.totalAcrescimos));
    mostrar(QStringLiteral("frete"), r.frete > 0, mais(r.frete));
    mostrar(QStringLiteral("seguro"), r.seguro > 0, mais(r.seguro));
    mostrar(QStringLiteral("outrasDespesas"), r.outrasDespesas > 0, mais(r.outrasDespesas));
    mostrar(QStringLiteral("total"), true, OrderNumberText::reais(r.total));
}

// Uses constFind so that an unknown key returns an empty string and adds nothing to linhas_.
QString PedidoResumoWidget::valor(const QString &linha) const {
    const auto found = linhas_.constFind(linha);
    return found == linhas_.constEnd() ? QString() : found->valor->text();
}
