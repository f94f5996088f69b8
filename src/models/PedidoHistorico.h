#pragma once

#include "models/RowSchema.h"

// One recorded change of an order (its change log).
struct PedidoHistorico {
    std::optional<qint64> id{};
    qint64 idPedido = 0;
    std::optional<qint64> idPedVendaHadrel{}; // the order's ERP id at the time of the change
    QDateTime dataAlteracao{};
    QString tipoAlteracao{};
    std::optional<QString> campoAlterado{};
    std::optional<QString> valorAnterior{};
    std::optional<QString> valorNovo{};
    std::optional<QString> descricao{};
    QString origem{}; // where the change came from
    std::optional<QString> usuarioHadrel{};

    static const RowSchema<PedidoHistorico> &schema();
    static PedidoHistorico fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
