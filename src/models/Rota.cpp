#include "models/Rota.h"

#include <algorithm>

using namespace rowmodel;

const RowSchema<Rota> &Rota::schema() {
    static const RowSchema<Rota> schema(
        QStringLiteral("rotas"),
        {
            column("id", &Rota::id),
            column("nome", &Rota::nome),
            column("id_vendedor", &Rota::idVendedor),
            column("id_loja", &Rota::idLoja),
            column("data_criacao", &Rota::dataCriacao),
            column("ativa", &Rota::ativa, Default{false}),
            column("tipo_frequencia", &Rota::tipoFrequencia, Default{TipoFrequenciaRota::nenhuma}, Lenient{}),
            column("dia_semana", &Rota::diaSemana),
            column("intervalo_dias", &Rota::intervaloDias),
            column("dia_mes", &Rota::diaMes),
            column("data_inicio", &Rota::dataInicio),
            column("proxima_execucao", &Rota::proximaExecucao),
        });
    return schema;
}

Rota Rota::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Rota::toMap() const {
    return schema().toMap(*this);
}

namespace {

QDate proximoDiaSemana(const QDate &hoje, int diaSemana) {
    // Qt numbers Monday 1 to Sunday 7; the route stores Sunday as 0.
    const int alvo = diaSemana == 0 ? 7 : diaSemana;
    int dias = ((alvo - hoje.dayOfWeek()) % 7 + 7) % 7;
    if (dias == 0)
        dias = 7;
    return hoje.addDays(dias);
}

std::optional<QDate> proximoACadaXDias(const QDate &hoje, const QDate &inicio, int intervalo) {
    if (intervalo <= 0 || !inicio.isValid())
        return std::nullopt;
    const qint64 decorridos = inicio.daysTo(hoje);
    const qint64 ciclos = decorridos / intervalo; // C++ truncates toward zero, as the rule wants
    const QDate candidata = inicio.addDays(qint64(intervalo) * (ciclos + 1));
    // With the start more than one interval ahead the count steps back past it; a route never
    // runs before it starts.
    return std::max({candidata, hoje, inicio});
}

// The day in the month that starts on `mes`, or the month's last day when it is shorter.
QDate diaNoMes(const QDate &mes, int dia) {
    return QDate(mes.year(), mes.month(), std::min(dia, mes.daysInMonth()));
}

std::optional<QDate> proximoDiaMes(const QDate &hoje, int diaMes) {
    if (diaMes < 1 || diaMes > 31)
        return std::nullopt;
    const QDate inicioDoMes(hoje.year(), hoje.month(), 1);
    QDate mes = hoje.day() < diaMes ? inicioDoMes : inicioDoMes.addMonths(1);
    QDate data = diaNoMes(mes, diaMes);
    if (data < hoje) {
        mes = mes.addMonths(1);
        data = diaNoMes(mes, diaMes);
    }
    return data;
}

} // namespace

std::optional<QDateTime> Rota::calcularProximaExecucao(const Clock &clock) const {
    const QDate hoje = clock.now().toLocalTime().date();
    std::optional<QDate> proxima;
    switch (tipoFrequencia) {
    case TipoFrequenciaRota::nenhuma:
        break;
    case TipoFrequenciaRota::diaSemana:
        if (diaSemana)
            proxima = proximoDiaSemana(hoje, *diaSemana);
        break;
    case TipoFrequenciaRota::aCadaXDias:
        if (intervaloDias && dataInicio)
            proxima = proximoACadaXDias(hoje, dataInicio->toLocalTime().date(), *intervaloDias);
        break;
    case TipoFrequenciaRota::diaMes:
        if (diaMes)
            proxima = proximoDiaMes(hoje, *diaMes);
        break;
    }
    if (!proxima)
        return std::nullopt;
    // startOfDay, not QTime(0, 0): where a daylight-saving change skips midnight it gives the
    // first existing instant of the day instead of an invalid time.
    return proxima->startOfDay();
}
