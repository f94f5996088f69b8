/*
 * Checks both directions of the opening-hours text: reading a stored "start-end" value into an
 * Intervalo and writing two times back as text. Neither direction requires the first time to be
 * earlier, so "18:00-07:15" is valid.
 */
#include "modules/client/services/HorarioAtendimento.h"

#include <gtest/gtest.h>

namespace {

using HorarioAtendimento::Intervalo;

TEST(HorarioAtendimentoTest, ParsesStoredValues) {
    const Intervalo vazio;
    const Intervalo oitoAs1730{QTime(8, 0), QTime(17, 30)};
    // Spaces around a time and leading zeros are optional, but there must be exactly two times,
    // each with an hour and a minute in range. Otherwise the whole value becomes empty, even if
    // one half is readable, as in "aa:00-17:30".
    const struct {
        std::optional<QString> texto;
        Intervalo esperado;
    } cases[] = {
        {"08:00-17:30", oitoAs1730},
        {"8:0-17:30", oitoAs1730},
        {" 08:00 - 17:30 ", oitoAs1730},
        {"18:00-07:15", {QTime(18, 0), QTime(7, 15)}},
        {std::nullopt, vazio},
        {"", vazio},
        {"8h-17h", vazio},
        {"08:00", vazio},
        {"1:2:3-4:5", vazio},
        {"08:00-17:30-19:00", vazio},
        {"aa:00-17:30", vazio},
        {"24:00-17:30", vazio},
        {"08:60-17:30", vazio},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HorarioAtendimento::parseHorario(c.texto), c.esperado)
            << c.texto.value_or("<none>").toStdString();
}

TEST(HorarioAtendimentoTest, FormatsBothTimesOrNothing) {
    EXPECT_EQ(HorarioAtendimento::formatHorario(QTime(8, 0), QTime(17, 30)), "08:00-17:30");
    EXPECT_EQ(HorarioAtendimento::formatHorario(QTime(18, 5), QTime(7, 0)), "18:05-07:00") << "not compared";
    EXPECT_EQ(HorarioAtendimento::formatHorario(QTime(8, 0), std::nullopt), "");
    EXPECT_EQ(HorarioAtendimento::formatHorario(std::nullopt, QTime(8, 0)), "");
}

} // namespace
