#pragma once

#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "models/TipoPedido.h"

#include <QList>
#include <QString>

#include <array>
#include <compare>
#include <optional>

// What an order's update carries of what the seller can change, at the precision it is sent: the
// client, the branch, the price table, the date and time, the type, the payment form and
// condition, the nine money fields and every item's amounts to the cent (the amounts as sent,
// PedidoCalculosHelper::valoresEnviados), percentages, quantities and unit prices to 4 decimals,
// the notes trimmed (none as empty), the items in any order. Two orders with the
// same content are the same order to the server. Ids are given in one space per comparison: the
// order's own (a save against what was stored), or the ERP's (an order against the server's copy,
// SyncPedidosCopia).
struct PedidoConteudo {
    struct Item {
        std::optional<qint64> produto;
        qint64 quantidade = 0;          // 1/10000
        qint64 precoUnitario = 0;       // 1/10000
        qint64 precoNegociado = 0;      // 1/10000; the unit price when none was negotiated
        qint64 descontoPercentual = 0;  // 1/10000
        qint64 descontoValor = 0;       // cents, as the total
        qint64 acrescimoPercentual = 0; // 1/10000
        qint64 acrescimoValor = 0;
        qint64 valorTotal = 0;
        auto operator<=>(const Item &) const = default;
        bool operator==(const Item &) const = default;
    };

    std::optional<qint64> cliente;
    std::optional<qint64> codFilial;
    std::optional<qint64> tabelaPreco;
    QString data; // local time to the minute: the seller sets a day and a time of day
    TipoPedido tipo = TipoPedido::venda;
    std::optional<qint64> forma;
    std::optional<qint64> condicao;
    // valor_total, subtotal, desconto, desconto_percentual, acrescimo, acrescimo_percentual,
    // frete, seguro, outras_despesas: the amounts in cents, the two percentages (percentual())
    // in 1/10000.
    std::array<qint64, 9> valores{};
    static constexpr bool percentual(int campo) { return campo == 3 || campo == 5; }
    QString observacoes;
    QList<Item> itens; // sorted

    bool operator==(const PedidoConteudo &) const = default;

    // The order and its items in the order's own ids.
    static PedidoConteudo de(const Pedido &pedido, const QList<PedidoItem> &itens);

    // The precisions the content is compared at: money to the cent, percentages, quantities and
    // unit prices to 4 decimals (FinancialPrecision's rounding), as whole numbers.
    static qint64 centavos(double valor);
    static qint64 quatroDecimais(double valor);
    static QString minuto(const QDateTime &data);
    static QString texto(const std::optional<QString> &valor);
    // Sorts the items, so that a list only reordered reads the same.
    void ordenarItens();
};
