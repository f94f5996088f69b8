/*
 * Passes route, route client and route run requests to DatabaseRotas with the current connection,
 * and returns what comes back. A route, its clients and its runs are reached by separate calls,
 * linked only by the ids the caller carries from one to the next. Nothing here orders those calls
 * or groups them in a transaction.
 */
#include "database/DatabaseHelper.h"

// DatabaseHelper's forwarders to the routes and route runs (DatabaseRotas).

std::optional<Rota> DatabaseHelper::getRota(qint64 id) {
    return DatabaseRotas::getRota(*database(), id);
}

QList<Rota> DatabaseHelper::getRotasByVendedorAndLoja(qint64 idVendedor, qint64 idLoja) {
    return DatabaseRotas::getRotasByVendedorAndLoja(*database(), idVendedor, idLoja);
}

qint64 DatabaseHelper::insertRota(const Rota &rota) {
    return DatabaseRotas::insertRota(*database(), rota);
}

int DatabaseHelper::updateRota(const Rota &rota) {
    return DatabaseRotas::updateRota(*database(), rota);
}

int DatabaseHelper::deleteRota(qint64 id) {
    return DatabaseRotas::deleteRota(*database(), id);
}

DatabaseRotas::Exclusao DatabaseHelper::excluirRota(qint64 id) {
    // Returns DatabaseRotas::Exclusao where deleteRota returns an int. They call different
    // functions below, so exchanging one for the other changes more than the return type.
    return DatabaseRotas::excluirRota(*database(), id);
}

QList<RotaCliente> DatabaseHelper::getRotaClientesByRota(qint64 idRota) {
    return DatabaseRotas::getRotaClientesByRota(*database(), idRota);
}

qint64 DatabaseHelper::insertRotaCliente(const RotaCliente &cliente) {
    return DatabaseRotas::insertRotaCliente(*database(), cliente);
}

int DatabaseHelper::deleteRotaClientesByRota(qint64 idRota) {
    return DatabaseRotas::deleteRotaClientesByRota(*database(), idRota);
}

std::optional<RotaExecucao> DatabaseHelper::getRotaExecucaoHoje(qint64 idRota, const Clock &clock) {
    // The clock is the caller's and is passed on, with no time read here. Giving the same clock to
    // getStatusRota keeps both answers on one notion of the present, which matters around
    // midnight.
    return DatabaseRotas::getRotaExecucaoHoje(*database(), idRota, clock);
}

StatusRota DatabaseHelper::getStatusRota(qint64 idRota, const Clock &clock) {
    return DatabaseRotas::getStatusRota(*database(), idRota, clock);
}

qint64 DatabaseHelper::insertRotaExecucao(const RotaExecucao &execucao) {
    return DatabaseRotas::insertRotaExecucao(*database(), execucao);
}

int DatabaseHelper::updateRotaExecucao(const RotaExecucao &execucao) {
    return DatabaseRotas::updateRotaExecucao(*database(), execucao);
}

QList<RotaExecucao> DatabaseHelper::getExecucoesByData(const QDate &dia) {
    return DatabaseRotas::getExecucoesByData(*database(), dia);
}

QList<RotaExecucao> DatabaseHelper::getExecucoesByPeriodo(const QDate &inicio, const QDate &fim) {
    // Both dates are passed in the order given, with no check that inicio comes before fim.
    return DatabaseRotas::getExecucoesByPeriodo(*database(), inicio, fim);
}

QList<RotaExecucaoStatus> DatabaseHelper::getRotaExecucaoStatus(qint64 idExecucao) {
    return DatabaseRotas::getRotaExecucaoStatus(*database(), idExecucao);
}

qint64 DatabaseHelper::insertOrUpdateRotaExecucaoStatus(const RotaExecucaoStatus &status) {
    return DatabaseRotas::insertOrUpdateRotaExecucaoStatus(*database(), status);
}

void DatabaseHelper::deleteRotaExecucaoStatus(qint64 id) {
    // Takes id, not the idExecucao that getRotaExecucaoStatus takes; both are qint64, so a mix-up
    // compiles. Nothing is returned to tell whether a row was removed.
    DatabaseRotas::deleteRotaExecucaoStatus(*database(), id);
}
