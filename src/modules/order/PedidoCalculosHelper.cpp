/*
 * Works out the money of an order in layers. The raw parts of an item are taken to the cent, and
 * the item total, the sums, the summary and the document's rows are built on those cents;
 * calcularResumo adds the order-level adjustments. The discount and increase of a stored order
 * include what its items apply, so ajustesArmazenados first takes that share out, and
 * valoresEnviados passes the rest to calcularResumo, which adds the items' share again. The
 * functions keep no state between calls.
 */
#include "modules/order/PedidoCalculosHelper.h"

#include "modules/order/FinancialPrecision.h"

#include <algorithm>
#include <cmath>

namespace {

using Helper = PedidoCalculosHelper;

// A NaN fails the comparison as well, so it counts as not given.
bool dado(const std::optional<double> &valor) {
    return valor && *valor > 0.0;
}

bool percentualAceito(const std::optional<double> &percentual) {
    return dado(percentual) && *percentual <= 100.0;
}

double centavos(double valor) {
    return FinancialPrecision::roundToCents(valor);
}

// An item's parts as computed, before they are taken to the cent: how earlier versions kept
// them (an order they saved is read back with them, ajustesArmazenados).
Helper::AjustesItem ajustesCalculados(const Helper::ValoresItem &item) {
    Helper::AjustesItem ajustes;
    // Tested for presence and not with dado, because a negotiated price of 0 has to win over the
    // unit price.
    const double preco = item.precoNegociado ? *item.precoNegociado : item.precoUnitario;
    // The price is rounded before it is multiplied: 1000 units at 0.12344 count as 1000 × 0.1234 =
    // 123.40, not 123.44.
    ajustes.base = item.quantidade * FinancialPrecision::roundTo(preco);
    // On a base of 200.00, 10 % gives 20.00 even with an amount of 50.00 beside it; at 150 % the
    // percentage is passed over and the 50.00 counts.
    if (percentualAceito(item.descontoPercentual))
        ajustes.desconto = (*item.descontoPercentual / 100.0) * ajustes.base;
    else if (dado(item.descontoValor))
        ajustes.desconto = *item.descontoValor > ajustes.base ? ajustes.base : *item.descontoValor;
    // The increase is a share of the full base, not of the base less the discount, and an increase
    // given as an amount has no upper limit.
    if (percentualAceito(item.acrescimoPercentual))
        ajustes.acrescimo = (*item.acrescimoPercentual / 100.0) * ajustes.base;
    else if (dado(item.acrescimoValor))
        ajustes.acrescimo = *item.acrescimoValor;
    return ajustes;
}

// Sums of amounts to the cent carry the binary noise of their additions (0.1 + 0.2); taken to
// the cent again they are the exact sum.
double somar(const QList<PedidoItem> &itens, double Helper::AjustesItem::*parte) {
    // The items are rounded before they are added: three items with a base of 0.333 give 0.33 each
    // and 0.99 together, not 1.00. The member pointer picks which of the three parts is summed.
    double soma = 0.0;
    for (const PedidoItem &item : itens)
        soma += Helper::ajustesItem(Helper::valoresDe(item)).*parte;
    return centavos(soma);
}

} // namespace

PedidoCalculosHelper::ValoresItem PedidoCalculosHelper::valoresDe(const PedidoItem &item) {
    return {.quantidade = item.quantidade,
            .precoUnitario = item.precoUnitario,
            .precoNegociado = item.precoNegociado,
            .descontoPercentual = item.descontoPercentual,
            .descontoValor = item.descontoValor,
            .acrescimoPercentual = item.acrescimoPercentual,
            .acrescimoValor = item.acrescimoValor};
}

PedidoCalculosHelper::AjustesItem PedidoCalculosHelper::ajustesItem(const ValoresItem &item) {
    const AjustesItem calculados = ajustesCalculados(item);
    // Percentages were applied to the base before rounding: 3 × 3.3333 is 9.9999 and 10 % of it
    // 0.99999, which become 10.00 and 1.00 here.
    return {.base = centavos(calculados.base),
            .desconto = centavos(calculados.desconto),
            .acrescimo = centavos(calculados.acrescimo)};
}

double PedidoCalculosHelper::recalcularValorTotalItem(const ValoresItem &item) {
    const AjustesItem ajustes = ajustesItem(item);
    const double total = centavos((ajustes.base - ajustes.desconto) + ajustes.acrescimo);
    // On a base of 0 or more the discount cannot exceed the base, so it is a negative base that
    // brings the sum below 0.
    return total < 0.0 ? 0.0 : total;
}

