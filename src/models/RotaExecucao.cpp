/*
 * Maps a run of a route to its row in rota_execucao and back, through the single column list that
 * schema() builds at its first call.
 */
#include "models/RotaExecucao.h"

using namespace rowmodel;

const RowSchema<RotaExecucao> &RotaExecucao::schema() {
    // Only finalizada has a Default, the same false its field starts with.
    static const RowSchema<RotaExecucao> schema(
        QStringLiteral("rota_execucao"),
        {
            column("id", &RotaExecucao::id),
            column("id_rota", &RotaExecucao::idRota),
            column("data_execucao", &RotaExecucao::dataExecucao),
            column("indice_atual", &RotaExecucao::indiceAtual),
            column("data_ultima_atualizacao", &RotaExecucao::dataUltimaAtualizacao),
            column("finalizada", &RotaExecucao::finalizada, Default{false}),
        });
    return schema;
}

RotaExecucao RotaExecucao::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap RotaExecucao::toMap() const {
    return schema().toMap(*this);
}
