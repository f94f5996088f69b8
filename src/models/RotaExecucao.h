#pragma once

#include "models/RowSchema.h"

// One run of a route (table rota_execucao). The route execution dates a run at 00:00:00 of its
// day, and the schema keeps (id_rota, data_execucao) unique: at most one run per route and day.
struct RotaExecucao {
    std::optional<qint64> id{};
    qint64 idRota = 0;
    QDateTime dataExecucao{};
    int indiceAtual = 0; // index, from 0, of the current stop in the route's ordered stops
    QDateTime dataUltimaAtualizacao{};
    bool finalizada = false; // NULL reads false

    static const RowSchema<RotaExecucao> &schema();
    static RotaExecucao fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
