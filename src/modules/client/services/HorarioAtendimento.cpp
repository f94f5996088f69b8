/*
 * Converts service hours between a pair of times and one stored text. Reading is all or nothing:
 * lerHora parses each side of the hyphen, and one bad side empties the whole interval.
 */
#include "modules/client/services/HorarioAtendimento.h"

#include <QStringList>

namespace {

std::optional<QTime> lerHora(const QString &parte) {
    const QStringList pecas = parte.trimmed().split(QLatin1Char(':'));
    if (pecas.size() != 2)
        return std::nullopt;
    bool horaOk = false;
    bool minutoOk = false;
    const int hora = pecas[0].trimmed().toInt(&horaOk, 10);
    const int minuto = pecas[1].trimmed().toInt(&minutoOk, 10);
    // QTime::isValid does the range check, so "24:00" and "12:60" are refused.
    if (!horaOk || !minutoOk || !QTime::isValid(hora, minuto, 0))
        return std::nullopt;
    return QTime(hora, minuto);
}

} // namespace

QString HorarioAtendimento::formatHorario(const std::optional<QTime> &inicio,
                                          const std::optional<QTime> &fim) {
    if (!inicio || !fim)
        return {};
    // Always two digits each, so "8:0 - 17:30" read and written back becomes "08:00-17:30".
    return inicio->toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
           fim->toString(QStringLiteral("HH:mm"));
}

HorarioAtendimento::Intervalo HorarioAtendimento::parseHorario(const std::optional<QString> &texto) {
    if (!texto || texto->isEmpty())
        return {};
    // A second hyphen gives three parts and voids the text, as in "08:00-12:00-14:00".
    const QStringList partes = texto->split(QLatin1Char('-'));
    if (partes.size() != 2)
        return {};
    const std::optional<QTime> inicio = lerHora(partes[0]);
    const std::optional<QTime> fim = lerHora(partes[1]);
    if (!inicio || !fim)
        return {};
    return {inicio, fim};
}
