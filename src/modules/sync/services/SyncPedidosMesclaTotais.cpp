/*
 * Decides in which unit an order's own discount and increase are kept, percentage or R$, and makes
 * or copies the order's totals accordingly. ajuste settles the unit from one side's stored values
 * and items; chave and texto compare and word that result, and refazer calculates with it. refazer
 * works over the merged order, so its items, freight, insurance and other expenses must be in
 * place before the call. Nothing is kept between calls.
 */
#include "modules/sync/services/SyncPedidosMesclaTotais.h"

#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/order/PedidoGravacao.h"

#include <cmath>

namespace {

using Helper = PedidoCalculosHelper;
using Ajuste = SyncPedidosMesclaTotais::Ajuste;

bool aceito(double percentual) {
    return percentual > 0 && percentual <= 100;
}

// A percentage as one is typed: two decimals at most.
bool duasCasas(double percentual) {
    // The value comes scaled by 10,000, so the remainder by 100 is what lies past the second
    // decimal: 10.25 gives 102500 and passes, 3.3333 gives 33333 and fails.
    return PedidoConteudo::quatroDecimais(percentual) % 100 == 0;
}

} // namespace

SyncPedidosMesclaTotais::Ajuste SyncPedidosMesclaTotais::ajuste(const PedidoEnviado &lado, bool desconto) {
    const Pedido &p = lado.pedido;
    const Helper::AjustesPedido a = Helper::ajustesArmazenados(p, lado.itens);
    const std::optional<double> valor = desconto ? a.descontoValor : a.acrescimoValor;
    const double percentual = desconto ? p.descontoPercentual : p.acrescimoPercentual;
    if (!valor)
        return aceito(percentual) ? Ajuste{true, percentual} : Ajuste{};
    // On items of 200.00, 10% beside R$ 20.00 stays a percentage, while 10% beside R$ 19.99 is
    // read as an amount of 19.99.
    const bool comoPercentual =
        aceito(percentual) && duasCasas(percentual) &&
        PedidoConteudo::centavos(Helper::ajustePedido(Helper::calcularSubtotalItens(lado.itens), percentual,
                                                      std::nullopt)) == PedidoConteudo::centavos(*valor);
    return comoPercentual ? Ajuste{true, percentual} : Ajuste{false, *valor};
}

QList<qint64> SyncPedidosMesclaTotais::chave(const Ajuste &ajuste) {
    // The leading 1 or 0 keeps the units apart: 10% is {1, 100000} and R$ 10.00 is {0, 1000}, so
    // they never compare equal.
    if (ajuste.percentual)
        return {1, PedidoConteudo::quatroDecimais(ajuste.valor)};
    return {0, PedidoConteudo::centavos(ajuste.valor)};
}

QString SyncPedidosMesclaTotais::texto(const Ajuste &ajuste, const Ajuste &outro) {
    const bool nenhum = !ajuste.percentual && PedidoConteudo::centavos(ajuste.valor) == 0;
    if (ajuste.percentual || (nenhum && outro.percentual))
        return OrderNumberText::fixed(ajuste.valor, 2) + QLatin1Char('%');
    return OrderNumberText::reais(ajuste.valor);
}

void SyncPedidosMesclaTotais::refazer(PedidoEnviado &m, const PedidoEnviado &ladoDoDesconto,
                                      const PedidoEnviado &ladoDoAcrescimo) {
    Pedido &p = m.pedido;
    Helper::AjustesPedido ajustes{.frete = p.frete, .seguro = p.seguro, .outrasDespesas = p.outrasDespesas};
    // Each unit is judged over its own side's items: checked against the merged items, a
    // percentage could stop matching its amount and turn into R$.
    const Ajuste desconto = ajuste(ladoDoDesconto, true);
    const Ajuste acrescimo = ajuste(ladoDoAcrescimo, false);
    (desconto.percentual ? ajustes.descontoPercentual : ajustes.descontoValor) = desconto.valor;
    (acrescimo.percentual ? ajustes.acrescimoPercentual : ajustes.acrescimoValor) = acrescimo.valor;
    // Where the items go from 200.00 to 300.00 in the merge, a 10% discount becomes 30.00, while
    // one of R$ 20.00 stays 20.00.
    const PedidoGravacao::Valores v =
        PedidoGravacao::calcularValores(m.itens, ajustes, desconto.percentual, acrescimo.percentual);
    p.subtotal = v.subtotal;
    p.desconto = v.desconto;
    p.descontoPercentual = v.descontoPercentual;
    p.acrescimo = v.acrescimo;
    p.acrescimoPercentual = v.acrescimoPercentual;
    p.valorTotal = v.valorTotal;
}

void SyncPedidosMesclaTotais::deUmLado(PedidoEnviado &m, const PedidoEnviado &lado) {
    m.pedido.valorTotal = lado.pedido.valorTotal;
    m.pedido.subtotal = lado.pedido.subtotal;
    m.pedido.desconto = lado.pedido.desconto;
    m.pedido.descontoPercentual = lado.pedido.descontoPercentual;
    m.pedido.acrescimo = lado.pedido.acrescimo;
    m.pedido.acrescimoPercentual = lado.pedido.acrescimoPercentual;
}

bool SyncPedidosMesclaTotais::difere(const PedidoEnviado &a, const PedidoEnviado &b) {
    // Counted in whole cents: 100.00 and 100.02 pass as equal, 100.03 differs.
    return std::abs(PedidoConteudo::centavos(a.pedido.valorTotal) -
                    PedidoConteudo::centavos(b.pedido.valorTotal)) > 2;
}

bool SyncPedidosMesclaTotais::proprio(const PedidoEnviado &lado) {
    const Helper::ResumoPedido resumo =
        Helper::calcularResumo(lado.itens, Helper::ajustesArmazenados(lado.pedido, lado.itens));
    return std::abs(PedidoConteudo::centavos(resumo.total) -
                    PedidoConteudo::centavos(lado.pedido.valorTotal)) > 2;
}