std::optional<double> PedidoCalculosHelper::descontoValorAplicado(const PedidoItem &item) {
    if (percentualAceito(item.descontoPercentual) || !dado(item.descontoValor))
        return item.descontoValor;
    const double aplicado = ajustesItem(valoresDe(item)).desconto;
    // On a base of 10.00, an amount of 15.00 comes back as 10.00.
    return aplicado > 0.0 ? std::optional(aplicado) : std::nullopt;
}

double PedidoCalculosHelper::calcularSubtotalItens(const QList<PedidoItem> &itens) {
    return somar(itens, &AjustesItem::base);
}

double PedidoCalculosHelper::calcularDescontoItens(const QList<PedidoItem> &itens) {
    return somar(itens, &AjustesItem::desconto);
}

double PedidoCalculosHelper::calcularAcrescimoItens(const QList<PedidoItem> &itens) {
    return somar(itens, &AjustesItem::acrescimo);
}

double PedidoCalculosHelper::ajustePedido(double subtotal, std::optional<double> percentual,
                                          std::optional<double> valor) {
    // The amount is asked for first, the reverse of the item rule, so the two cannot share one
    // function: 5.00 beside 10 % of a subtotal of 200.00 gives 5.00 here, not 20.00.
    if (dado(valor))
        return centavos(*valor);
    if (percentualAceito(percentual))
        return centavos((*percentual / 100.0) * subtotal);
    return 0.0;
}

PedidoCalculosHelper::ResumoPedido PedidoCalculosHelper::calcularResumo(const QList<PedidoItem> &itens,
                                                                        const AjustesPedido &ajustes) {
    ResumoPedido resumo;
    resumo.subtotal = calcularSubtotalItens(itens);
    resumo.descontoItens = calcularDescontoItens(itens);
    resumo.acrescimoItens = calcularAcrescimoItens(itens);
    resumo.frete = centavos(ajustes.frete);
    resumo.seguro = centavos(ajustes.seguro);
    resumo.outrasDespesas = centavos(ajustes.outrasDespesas);
    const double despesas = resumo.frete + resumo.seguro + resumo.outrasDespesas;
    resumo.acrescimoPedido =
        ajustePedido(resumo.subtotal, ajustes.acrescimoPercentual, ajustes.acrescimoValor);
    // The order discount may take everything the order adds up to, expenses included, but no
    // more: it is lowered only as far as keeps the total at 0.
    const double semDescontoPedido = centavos(resumo.subtotal - resumo.descontoItens + resumo.acrescimoItens +
                                              resumo.acrescimoPedido + despesas);
    const double descontoPedido =
        ajustePedido(resumo.subtotal, ajustes.descontoPercentual, ajustes.descontoValor);
    // With a subtotal of 100.00, item discounts of 10.00 and freight of 15.00, the order comes to
    // 105.00 before its own discount. A discount of 120.00 is then lowered to 105.00, the
    // discounts add up to 115.00 and the total is 0. When the order is already below 0, the
    // discount becomes 0.
    const bool limitado = descontoPedido > std::max(0.0, semDescontoPedido);
    resumo.descontoPedido = limitado ? std::max(0.0, semDescontoPedido) : descontoPedido;
    resumo.totalDescontos = centavos(resumo.descontoItens + resumo.descontoPedido);
    resumo.totalAcrescimos = centavos(resumo.acrescimoItens + resumo.acrescimoPedido);
    resumo.total = centavos(resumo.subtotal - resumo.totalDescontos + resumo.totalAcrescimos + despesas);
    // The sum in another order can leave a crumb below 0 where the cap meant exactly 0.
    if (limitado && resumo.total < 0.0)
        resumo.total = 0.0;
    return resumo;
}

double PedidoCalculosHelper::calcularValorTotal(const QList<PedidoItem> &itens,
                                                const AjustesPedido &ajustes) {
    return calcularResumo(itens, ajustes).total;
}

