/*
 * Checks when a route is next due and how the four route models convert to and from stored rows.
 * The date cases pair a Rota with a fixed day, put that day in a ManualClock and compare the
 * result of calcularProximaExecucao() with a date worked out by hand, or with none. A separate
 * case gives the clock in UTC to show that the local date decides. The row tests start from one
 * valid row per table, overwrite a column, and look at what toMap() writes back or at the
 * RowConversionError that fromMap() throws.
 */
#include "models/Rota.h"
#include "models/RotaCliente.h"
#include "models/RotaExecucao.h"
#include "models/RotaExecucaoStatus.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Tipo = TipoFrequenciaRota;

// The clock stands in the afternoon, so that a rule taking the time of day for the date shows.
ManualClock clockAt(const QDate &hoje) {
    // Without a zone argument the QDateTime is in local time, so its date is the given day
    // wherever the test runs.
    return ManualClock(QDateTime(hoje, QTime(15, 30)));
}

TEST(RouteModelsTest, NextRunDateFollowsTheFrequencyRule) {
    // Weekdays count from Monday as 1, so this Wednesday is day 3 in the cases below.
    const QDate quarta(2025, 3, 5); // a Wednesday
    struct Case {
        const char *what;
        QDate hoje;
        // Fields a case does not name keep the defaults of Rota, so an absent weekday, interval or
        // start is an unset optional.
        Rota rota;
        std::optional<QDate> expected;
    };
    // Starts are at midnight unless a case passes a time, as the one at 23:59 does to show that
    // the time is ignored.
    const auto inicio = [](int y, int m, int d, QTime t = QTime(0, 0)) {
        return QDateTime(QDate(y, m, d), t);
    };
    // A run is never due today when the rule's own day is today: weekday 3 on a Wednesday gives
    // the 12th, a week on. An interval counts from the start: 1 March plus 7 is the 8th. A start 3
    // days ahead with interval 7 gives start plus 7, the 15th, while a start 10 days ahead is
    // itself the next run. Monthly days shorten to the month's length, so 31 on 30 April gives
    // that same day, whereas 31 on 31 January moves to 28 February.
    const Case cases[] = {
        {"no recurrence",
         quarta,
         {.tipoFrequencia = Tipo::nenhuma, .diaSemana = 3, .diaMes = 10},
         std::nullopt},

        {"weekly, today's weekday goes a week ahead",
         quarta,
         {.tipoFrequencia = Tipo::diaSemana, .diaSemana = 3},
         QDate(2025, 3, 12)},
        {"weekly, Sunday as 0",
         quarta,
         {.tipoFrequencia = Tipo::diaSemana, .diaSemana = 0},
         QDate(2025, 3, 9)},
        {"weekly, Sunday as 7",
         quarta,
         {.tipoFrequencia = Tipo::diaSemana, .diaSemana = 7},
         QDate(2025, 3, 9)},
        {"weekly, Monday", quarta, {.tipoFrequencia = Tipo::diaSemana, .diaSemana = 1}, QDate(2025, 3, 10)},
        {"weekly, Tuesday wraps into next week",
         quarta,
         {.tipoFrequencia = Tipo::diaSemana, .diaSemana = 2},
         QDate(2025, 3, 11)},
        {"weekly, across the new year",
         QDate(2025, 12, 31),
         {.tipoFrequencia = Tipo::diaSemana, .diaSemana = 5},
         QDate(2026, 1, 2)},
        {"weekly without weekday", quarta, {.tipoFrequencia = Tipo::diaSemana}, std::nullopt},

        {"every 7 days, started 4 days ago",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 7, .dataInicio = inicio(2025, 3, 1)},
         QDate(2025, 3, 8)},
        {"every 7 days, started 7 days ago",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 7, .dataInicio = inicio(2025, 2, 26)},
         QDate(2025, 3, 12)},
        {"every 7 days, start 3 days ahead",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 7, .dataInicio = inicio(2025, 3, 8)},
         QDate(2025, 3, 15)},
        {"every 7 days, start 10 days ahead",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 7, .dataInicio = inicio(2025, 3, 15)},
         QDate(2025, 3, 15)},
        {"every 7 days, start more than an interval ahead runs on the start",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 7, .dataInicio = inicio(2025, 3, 22)},
         QDate(2025, 3, 22)},
        {"every 3 days, start weeks ahead runs on the start",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 3, .dataInicio = inicio(2025, 3, 29)},
         QDate(2025, 3, 29)},
        {"every 7 days, only the start's date counts",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias,
          .intervaloDias = 7,
          .dataInicio = inicio(2025, 3, 1, QTime(23, 59))},
         QDate(2025, 3, 8)},
        {"every 2 days across February of a leap year",
         QDate(2024, 2, 28),
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 2, .dataInicio = inicio(2024, 2, 26)},
         QDate(2024, 3, 1)},
        {"every N days without interval",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .dataInicio = inicio(2025, 3, 1)},
         std::nullopt},
        {"every N days without start",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 7},
         std::nullopt},
        {"every 0 days",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 0, .dataInicio = inicio(2025, 3, 1)},
         std::nullopt},
        {"every -3 days",
         quarta,
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = -3, .dataInicio = inicio(2025, 3, 1)},
         std::nullopt},

        {"monthly, later this month",
         quarta,
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 10},
         QDate(2025, 3, 10)},
        {"monthly, today's day goes to next month",
         quarta,
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 5},
         QDate(2025, 4, 5)},
        {"monthly 31 in a 30-day month",
         QDate(2025, 4, 10),
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 31},
         QDate(2025, 4, 30)},
        {"monthly 31 on the 30th of a 30-day month is today",
         QDate(2025, 4, 30),
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 31},
         QDate(2025, 4, 30)},
        {"monthly 31 from 31 January",
         QDate(2025, 1, 31),
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 31},
         QDate(2025, 2, 28)},
        {"monthly 29 in a leap February",
         QDate(2024, 2, 10),
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 29},
         QDate(2024, 2, 29)},
        {"monthly 29 in a common February",
         QDate(2025, 2, 10),
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 29},
         QDate(2025, 2, 28)},
        {"monthly, December to January",
         QDate(2025, 12, 15),
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 10},
         QDate(2026, 1, 10)},
        {"monthly 31 on 31 December",
         QDate(2024, 12, 31),
         {.tipoFrequencia = Tipo::diaMes, .diaMes = 31},
         QDate(2025, 1, 31)},
        {"monthly without day", quarta, {.tipoFrequencia = Tipo::diaMes}, std::nullopt},
        {"monthly day 0", quarta, {.tipoFrequencia = Tipo::diaMes, .diaMes = 0}, std::nullopt},
        {"monthly day 32", quarta, {.tipoFrequencia = Tipo::diaMes, .diaMes = 32}, std::nullopt},
    };
    for (const Case &c : cases) {
        const ManualClock clock = clockAt(c.hoje);
        // The day comes only from the clock passed in, so the cases do not depend on the date of
        // the test run.
        const std::optional<QDateTime> proxima = c.rota.calcularProximaExecucao(clock);
        if (!c.expected) {
            // The message is built only when the check fails, that is when there is a date, so the
            // dereference in it never meets an empty optional.
            EXPECT_FALSE(proxima) << c.what << ": " << proxima->toString(Qt::ISODate).toStdString();
            continue;
        }
        // Fatal, because the lines below dereference the result; the remaining cases are then not
        // run.
        ASSERT_TRUE(proxima) << c.what;
        EXPECT_EQ(proxima->date(), *c.expected) << c.what;
        // The clock stands at 15:30, so midnight shows that its time of day was not carried into
        // the result.
        EXPECT_EQ(proxima->time(), QTime(0, 0)) << c.what;
        // A result in UTC could have the right date and time fields and still be a different
        // moment, so the spec is checked too.
        EXPECT_EQ(proxima->timeSpec(), Qt::LocalTime) << c.what;
    }
}

