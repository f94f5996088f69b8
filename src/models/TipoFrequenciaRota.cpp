/*
 * Translates route frequencies to and from their stored names with one table searched in both
 * directions, so the two cannot disagree.
 */
#include "models/TipoFrequenciaRota.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<TipoFrequenciaRota, const char *>, 4> kNames{{
    {TipoFrequenciaRota::nenhuma, "nenhuma"},
    {TipoFrequenciaRota::diaSemana, "diaSemana"},
    {TipoFrequenciaRota::aCadaXDias, "aCadaXDias"},
    {TipoFrequenciaRota::diaMes, "diaMes"},
}};

} // namespace

QString tipoFrequenciaRotaName(TipoFrequenciaRota tipo) {
    for (const auto &[value, name] : kNames)
        if (value == tipo)
            return QString::fromLatin1(name);
    // Reached only by a value outside the table, such as one cast from a number.
    return QStringLiteral("nenhuma");
}

std::optional<TipoFrequenciaRota> tipoFrequenciaRotaFromName(const QString &name) {
    for (const auto &[value, text] : kNames)
        if (name == QLatin1String(text))
            return value;
    return std::nullopt;
}

namespace rowmodel {

std::optional<TipoFrequenciaRota> ValueTraits<TipoFrequenciaRota>::read(const QVariant &value, ReadFlags) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // An unknown name gives none, just as a value that is not text does; column() then fails the
    // row unless tagged Lenient.
    return tipoFrequenciaRotaFromName(value.toString());
}

} // namespace rowmodel
