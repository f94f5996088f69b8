#pragma once

#include "models/RowSchema.h"
#include "models/TipoFrequenciaRota.h"
#include "platform/Clock.h"

// A seller's planned sequence of client visits in one store (table rotas). The three frequency
// parameters are kept whatever the frequency; only the one the frequency names is used.
struct Rota {
    std::optional<qint64> id{};
    QString nome{};
    qint64 idVendedor = 0; // local seller
    qint64 idLoja = 0;     // local store
    QDateTime dataCriacao{};
    bool ativa = true;                                               // NULL reads false
    TipoFrequenciaRota tipoFrequencia = TipoFrequenciaRota::nenhuma; // NULL or an unknown name reads nenhuma
    std::optional<int> diaSemana{};     // 0 = Sunday, 1 = Monday ... 6 = Saturday; 7 is Sunday too
    std::optional<int> intervaloDias{}; // days between runs, counted from dataInicio
    std::optional<int> diaMes{};        // 1 to 31; the month's last day in shorter months
    std::optional<QDateTime> dataInicio{};
    std::optional<QDateTime> proximaExecucao{}; // as calcularProximaExecucao gave it at the last save

    // The next date of the route, at local midnight, counted from the clock's local date:
    // - diaSemana: the next day on that weekday, 1 to 7 days ahead, never today;
    // - aCadaXDias: start + interval x (Q + 1) days, Q being the whole days from the start's
    //   date to today divided by the interval and truncated toward zero (negative while the start
    //   lies ahead); today when that is not after today; never before the start itself;
    // - diaMes: that day of this month while today's day is below it, else of the next month,
    //   clamped to the month's last day; never before today.
    // None for nenhuma, when the parameter the frequency needs is missing, for an interval of
    // 0 or less and for a day of the month outside 1 to 31 (the route form refuses those).
    std::optional<QDateTime> calcularProximaExecucao(const Clock &clock = Clock::system()) const;

    static const RowSchema<Rota> &schema();
    static Rota fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