// The expected dates need a process whose local zone is more than an hour behind UTC, such as
// UTC-3; elsewhere the clock's local date is already the 6th.
TEST(RouteModelsTest, TodayIsTheLocalDateOfTheClock) {
    // 01:00 UTC on Thursday the 6th is still Wednesday the 5th, 22:00, for the seller.
    const ManualClock clock(QDateTime(QDate(2025, 3, 6), QTime(1, 0), Qt::UTC));
    // Weekday 4 is Thursday. Seen from the local Wednesday it is tomorrow, the 6th; had the UTC
    // date been used, today would be Thursday and the run would move to the 13th.
    const Rota semanal{.tipoFrequencia = Tipo::diaSemana, .diaSemana = 4};
    EXPECT_EQ(semanal.calcularProximaExecucao(clock)->date(), QDate(2025, 3, 6));
    // Day 5 is today by the local date, so the run goes to the same day of the next month, 5
    // April.
    const Rota mensal{.tipoFrequencia = Tipo::diaMes, .diaMes = 5};
    EXPECT_EQ(mensal.calcularProximaExecucao(clock)->date(), QDate(2025, 4, 5));
}

// Has a fraction and no zone suffix, the form toMap() writes, so that rows using it can come back
// unchanged.
const QString kCriacao = QStringLiteral("2025-03-05T14:07:09.120");

