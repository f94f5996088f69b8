/*
 * Keeps the routes of the selected seller and store in two lists: rotas_ as read from the
 * database, and rotasFiltradas_ derived from it. A load fills both, then narrows the second when
 * the period filter is on; changing the filter or its dates works from rotas_ without reading
 * again. The row queries go to the database on each call and turn a failed read into a fallback
 * value, while a deletion lets its exception through. The dates start as today at both ends, with
 * the filter off.
 */
#include "modules/route/controllers/RouteListController.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "utils/ErrorText.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

RouteListController::RouteListController(DatabaseHelper &database, AppStateProvider &appState,
                                         const Clock &clock, QObject *parent)
    : QObject(parent)
    , database_(database)
    , appState_(appState)
    , clock_(clock)
    , dataInicial_(clock.now().date())
    , dataFinal_(clock.now().date()) {}

// Checks the objects and their ids, which is what lets carregarRotas and parametrosServidor
// dereference all four without testing again.
bool RouteListController::temSelecao() const {
    return appState_.vendedor() && appState_.vendedor()->id && appState_.loja() && appState_.loja()->id;
}

void RouteListController::carregarRotas() {
    carregando_ = true;
    emit changed();
    if (!temSelecao()) {
        carregando_ = false;
        emit changed();
        return;
    }
    try {
        // Assigned only once the read has returned, so an exception leaves both lists as they
        // were.
        rotas_ = database_.getRotasByVendedorAndLoja(*appState_.vendedor()->id, *appState_.loja()->id);
        rotasFiltradas_ = rotas_;
    } catch (const std::exception &e) {
        // The list keeps what it showed; the next load tries again.
        qWarning().noquote() << "❌ [ROTA] Rotas não carregadas:" << errorText(e);
    }
    carregando_ = false;
    // aplicarFiltro emits changed() itself, so either branch signals the end of loading once. It
    // also runs after a failed read, over the routes kept from before.
    if (filtroAtivo_)
        aplicarFiltro();
    else
        emit changed();
}

void RouteListController::aplicarFiltro() {
    if (!filtroAtivo_) {
        rotasFiltradas_ = rotas_;
        emit changed();
        return;
    }
    rotasFiltradas_.clear();
    for (const Rota &rota : std::as_const(rotas_))
        if (rotaDeveAparecerNoPeriodo(rota, dataInicial_, dataFinal_))
            rotasFiltradas_ << rota;
    emit changed();
}

bool RouteListController::rotaDeveAparecerNoPeriodo(const Rota &rota, const QDate &inicio, const QDate &fim) {
    switch (rota.tipoFrequencia) {
    case TipoFrequenciaRota::nenhuma:
    case TipoFrequenciaRota::diaSemana:
        return true;
    case TipoFrequenciaRota::diaMes: {
        if (!rota.diaMes)
            return true;
        // Steps from the first of each month: that day exists in every month, so addMonths never
        // has to shorten it, and a month is visited as soon as it begins within the period.
        for (QDate mes(inicio.year(), inicio.month(), 1); mes.isValid() && mes <= fim;
             mes = mes.addMonths(1)) {
            // A day the month lacks moves to its last day. With day 31, the period 10 to 28
            // February 2025 matches on the 28th, while 1 to 27 February does not. A day of 0 makes
            // an invalid date and matches nothing.
            const QDate data(mes.year(), mes.month(), std::min(*rota.diaMes, mes.daysInMonth()));
            if (data.isValid() && data >= inicio && data <= fim)
                return true;
        }
        return false;
    }
    case TipoFrequenciaRota::aCadaXDias: {
        if (!rota.intervaloDias || !rota.dataInicio)
            return true;
        // The stored moment is turned into local time first, since near midnight its date can
        // differ from the local one.
        const QDate partida = rota.dataInicio->toLocalTime().date();
        if (partida > fim)
            return false;
        // The start is itself a date of the route, so no interval needs counting.
        if (partida >= inicio)
            return true;
        // Only the start counts for an interval below 1, which the form never saves.
        if (*rota.intervaloDias < 1)
            return false;
        const qint64 intervalo = *rota.intervaloDias;
        // Division rounded up gives the first repeat on or after inicio. Starting 1 March every 7
        // days, with inicio on 10 March: (9 + 6) / 7 = 2 steps, so 15 March; the route shows if
        // fim is the 15th or later.
        const qint64 passos = (partida.daysTo(inicio) + intervalo - 1) / intervalo;
        return partida.addDays(passos * intervalo) <= fim;
    }
    }
    return true;
}

void RouteListController::setFiltroAtivo(bool ativo) {
    filtroAtivo_ = ativo;
    aplicarFiltro();
}

void RouteListController::setDataInicial(const QDate &dia) {
    dataInicial_ = dia;
    if (filtroAtivo_)
        aplicarFiltro();
    else
        emit changed();
}

void RouteListController::setDataFinal(const QDate &dia) {
    dataFinal_ = dia;
    if (filtroAtivo_)
        aplicarFiltro();
    else
        emit changed();
}

// A failed read counts as not started and is only logged, so drawing a row does not fail with it.
StatusRota RouteListController::statusRota(qint64 idRota) const {
    try {
        return database_.getStatusRota(idRota, clock_);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ROTA] Estado da rota não lido:" << errorText(e);
        return StatusRota::naoIniciada;
    }
}

std::optional<RotaExecucao> RouteListController::execucaoHoje(qint64 idRota) const {
    try {
        return database_.getRotaExecucaoHoje(idRota, clock_);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ROTA] Execução de hoje não lida:" << errorText(e);
        return std::nullopt;
    }
}

// None means the count could not be read, which differs from 0, a route without clients.
std::optional<int> RouteListController::numeroClientes(qint64 idRota) const {
    try {
        return int(database_.getRotaClientesByRota(idRota).size());
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ROTA] Clientes da rota não contados:" << errorText(e);
        return std::nullopt;
    }
}

DatabaseRotas::Exclusao RouteListController::excluirRota(qint64 idRota) {
    const DatabaseRotas::Exclusao feito = database_.excluirRota(idRota);
    // Runs only when the deletion did not throw. A failure in the reload is caught there, so the
    // result of the deletion still reaches the caller.
    carregarRotas();
    return feito;
}

// `erro` must point to a string once a seller and store are selected, as it is written without a
// null check.
std::optional<RouteListController::ParametrosServidor>
RouteListController::parametrosServidor(QString *erro) const {
    if (!temSelecao())
        return std::nullopt;
    const Vendedor &vendedor = *appState_.vendedor();
    const Loja &loja = *appState_.loja();
    if (!vendedor.idPessoa) {
        *erro = tr("Vendedor sem id_pessoa (sincronize vendedores).");
        return std::nullopt;
    }
    // A whole number only: a code such as "1.5" names no branch, where the order sync would round it.
    static const QRegularExpression inteiro(QStringLiteral(R"(^[+-]?(0[xX][0-9A-Fa-f]+|[0-9]+)$)"));
    const QString codigo = loja.codigo.value_or(QString()).trimmed();
    // The pattern lets through an optional sign with decimal or 0x digits, so "12" and "0x1F" go
    // on to the conversion, while an empty code stops here. A conversion that yields none ends in
    // the same message.
    const std::optional<qint64> codFilial =
        inteiro.match(codigo).hasMatch() ? SyncPedidosUtils::codFilialFromLojaCodigo(codigo) : std::nullopt;
    if (!codFilial) {
        *erro = tr("Loja sem código de filial válido.");
        return std::nullopt;
    }
    return ParametrosServidor{*codFilial, *loja.id, *vendedor.idPessoa, *vendedor.id};
}
