#include "modules/order/PedidoCalculosHelper.h"

#include "modules/order/FinancialPrecision.h"

#include <algorithm>

namespace {

bool dado(const std::optional<double> &valor) {
    return valor && *valor > 0.0;
}

bool percentualAceito(const std::optional<double> &percentual) {
    return dado(percentual) && *percentual <= 100.0;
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
    AjustesItem ajustes;
    const double preco = item.precoNegociado ? *item.precoNegociado : item.precoUnitario;
    ajustes.base = item.quantidade * FinancialPrecision::roundTo(preco);
    if (percentualAceito(item.descontoPercentual))
        ajustes.desconto = (*item.descontoPercentual / 100.0) * ajustes.base;
    else if (dado(item.descontoValor))
        ajustes.desconto = *item.descontoValor > ajustes.base ? ajustes.base : *item.descontoValor;
    if (percentualAceito(item.acrescimoPercentual))
        ajustes.acrescimo = (*item.acrescimoPercentual / 100.0) * ajustes.base;
    else if (dado(item.acrescimoValor))
        ajustes.acrescimo = *item.acrescimoValor;
    return ajustes;
}

double PedidoCalculosHelper::recalcularValorTotalItem(const ValoresItem &item) {
    const AjustesItem ajustes = ajustesItem(item);
    const double total = (ajustes.base - ajustes.desconto) + ajustes.acrescimo;
    return total < 0.0 ? 0.0 : total;
}

std::optional<double> PedidoCalculosHelper::descontoValorAplicado(const PedidoItem &item) {
    if (percentualAceito(item.descontoPercentual) || !dado(item.descontoValor))
        return item.descontoValor;
    const double aplicado = ajustesItem(valoresDe(item)).desconto;
    return aplicado > 0.0 ? std::optional(aplicado) : std::nullopt;
}

double PedidoCalculosHelper::calcularSubtotalItens(const QList<PedidoItem> &itens) {
    double soma = 0.0;
    for (const PedidoItem &item : itens)
        soma += ajustesItem(valoresDe(item)).base;
    return soma;
}

double PedidoCalculosHelper::calcularDescontoItens(const QList<PedidoItem> &itens) {
    double soma = 0.0;
    for (const PedidoItem &item : itens)
        soma += ajustesItem(valoresDe(item)).desconto;
    return soma;
}

double PedidoCalculosHelper::calcularAcrescimoItens(const QList<PedidoItem> &itens) {
    double soma = 0.0;
    for (const PedidoItem &item : itens)
        soma += ajustesItem(valoresDe(item)).acrescimo;
    return soma;
}

double PedidoCalculosHelper::ajustePedido(double subtotal, std::optional<double> percentual,
                                          std::optional<double> valor) {
    if (dado(valor))
        return *valor;
    if (percentualAceito(percentual))
        return (*percentual / 100.0) * subtotal;
    return 0.0;
}

PedidoCalculosHelper::ResumoPedido PedidoCalculosHelper::calcularResumo(const QList<PedidoItem> &itens,
                                                                        const AjustesPedido &ajustes) {
    ResumoPedido resumo;
    for (const PedidoItem &item : itens) {
        const AjustesItem a = ajustesItem(valoresDe(item));
        resumo.subtotal += a.base;
        resumo.descontoItens += a.desconto;
        resumo.acrescimoItens += a.acrescimo;
    }
    resumo.acrescimoPedido =
        ajustePedido(resumo.subtotal, ajustes.acrescimoPercentual, ajustes.acrescimoValor);
    // The order discount may take everything the order adds up to, expenses included, but no
    // more: it is lowered only as far as keeps the total at 0.
    const double semDescontoPedido = resumo.subtotal - resumo.descontoItens + resumo.acrescimoItens +
                                     resumo.acrescimoPedido + ajustes.frete + ajustes.seguro +
                                     ajustes.outrasDespesas;
    const double descontoPedido =
        ajustePedido(resumo.subtotal, ajustes.descontoPercentual, ajustes.descontoValor);
    const bool limitado = descontoPedido > std::max(0.0, semDescontoPedido);
    resumo.descontoPedido = limitado ? std::max(0.0, semDescontoPedido) : descontoPedido;
    resumo.totalDescontos = resumo.descontoItens + resumo.descontoPedido;
    resumo.totalAcrescimos = resumo.acrescimoItens + resumo.acrescimoPedido;
    resumo.frete = ajustes.frete;
    resumo.seguro = ajustes.seguro;
    resumo.outrasDespesas = ajustes.outrasDespesas;
    resumo.total = resumo.subtotal - resumo.totalDescontos + resumo.totalAcrescimos + ajustes.frete +
                   ajustes.seguro + ajustes.outrasDespesas;
    // The sum in another order can leave a crumb below 0 where the cap meant exactly 0.
    if (limitado && resumo.total < 0.0)
        resumo.total = 0.0;
    return resumo;
}

double PedidoCalculosHelper::calcularValorTotal(const QList<PedidoItem> &itens,
                                                const AjustesPedido &ajustes) {
    return calcularResumo(itens, ajustes).total;
}

double PedidoCalculosHelper::valorBrutoDocumento(const PedidoItem &item) {
    return item.quantidade * (item.precoNegociado ? *item.precoNegociado : item.precoUnitario);
}

double PedidoCalculosHelper::descontoDocumento(const PedidoItem &item) {
    if (item.descontoValor)
        return *item.descontoValor;
    return item.descontoPercentual.value_or(0.0) / 100.0 * valorBrutoDocumento(item);
}

PedidoCalculosHelper::TotaisDocumento PedidoCalculosHelper::totaisDocumento(const QList<PedidoItem> &itens) {
    TotaisDocumento totais;
    for (const PedidoItem &item : itens) {
        const double bruto = valorBrutoDocumento(item);
        totais.quantidade += item.quantidade;
        totais.bruto += bruto;
        totais.desconto += bruto - item.valorTotal;
        totais.total += item.valorTotal;
    }
    return totais;
}
