#pragma once

#include <QDateTime>
#include <QString>

// The home screen's texts for the time of the last synchronisation. Weekday and month names
// are our own short Portuguese forms, not the locale's, so the line reads the same everywhere.
class DataHoraRelativa {
public:
    // "há alguns segundos" (also for a time in the future), "há 5 minutos", "há 2 horas",
    // "ontem às 09:05" (24 to 47 hours ago), "há 3 dias", and from 7 days on the long date.
    // Units are whole and counted toward zero.
    static QString formatarDataHora(const QDateTime &instante, const QDateTime &agora);
    // "Sáb, 1 de Mar de 2025", in local time.
    static QString formatarData(const QDateTime &instante);
    // "09:05", in local time.
    static QString formatarHora(const QDateTime &instante);
};
