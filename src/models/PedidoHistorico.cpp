/*
 * Maps one entry of an order's change log to and from its historico_pedidos row, with a single
 * column list behind both directions.
 */
#include "models/PedidoHistorico.h"

using namespace rowmodel;

const RowSchema<PedidoHistorico> &PedidoHistorico::schema() {
    // The value before and the value after are both optional text, whatever the type of the
    // changed field, so a reader converts them itself. id_pedido is a plain member while the ERP
    // id may be none, which lets an order without an ERP id have a log.
    static const RowSchema<PedidoHistorico> schema(
        QStringLiteral("historico_pedidos"),
        {
            column("id", &PedidoHistorico::id),
            column("id_pedido", &PedidoHistorico::idPedido),
            column("id_ped_venda_hadrel", &PedidoHistorico::idPedVendaHadrel),
            column("data_alteracao", &PedidoHistorico::dataAlteracao),
            column("tipo_alteracao", &PedidoHistorico::tipoAlteracao),
            column("campo_alterado", &PedidoHistorico::campoAlterado),
            column("valor_anterior", &PedidoHistorico::valorAnterior),
            column("valor_novo", &PedidoHistorico::valorNovo),
            column("descricao", &PedidoHistorico::descricao),
            column("origem", &PedidoHistorico::origem),
            column("usuario_hadrel", &PedidoHistorico::usuarioHadrel),
        });
    return schema;
}

PedidoHistorico PedidoHistorico::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap PedidoHistorico::toMap() const {
    return schema().toMap(*this);
}
