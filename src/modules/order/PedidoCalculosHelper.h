#pragma once

#include "models/Pedido.h"
#include "models/PedidoItem.h"

#include <QList>

#include <optional>

// Every monetary rule of an order: the item total, the sums over the items and the order
// total. Pure functions. Money is kept to the cent, as the seller reads it and the upload sends
// it (FinancialPrecision::roundToCents): each part of an item (its base, its discount, its
// increase) is taken to the cent, the item's total is made of those parts, and every figure of
// the order is a sum of such amounts, so the items add up to the order's total exactly. Unit
// prices keep 4 decimals (FinancialPrecision::roundTo).
//
// Item level: the item's effective price is preco_negociado when present, else preco_unitario;
// its base is quantidade × roundTo(effective price). A percentage in (0, 100] of the base wins
// over the R$ amount (a percentage above 100 is ignored in favour of the amount); an R$ discount
// is capped at the base; the item total is base − discount + increase, 0 when negative.
//
// Order level: the R$ amount wins when above 0, else a percentage in (0, 100] of the items
// subtotal (above 100 it is ignored, as on an item: the order form refuses it). The total is
// subtotal − (item + order discounts) + (item + order increases) + freight + insurance + other
// expenses. The order discount is lowered only as far as needed to keep that total at 0: it may
// take the expenses too (an empty order with R$ 3 off and 10.00 of freight totals 7.00), never
// more than the whole.
//
// Absent optional values and values of 0 or below count as not given everywhere, except a
// negotiated price: a preco_negociado of 0 is a price (the item is given away), not "not given".
class PedidoCalculosHelper {
public:
    // What one item is made of; every field but the first two optional.
    struct ValoresItem {
        double quantidade = 0;
        double precoUnitario = 0;
        std::optional<double> precoNegociado{};
        std::optional<double> descontoPercentual{};
        std::optional<double> descontoValor{};
        std::optional<double> acrescimoPercentual{};
        std::optional<double> acrescimoValor{};
    };
    static ValoresItem valoresDe(const PedidoItem &item);

    // The base of an item and the discount and increase its total applies, each to the cent.
    struct AjustesItem {
        double base = 0;
        double desconto = 0;
        double acrescimo = 0;
    };
    static AjustesItem ajustesItem(const ValoresItem &item);

    // The item's total (its valor_total).
    static double recalcularValorTotalItem(const ValoresItem &item);

    // The item's desconto_valor as its total applies it: lowered to the base when above it (none
    // when the base is 0 or below); as it is when a percentage wins or there is none.
    static std::optional<double> descontoValorAplicado(const PedidoItem &item);

    // Sum of the item bases.
    static double calcularSubtotalItens(const QList<PedidoItem> &itens);
    // Sums of what the item totals apply, so that the item totals add up to
    // subtotal − item discounts + item increases exactly (items with a negative base aside).
    static double calcularDescontoItens(const QList<PedidoItem> &itens);
    static double calcularAcrescimoItens(const QList<PedidoItem> &itens);

    // One order-level adjustment, to the cent: valor when above 0, else percentual % of the
    // subtotal when percentual is in (0, 100], else 0. Not capped (calcularResumo lowers the
    // discount where the total would go below 0).
    static double ajustePedido(double subtotal, std::optional<double> percentual,
                               std::optional<double> valor);

    // The order-level values as the form holds them.
    struct AjustesPedido {
        std::optional<double> descontoPercentual{};
        std::optional<double> descontoValor{};
        std::optional<double> acrescimoPercentual{};
        std::optional<double> acrescimoValor{};
        double frete = 0;
        double seguro = 0;
        double outrasDespesas = 0;
    };

    // Every figure of the order summary; total is the order's valor_total.
    struct ResumoPedido {
        double subtotal = 0;
        double descontoItens = 0;
        double acrescimoItens = 0;
        double descontoPedido = 0; // lowered only as far as keeps the total at 0
        double acrescimoPedido = 0;
        double totalDescontos = 0;  // items + order
        double totalAcrescimos = 0; // items + order
        double frete = 0;
        double seguro = 0;
        double outrasDespesas = 0;
        double total = 0;
    };
    static ResumoPedido calcularResumo(const QList<PedidoItem> &itens, const AjustesPedido &ajustes);

    // The order's total (its valor_total): calcularResumo(...).total.
    static double calcularValorTotal(const QList<PedidoItem> &itens, const AjustesPedido &ajustes);

    // The order-level values a stored order was saved with: its own discount and increase in R$
    // (the stored desconto and acrescimo less what its items apply; none when 0 or below) and its
    // expenses. Its percentages are left out: the R$ amounts are what they came to. An order an
    // earlier version saved (item totals not to the cent) is read with its items' parts as that
    // version computed them, so its own part reads as it was typed; one it kept as a percentage in
    // (0, 100] is that percentage of the subtotal to the cent, so that the percentage and the
    // amount sent agree.
    static AjustesPedido ajustesArmazenados(const Pedido &pedido, const QList<PedidoItem> &itens);

    // An order's money as its upload carries it, the same as the order form's summary and save
    // give for it: calcularResumo over its items and ajustesArmazenados, every amount to the
    // cent, the percentages to 4 decimals as stored. For an order saved by these rules it is
    // the stored row to the cent; one an earlier version saved reads as a save would now store
    // it. The items add up: Σ itens − order discount + order increase + expenses = valorTotal,
    // and subtotal − desconto + acrescimo + expenses = valorTotal (items with a negative base
    // aside, whose total is 0).
    struct ValoresEnviados {
        double subtotal = 0;
        double desconto = 0; // items + order
        double descontoPercentual = 0;
        double acrescimo = 0; // items + order
        double acrescimoPercentual = 0;
        double frete = 0;
        double seguro = 0;
        double outrasDespesas = 0;
        double valorTotal = 0;
        QList<double> itens{}; // each item's total, in the list's order
    };
    static ValoresEnviados valoresEnviados(const Pedido &pedido, const QList<PedidoItem> &itens);

    // What the order document prints of an item: its gross value (quantity × effective price) and
    // the discount its total applies, each to the cent (ajustesItem).
    struct LinhaDocumento {
        double bruto = 0;
        double desconto = 0;
    };
    static LinhaDocumento linhaDocumento(const PedidoItem &item);
    // The document's totals row: the sums of its lines' cells (the quantities, the gross values,
    // the discounts and the item totals), so that the row adds up what it stands under.
    struct TotaisDocumento {
        double quantidade = 0;
        double bruto = 0;
        double desconto = 0;
        double total = 0;
    };
    static TotaisDocumento totaisDocumento(const QList<PedidoItem> &itens);
};
