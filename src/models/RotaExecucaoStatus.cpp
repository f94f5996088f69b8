/*
 * Maps the outcome of a visit to its row in rota_execucao_status and back, through the column list
 * in schema().
 */
#include "models/RotaExecucaoStatus.h"

using namespace rowmodel;

const RowSchema<RotaExecucaoStatus> &RotaExecucaoStatus::schema() {
    // The status is mapped as plain text with no list of names, so another outcome needs no change
    // here.
    static const RowSchema<RotaExecucaoStatus> schema(
        QStringLiteral("rota_execucao_status"),
        {
            column("id", &RotaExecucaoStatus::id),
            column("id_execucao", &RotaExecucaoStatus::idExecucao),
            column("id_cliente", &RotaExecucaoStatus::idCliente),
            column("status", &RotaExecucaoStatus::status),
            column("data_atualizacao", &RotaExecucaoStatus::dataAtualizacao),
            column("justificativa", &RotaExecucaoStatus::justificativa),
        });
    return schema;
}

RotaExecucaoStatus RotaExecucaoStatus::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap RotaExecucaoStatus::toMap() const {
    return schema().toMap(*this);
}
