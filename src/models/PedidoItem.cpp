/*
 * Maps one order line to and from its pedidos_itens row. Both directions share the column list of
 * schema(), which is built once; nothing is calculated here, so valorTotal is stored and read as
 * given.
 */
#include "models/PedidoItem.h"

using namespace rowmodel;

const RowSchema<PedidoItem> &PedidoItem::schema() {
    // No column here has a Default, unlike the amounts in Pedido. Adding Default{0.0} to
    // desconto_valor, for example, would turn a discount that was not given into a discount of 0,
    // and the pricing rules could no longer tell the two apart.
    static const RowSchema<PedidoItem> schema(
        QStringLiteral("pedidos_itens"),
        {
            column("id", &PedidoItem::id),
            column("id_pedido", &PedidoItem::idPedido),
            column("id_produto", &PedidoItem::idProduto),
            column("quantidade", &PedidoItem::quantidade, IntegerAsReal{}),
            column("preco_unitario", &PedidoItem::precoUnitario, IntegerAsReal{}),
            column("preco_negociado", &PedidoItem::precoNegociado, IntegerAsReal{}),
            column("desconto_percentual", &PedidoItem::descontoPercentual, IntegerAsReal{}),
            column("desconto_valor", &PedidoItem::descontoValor, IntegerAsReal{}),
            column("acrescimo_percentual", &PedidoItem::acrescimoPercentual, IntegerAsReal{}),
            column("acrescimo_valor", &PedidoItem::acrescimoValor, IntegerAsReal{}),
            column("valor_frete", &PedidoItem::valorFrete, IntegerAsReal{}),
            column("valor_seguro", &PedidoItem::valorSeguro, IntegerAsReal{}),
            column("valor_outras_despesas", &PedidoItem::valorOutrasDespesas, IntegerAsReal{}),
            column("valor_total", &PedidoItem::valorTotal, IntegerAsReal{}),
            column("observacoes", &PedidoItem::observacoes),
        });
    return schema;
}

PedidoItem PedidoItem::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap PedidoItem::toMap() const {
    return schema().toMap(*this);
}
