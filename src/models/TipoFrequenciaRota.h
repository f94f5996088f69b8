#pragma once

#include "models/RowSchema.h"

#include <QString>

#include <optional>

// How often a route repeats. Stored in rotas.tipo_frequencia as the value's name, exactly as
// written here (case counts).
enum class TipoFrequenciaRota {
    nenhuma,    // no recurrence
    diaSemana,  // every week on dia_semana
    aCadaXDias, // every intervalo_dias days counted from data_inicio
    diaMes,     // every month on dia_mes
};

QString tipoFrequenciaRotaName(TipoFrequenciaRota tipo);
// None for any text that is not exactly one of the four names.
std::optional<TipoFrequenciaRota> tipoFrequenciaRotaFromName(const QString &name);

namespace rowmodel {
// Only the exact names read; the column declares what anything else reads as.
template <> struct ValueTraits<TipoFrequenciaRota> {
    static constexpr const char *kind = "frequência de rota";
    static std::optional<TipoFrequenciaRota> read(const QVariant &value, ReadFlags flags);
    static QVariant write(TipoFrequenciaRota value) { return tipoFrequenciaRotaName(value); }
};
} // namespace rowmodel
