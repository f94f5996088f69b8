#pragma once

#include <QString>

#include <optional>

// The IBGE's federative units: the first two digits of an IBGE municipality code are the code
// of its state. Every lookup of a state abbreviation from a city code goes through here.
namespace EstadosIbge {

// The abbreviation of the state whose IBGE code is `codigo` (11 "RO" .. 53 "DF"), or none.
std::optional<QString> ufPorCodigoEstado(int codigo);

// The abbreviation of the state of an IBGE municipality code: the code's digits (anything else
// is skipped), the first two of them looked up above; none with fewer than two digits.
std::optional<QString> ufPorCodigoMunicipio(const QString &ibge);

} // namespace EstadosIbge
