/*
 * Checks the Portuguese wording of a moment's age and of its full date and time. The relative form
 * is given both the moment and the present, so those cases do not depend on the real clock. The
 * absolute form converts to local time, and its UTC case needs a process zone three hours behind
 * UTC.
 */
#include "utils/DataHoraRelativa.h"

#include <gtest/gtest.h>

namespace {

// Saturday, the 1st of March 2025, at 09:05 local time.
const QDateTime kSabado(QDate(2025, 3, 1), QTime(9, 5));

TEST(DataHoraRelativaTest, CountsWholeUnitsTowardZero) {
    // Units are cut, not rounded: 7500 seconds is "há 2 horas". "Ontem" goes by elapsed time, from
    // 24 hours to just under 48, not by the calendar: 47:59 after Saturday 09:05 is Monday 09:04
    // and still "ontem". From seven full days on, the date itself is shown.
    const struct {
        qint64 segundosAtras;
        QString esperado;
    } cases[] = {
        {0, "há alguns segundos"},
        {59, "há alguns segundos"},
        {-3600, "há alguns segundos"}, // a time in the future
        {60, "há 1 minuto"},
        {61, "há 1 minuto"},
        {119, "há 1 minuto"},
        {120, "há 2 minutos"},
        {3599, "há 59 minutos"},
        {3600, "há 1 hora"},
        {2 * 3600 + 5 * 60, "há 2 horas"},
        {86399, "há 23 horas"},
        {86400, "ontem às 09:05"},
        {30 * 3600, "ontem às 09:05"},
        {47 * 3600 + 59 * 60, "ontem às 09:05"},
        {48 * 3600, "há 2 dias"},
        {3 * 86400, "há 3 dias"},
        {6 * 86400 + 86399, "há 6 dias"},
        {7 * 86400, "Sáb, 1 de Mar de 2025 às 09:05"},
        {8 * 86400, "Sáb, 1 de Mar de 2025 às 09:05"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.segundosAtras);
        EXPECT_EQ(DataHoraRelativa::formatarDataHora(kSabado, kSabado.addSecs(c.segundosAtras)), c.esperado);
    }
}

TEST(DataHoraRelativaTest, LongDateUsesOurOwnNamesInLocalTime) {
    // The rows cover all seven weekday names, and single-digit hours and minutes keep their
    // leading zero.
    const struct {
        QDateTime instante;
        QString data, hora;
    } cases[] = {
        {QDateTime(QDate(2025, 3, 2), QTime(0, 0)), "Dom, 2 de Mar de 2025", "00:00"},
        {QDateTime(QDate(2024, 1, 15), QTime(23, 59)), "Seg, 15 de Jan de 2024", "23:59"},
        {QDateTime(QDate(2024, 12, 31), QTime(7, 3)), "Ter, 31 de Dez de 2024", "07:03"},
        {QDateTime(QDate(2025, 8, 6), QTime(12, 0)), "Qua, 6 de Ago de 2025", "12:00"},
        {QDateTime(QDate(2025, 9, 11), QTime(12, 0)), "Qui, 11 de Set de 2025", "12:00"},
        {QDateTime(QDate(2025, 10, 3), QTime(12, 0)), "Sex, 3 de Out de 2025", "12:00"},
        // A UTC time (the bookkeeping may hold one) is shown as the seller's local time.
        {QDateTime(QDate(2025, 3, 1), QTime(12, 5), Qt::UTC), "Sáb, 1 de Mar de 2025", "09:05"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        EXPECT_EQ(DataHoraRelativa::formatarData(c.instante), c.data);
        EXPECT_EQ(DataHoraRelativa::formatarHora(c.instante), c.hora);
    }
}

} // namespace