PedidoCalculosHelper::AjustesPedido PedidoCalculosHelper::ajustesArmazenados(const Pedido &pedido,
                                                                             const QList<PedidoItem> &itens) {
    // An order saved by these rules holds each item's total as they give it; one an earlier
    // version saved holds its parts as computed, and its own part is read with those.
    bool peloCentavo = true;
    // One item whose stored total is off by 1e-6 or more makes the whole order read with unrounded
    // parts. The tolerance absorbs the noise of doubles, and an order without items stays with the
    // cent rules.
    for (const PedidoItem &item : itens)
        peloCentavo =
            peloCentavo && std::abs(item.valorTotal - recalcularValorTotalItem(valoresDe(item))) < 1e-6;
    double descontoItens = 0.0;
    double acrescimoItens = 0.0;
    for (const PedidoItem &item : itens) {
        // The items' share has to be rounded as it was when it went into the stored figures;
        // otherwise the difference in rounding could show up as a discount or increase of the
        // order itself.
        const AjustesItem a = peloCentavo ? ajustesItem(valoresDe(item)) : ajustesCalculados(valoresDe(item));
        descontoItens += a.desconto;
        acrescimoItens += a.acrescimo;
    }
    AjustesPedido ajustes{
        .frete = pedido.frete, .seguro = pedido.seguro, .outrasDespesas = pedido.outrasDespesas};
    // An earlier version's order kept its percentage of a subtotal not to the cent: its own part
    // is restated as that percentage of the subtotal to the cent, so the two agree.
    const double subtotal = calcularSubtotalItens(itens);
    // A stored discount of 25.00 with 10.00 from the items leaves 15.00 as the order's own. In an
    // order read with unrounded parts, 10 % of a subtotal of 99.99 is restated as 10.00, whatever
    // the stored amount says.
    const auto proprio = [&](double armazenado, double dosItens, double percentual) -> std::optional<double> {
        const double valor = !peloCentavo && percentualAceito(percentual)
                                 ? centavos(percentual / 100.0 * subtotal)
                                 : centavos(armazenado - dosItens);
        return valor > 0.0 ? std::optional(valor) : std::nullopt;
    };
    // The percentages stay absent in the result, so ajustePedido can only use these amounts.
    ajustes.descontoValor = proprio(pedido.desconto, descontoItens, pedido.descontoPercentual);
    ajustes.acrescimoValor = proprio(pedido.acrescimo, acrescimoItens, pedido.acrescimoPercentual);
    return ajustes;
}

PedidoCalculosHelper::ValoresEnviados PedidoCalculosHelper::valoresEnviados(const Pedido &pedido,
                                                                            const QList<PedidoItem> &itens) {
    const ResumoPedido r = calcularResumo(itens, ajustesArmazenados(pedido, itens));
    // The amounts sent cover items and order together, while the percentages are the order's own:
    // 10.00 off on the items and 15.00 off on the order go out as a discount of 25.00.
    ValoresEnviados valores{.subtotal = r.subtotal,
                            .desconto = r.totalDescontos,
                            .descontoPercentual = FinancialPrecision::roundTo(pedido.descontoPercentual),
                            .acrescimo = r.totalAcrescimos,
                            .acrescimoPercentual = FinancialPrecision::roundTo(pedido.acrescimoPercentual),
                            .frete = r.frete,
                            .seguro = r.seguro,
                            .outrasDespesas = r.outrasDespesas,
                            .valorTotal = r.total,
                            .itens = {}};
    // The position in the list is the only link between a total and its item.
    for (const PedidoItem &item : itens)
        valores.itens.append(recalcularValorTotalItem(valoresDe(item)));
    return valores;
}

PedidoCalculosHelper::LinhaDocumento PedidoCalculosHelper::linhaDocumento(const PedidoItem &item) {
    const AjustesItem ajustes = ajustesItem(valoresDe(item));
    // The increase is left out, so the two cells need not lead to the item's total: a gross value
    // of 100.00, a discount of 10.00 and an increase of 5.00 belong to a total of 95.00.
    return {.bruto = ajustes.base, .desconto = ajustes.desconto};
}

PedidoCalculosHelper::TotaisDocumento PedidoCalculosHelper::totaisDocumento(const QList<PedidoItem> &itens) {
    TotaisDocumento totais;
    for (const PedidoItem &item : itens) {
        const LinhaDocumento linha = linhaDocumento(item);
        totais.quantidade += item.quantidade;
        totais.bruto += linha.bruto;
        totais.desconto += linha.desconto;
        // This adds the stored item total, while the gross value and the discount are worked out
        // afresh from the item.
        totais.total += item.valorTotal;
    }
    // Sums of amounts to the cent, without the binary noise of their additions.
    totais.bruto = centavos(totais.bruto);
    totais.desconto = centavos(totais.desconto);
    totais.total = centavos(totais.total);
    // The quantity stays as summed, since it is not money and may need more than 2 decimals, as
    // 0.125 does.
    return totais;
}
