#pragma once

#include "models/Rota.h"
#include "models/RotaCliente.h"
#include "models/RotaExecucao.h"
#include "models/RotaExecucaoStatus.h"
#include "models/StatusRota.h"
#include "platform/Clock.h"

#include <QDate>
#include <QList>

#include <optional>

class Database;

// Data access of routes, their stops, runs and visit outcomes. Stateless; every routine takes the connection
// first, and errors (DatabaseError, RowConversionError) reach the caller. A list read fails as a whole when
// one row does not convert.
//
// Foreign keys: a run's outcomes go with the run; a route cannot be deleted while a stop, a run or an order
// still refers to it (the database refuses with a constraint error and nothing is deleted).
//
// Routines that write more than once run in one transaction (a savepoint inside the caller's
// transaction). A caller that composes several writes into one change (the route form's save, applying a
// route backup) wraps them in Database::transaction itself.
class DatabaseRotas {
public:
    // Routes.
    static std::optional<Rota> getRota(Database &db, qint64 id);
    // Active routes (ativa = 1) of the seller in the store, by nome in SQLite's byte order (capital
    // letters before small ones).
    static QList<Rota> getRotasByVendedorAndLoja(Database &db, qint64 idVendedor, qint64 idLoja);
    static qint64 insertRota(Database &db, const Rota &rota);
    // Rewrites every column of the row with the route's id; 0 for a route without id.
    static int updateRota(Database &db, const Rota &rota);
    // Deletes that row only; refused while stops, runs or orders refer to the route.
    static int deleteRota(Database &db, qint64 id);
    // What excluirRota did with the route.
    enum class Exclusao { nenhuma, excluida, desativada };
    // Removes a route the user deletes, in one transaction. A route no run and no order refers
    // to goes with its stops; one that has either is only made inactive (ativa = 0), keeping its
    // stops, runs and orders for the history. nenhuma when no such route exists.
    static Exclusao excluirRota(Database &db, qint64 id);
    // Every route of the seller in the store, active or not, with its runs, their outcomes and its
    // stops, all or nothing. Orders are not touched: a route an order still refers to makes the
    // whole call fail and leaves everything in place.
    static void deleteAllRotasForVendedorLoja(Database &db, qint64 idVendedor, qint64 idLoja);

    // Stops, by ordem.
    static QList<RotaCliente> getRotaClientesByRota(Database &db, qint64 idRota);
    static qint64 insertRotaCliente(Database &db, const RotaCliente &cliente);
    static int deleteRotaClientesByRota(Database &db, qint64 idRota);

    // Runs. Today is the clock's local date; a run belongs to it when its data_execucao text begins
    // with that date ("2025-03-07%"). When several do, the earliest.
    static std::optional<RotaExecucao> getRotaExecucaoHoje(Database &db, qint64 idRota,
                                                           const Clock &clock = Clock::system());
    // naoIniciada without a run today (an open run of an earlier day does not count), finalizada when
    // today's run is finished, emRota otherwise.
    static StatusRota getStatusRota(Database &db, qint64 idRota, const Clock &clock = Clock::system());
    // Without an id: inserts and answers the new id. With an id: rewrites that row and answers the
    // same id, whether or not a row was there to change.
    static qint64 insertRotaExecucao(Database &db, const RotaExecucao &execucao);
    // Starts the run of a route on a day: data_execucao is the day at "T00:00:00.000", written from
    // the calendar date itself (a local midnight that a daylight-saving change skips would give
    // another text), position 0, open, changed at `agora`. Answers the run as stored.
    static RotaExecucao inserirExecucaoDoDia(Database &db, qint64 idRota, const QDate &dia,
                                             const QDateTime &agora);
    static int updateRotaExecucao(Database &db, const RotaExecucao &execucao);
    // Runs of every route and seller dated from the first day's "T00:00:00.000" to the last day's
    // "T23:59:59.000" (local text compared as text, so a run later within that last second is left
    // out), newest first. Empty when inicio is after fim.
    static QList<RotaExecucao> getExecucoesByData(Database &db, const QDate &dia);
    static QList<RotaExecucao> getExecucoesByPeriodo(Database &db, const QDate &inicio, const QDate &fim);

    // Visit outcomes of a run, in the order they were first recorded.
    static QList<RotaExecucaoStatus> getRotaExecucaoStatus(Database &db, qint64 idExecucao);
    // When the run already has an outcome for the client, rewrites its status, data_atualizacao and
    // justificativa (none clears it), keeping the row's id, and answers the count changed (1);
    // otherwise inserts the outcome and answers the new id. The two answers look alike: callers
    // that need the id read the outcomes back.
    static qint64 insertOrUpdateRotaExecucaoStatus(Database &db, const RotaExecucaoStatus &status);
    static void deleteRotaExecucaoStatus(Database &db, qint64 id);
};
