/*
 * Turns the time elapsed between two instants into a short Portuguese phrase. The distance is
 * counted in whole minutes, hours and days, and the largest unit that fits picks the wording; from
 * seven days on the text is a date built from the fixed name tables. Texts that name a date or
 * clock time convert to local time first.
 */
#include "utils/DataHoraRelativa.h"

#include <QStringList>

namespace {

// Callers pass 1 or more: 1 gives "há 1 hora", 2 gives "há 2 horas".
QString plural(qint64 n, const char *unidade) {
    return QStringLiteral("há %1 %2%3")
        .arg(n)
        .arg(QLatin1String(unidade))
        .arg(n >= 2 ? QStringLiteral("s") : QString());
}

} // namespace

QString DataHoraRelativa::formatarDataHora(const QDateTime &instante, const QDateTime &agora) {
    // An invalid date-time makes secsTo() return 0, so the answer is "há alguns segundos" and
    // formatarData() is not reached.
    const qint64 segundos = instante.secsTo(agora);
    // Integer division truncates toward zero, so a time in the future gives zero or less.
    const qint64 minutos = segundos / 60;
    const qint64 horas = segundos / 3600;
    const qint64 dias = segundos / 86400;
    if (minutos < 1)
        return QStringLiteral("há alguns segundos");
    // Days are blocks of 86400 elapsed seconds, not calendar dates: 90000 s gives horas 25 and
    // dias 1, hence "ontem às".
    if (horas >= 1 && dias >= 1) {
        if (dias == 1)
            return QStringLiteral("ontem às ") + formatarHora(instante);
        if (dias > 6)
            return formatarData(instante) + QStringLiteral(" às ") + formatarHora(instante);
        return plural(dias, "dia");
    }
    if (horas >= 1)
        return plural(horas, "hora");
    return plural(minutos, "minuto");
}

// Needs a valid instant: an invalid date has month 0, which would index the month table at -1.
QString DataHoraRelativa::formatarData(const QDateTime &instante) {
    static const QStringList dias = {QStringLiteral("Dom"), QStringLiteral("Seg"), QStringLiteral("Ter"),
                                     QStringLiteral("Qua"), QStringLiteral("Qui"), QStringLiteral("Sex"),
                                     QStringLiteral("Sáb")};
    static const QStringList meses = {QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"),
                                      QStringLiteral("Abr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                      QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Set"),
                                      QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    const QDate data = instante.toLocalTime().date();
    // Qt counts Monday as 1 and Sunday as 7; the table starts on Sunday.
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(dias.at(data.dayOfWeek() % 7))
        .arg(data.day())
        .arg(meses.at(data.month() - 1))
        .arg(data.year(), 4, 10, QLatin1Char('0'));
}

QString DataHoraRelativa::formatarHora(const QDateTime &instante) {
    return instante.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}
