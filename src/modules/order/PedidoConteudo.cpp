/*
 * Reduces an order and its items to whole numbers and trimmed text, so that two orders can be
 * compared with == free of floating-point noise. de() takes the order's amounts and the line
 * totals from one valoresEnviados() result, rounds each number to its own precision and sorts the
 * items last.
 */
#include "modules/order/PedidoConteudo.h"

#include "modules/order/FinancialPrecision.h"
#include "modules/order/PedidoCalculosHelper.h"

#include <algorithm>
#include <cmath>

qint64 PedidoConteudo::centavos(double valor) {
    // In a double 0.29 * 100.0 is 28.999999999999996: llround makes it 29 where a plain cast would
    // give 28.
    return std::llround(FinancialPrecision::roundToCents(valor) * 100.0);
}

qint64 PedidoConteudo::quatroDecimais(double valor) {
    return std::llround(FinancialPrecision::roundTo(valor) * FinancialPrecision::kEscala);
}

QString PedidoConteudo::minuto(const QDateTime &data) {
    // An invalid date becomes an empty text, so two orders without a date still match.
    return data.isValid() ? data.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")) : QString();
}

QString PedidoConteudo::texto(const std::optional<QString> &valor) {
    return valor.value_or(QString()).trimmed();
}

void PedidoConteudo::ordenarItens() {
    // Item's defaulted <=> compares the fields as declared, so lines go by product first, those
    // without one ahead of the rest.
    std::sort(itens.begin(), itens.end());
}

PedidoConteudo PedidoConteudo::de(const Pedido &p, const QList<PedidoItem> &itens) {
    PedidoConteudo c;
    c.cliente = p.idCliente;
    c.codFilial = p.codFilial;
    c.tabelaPreco = p.idTabelaPreco;
    c.data = minuto(p.dataPedido);
    c.tipo = p.tipo;
    c.forma = p.idForma;
    c.condicao = p.idCondicao;
    // The amounts as the update carries them: the sums of the items as sent.
    const PedidoCalculosHelper::ValoresEnviados v = PedidoCalculosHelper::valoresEnviados(p, itens);
    // The positions are fixed by `valores` in the header: percentual() takes 3 and 5 as the
    // percentages, so a moved entry would be read at the wrong scale.
    c.valores = {centavos(v.valorTotal),    centavos(v.subtotal),
                 centavos(v.desconto),      quatroDecimais(v.descontoPercentual),
                 centavos(v.acrescimo),     quatroDecimais(v.acrescimoPercentual),
                 centavos(v.frete),         centavos(v.seguro),
                 centavos(v.outrasDespesas)};
    c.observacoes = texto(p.observacoes);
    for (qsizetype n = 0; n < itens.size(); ++n) {
        const PedidoItem &i = itens.at(n);
        // An absent optional takes its neutral value, so an item with no discount equals one with
        // a discount of 0.
        c.itens.append({.produto = i.idProduto,
                        .quantidade = quatroDecimais(i.quantidade),
                        .precoUnitario = quatroDecimais(i.precoUnitario),
                        .precoNegociado = quatroDecimais(i.precoNegociado.value_or(i.precoUnitario)),
                        .descontoPercentual = quatroDecimais(i.descontoPercentual.value_or(0)),
                        .descontoValor = centavos(i.descontoValor.value_or(0)),
                        .acrescimoPercentual = quatroDecimais(i.acrescimoPercentual.value_or(0)),
                        .acrescimoValor = centavos(i.acrescimoValor.value_or(0)),
                        .valorTotal = centavos(v.itens.value(n, i.valorTotal))});
    }
    c.ordenarItens();
    return c;
}
