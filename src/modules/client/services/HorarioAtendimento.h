#pragma once

#include <QString>
#include <QTime>

#include <optional>

// The client's preferred service hours, kept as one text "HH:MM-HH:MM" (start, then end) in
// clientes.horario_atendimento. The value stays in the application; the ERP never sees it.
namespace HorarioAtendimento {

struct Intervalo {
    std::optional<QTime> inicio;
    std::optional<QTime> fim;
    bool operator==(const Intervalo &) const = default;
};

// "08:00-17:30"; the empty text when either time is missing. The two are not compared: an end
// before the start is kept as given.
QString formatHorario(const std::optional<QTime> &inicio, const std::optional<QTime> &fim);

// Both times of a stored value, or neither when the text is absent, empty or malformed. Hours and
// minutes may have one digit and blanks around them ("8:0 - 17:30"); a value outside 00:00..23:59
// counts as malformed.
Intervalo parseHorario(const std::optional<QString> &texto);

} // namespace HorarioAtendimento
