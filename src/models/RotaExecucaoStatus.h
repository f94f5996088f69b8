#pragma once

#include "models/RowSchema.h"

// The outcome at one client in one run (table rota_execucao_status); the schema keeps
// (id_execucao, id_cliente) unique.
struct RotaExecucaoStatus {
    std::optional<qint64> id{};
    qint64 idExecucao = 0;
    qint64 idCliente = 0;
    QString status{}; // as the route execution writes it: "com_pedido", "sem_pedido", "visitado", "pulado"
    QDateTime dataAtualizacao{};
    std::optional<QString> justificativa{}; // why a visit ended without an order

    static const RowSchema<RotaExecucaoStatus> &schema();
    static RotaExecucaoStatus fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