// A valid stored row of each route table, and the model's conversions, by table name.
struct ModelCase {
    // Also the key of the hash that validRows() returns, so it must be unique among the cases.
    QString table;
    QVariantMap row;
    std::function<QVariantMap(const QVariantMap &)> roundTrip; // fromMap then toMap
};

// Hides the model type so that the four models share one signature. What fromMap() throws reaches
// the test unchanged.
template <typename Model> std::function<QVariantMap(const QVariantMap &)> roundTripOf() {
    return [](const QVariantMap &row) { return Model::fromMap(row).toMap(); };
}

// Rows are given as toMap() writes them, NULL columns included, because the first test below
// expects the same map back. A column added to a model has to be added here as well.
QHash<QString, ModelCase> validRows() {
    const QVariant null;
    const QList<ModelCase> cases = {
        {"rotas",
         {{"id", 1LL},
          {"nome", "Centro"},
          {"id_vendedor", 2LL},
          {"id_loja", 3LL},
          {"data_criacao", kCriacao},
          {"ativa", 1LL},
          {"tipo_frequencia", "aCadaXDias"},
          {"dia_semana", 4LL},
          {"intervalo_dias", 14LL},
          {"dia_mes", null},
          {"data_inicio", "2025-03-01T00:00:00.000"},
          {"proxima_execucao", "2025-03-15T00:00:00.000"}},
         roundTripOf<Rota>()},
        {"rotas_clientes",
         {{"id", 4LL}, {"id_rota", 1LL}, {"id_cliente", 5LL}, {"ordem", 1LL}, {"data_criacao", kCriacao}},
         roundTripOf<RotaCliente>()},
        {"rota_execucao",
         {{"id", 6LL},
          {"id_rota", 1LL},
          {"data_execucao", "2025-03-05T00:00:00.000"},
          {"indice_atual", 2LL},
          {"data_ultima_atualizacao", kCriacao},
          {"finalizada", 1LL}},
         roundTripOf<RotaExecucao>()},
        {"rota_execucao_status",
         {{"id", 7LL},
          {"id_execucao", 6LL},
          {"id_cliente", 5LL},
          {"status", "sem_pedido"},
          {"data_atualizacao", kCriacao},
          {"justificativa", "Fechado"}},
         roundTripOf<RotaExecucaoStatus>()},
    };
    // Keyed by table so that the tests below can start from a valid row and change one column. The
    // order of the cases is lost, and the tests do not rely on it.
    QHash<QString, ModelCase> byTable;
    for (const ModelCase &c : cases)
        byTable.insert(c.table, c);
    return byTable;
}

TEST(RouteModelsTest, StoredRowComesBackUnchangedThroughEveryModel) {
    // Iterating a QHash gives its values, in no fixed order. The comparison covers keys too, so a
    // dropped or extra column fails.
    for (const ModelCase &c : validRows())
        EXPECT_EQ(c.roundTrip(c.row), c.row) << c.table.toStdString();
}

TEST(RouteModelsTest, FrequencyAndFlagsReadAsStored) {
    struct Case {
        QString table;
        QString column;
        QVariant stored;
        QVariant read; // as toMap writes it back
    };
    // An unknown frequency never raises an error: another case, a leading blank, NULL or an
    // integer all read as "nenhuma". The fourth valid name, aCadaXDias, is covered by the stored
    // row above. For the flags only 1 is true, so NULL and 2 are written back as 0, while an
    // absent justification stays NULL.
    const Case cases[] = {
        {"rotas", "tipo_frequencia", "nenhuma", "nenhuma"},
        {"rotas", "tipo_frequencia", "diaSemana", "diaSemana"},
        {"rotas", "tipo_frequencia", "diaMes", "diaMes"},
        {"rotas", "tipo_frequencia", "DIASEMANA", "nenhuma"}, // case counts
        {"rotas", "tipo_frequencia", " diaMes", "nenhuma"},
        {"rotas", "tipo_frequencia", "", "nenhuma"},
        {"rotas", "tipo_frequencia", QVariant(), "nenhuma"},
        {"rotas", "tipo_frequencia", 2LL, "nenhuma"},
        {"rotas", "ativa", QVariant(), 0LL},
        {"rotas", "ativa", 2LL, 0LL},
        {"rota_execucao", "finalizada", QVariant(), 0LL},
        {"rota_execucao", "finalizada", 0LL, 0LL},
        {"rota_execucao_status", "justificativa", QVariant(), QVariant()},
    };
    const QHash<QString, ModelCase> byTable = validRows();
    for (const Case &c : cases) {
        // A copy, so the change below does not carry over into the next case. The table must exist
        // in the hash, otherwise roundTrip is empty and calling it throws.
        ModelCase m = byTable.value(c.table);
        m.row[c.column] = c.stored;
        EXPECT_EQ(m.roundTrip(m.row).value(c.column), c.read)
            << (c.table + "." + c.column).toStdString() << " from " << c.stored.toString().toStdString();
    }
}

TEST(RouteModelsTest, MissingOrMalformedRequiredValueFailsNamingTheColumn) {
    struct Case {
        QString table;
        QString column;
        QVariant value;
    };
    // dia_semana may be unset, but a value that is there must still be an integer, so the text "4"
    // is refused and not converted. Dates must be ISO text, and an integer column does not cut 1.5
    // to 1.
    const Case cases[] = {
        {"rotas", "nome", QVariant()},
        {"rotas", "id_loja", QVariant()},
        {"rotas", "data_inicio", "01/03/2025"},
        {"rotas", "dia_semana", "4"},
        {"rotas_clientes", "ordem", QVariant()},
        {"rota_execucao", "data_execucao", QVariant()},
        {"rota_execucao", "indice_atual", 1.5},
        {"rota_execucao_status", "status", QVariant()},
        {"rota_execucao_status", "data_atualizacao", "ontem"},
    };
    const QHash<QString, ModelCase> byTable = validRows();
    for (const Case &c : cases) {
        ModelCase m = byTable.value(c.table);
        m.row[c.column] = c.value;
        const std::string where = (c.table + "." + c.column).toStdString();
        try {
            m.roundTrip(m.row);
            // Reached only when the bad value was accepted. It does not stop the loop, so one run
            // reports all such cases.
            ADD_FAILURE() << where << " accepted " << c.value.toString().toStdString();
        } catch (const RowConversionError &e) {
            // Both names must match the changed column, which shows that the error came from it
            // and not from another part of the row.
            EXPECT_EQ(e.table(), c.table) << where;
            EXPECT_EQ(e.column(), c.column) << where;
        }
    }
}

TEST(RouteModelsTest, NewRouteIsActiveWithoutRecurrenceAndLeavesIdOut) {
    // Only the name, seller, store and creation time are given; the checks below read the defaults
    // of the rest.
    const Rota rota{.nome = "Nova",
                    .idVendedor = 1,
                    .idLoja = 2,
                    .dataCriacao = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    const QVariantMap map = rota.toMap();
    EXPECT_FALSE(map.contains("id"));
    // A new route starts active, although a NULL in this column reads as inactive. The default
    // belongs to the struct, not to the reading of a row.
    EXPECT_EQ(map.value("ativa"), 1LL);
    EXPECT_EQ(map.value("tipo_frequencia"), "nenhuma");
    // An unset weekday has to be NULL and not 0, because 0 means Sunday in the weekly rule.
    EXPECT_TRUE(map.value("dia_semana").isNull());
    // Fixes the column order as well as the names, and id is listed even though an unsaved route
    // leaves it out of its map.
    EXPECT_EQ(Rota::schema().columnNames(),
              QStringList({"id", "nome", "id_vendedor", "id_loja", "data_criacao", "ativa", "tipo_frequencia",
                           "dia_semana", "intervalo_dias", "dia_mes", "data_inicio", "proxima_execucao"}));
}

} // namespace
