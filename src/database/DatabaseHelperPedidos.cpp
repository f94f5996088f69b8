/*
 * Lets callers read, write, count and requeue orders, with their items and history, through the
 * same object as the rest of the local data. Each method fetches the connection, calls its
 * namesake in DatabasePedidos and returns the result unchanged. No tenant is added to any of these
 * calls, so whatever narrows a query has to be in the arguments. An order and its items are
 * written by separate calls, and nothing here ties those together.
 */
#include "database/DatabaseHelper.h"

// DatabaseHelper's forwarders to the orders, their items and history (DatabasePedidos).

std::optional<Pedido> DatabaseHelper::getPedido(qint64 id) {
    return DatabasePedidos::getPedido(*database(), id);
}

QList<Pedido> DatabaseHelper::getAllPedidos() {
    return DatabasePedidos::getAllPedidos(*database());
}

QList<Pedido> DatabaseHelper::getPedidosByRota(qint64 idRota) {
    return DatabasePedidos::getPedidosByRota(*database(), idRota);
}

QList<Pedido> DatabaseHelper::getPedidosComFiltros(const PedidosComFiltrosArgs &args) {
    return DatabasePedidos::getPedidosComFiltros(*database(), args);
}

QList<PedidoListaLinha> DatabaseHelper::getPedidosListaPagina(const PedidosListaPaginaArgs &args) {
    return DatabasePedidos::getPedidosListaPagina(*database(), args);
}

PedidosListaPeriodo DatabaseHelper::getPedidosListaPeriodo(const PedidosComFiltrosArgs &args) {
    // Takes the same argument type as getPedidosComFiltros and getPedidosListaBusca, so one filter
    // object can serve all three. They remain separate reads: an order saved between two of them
    // may show in one answer and not in the other.
    return DatabasePedidos::getPedidosListaPeriodo(*database(), args);
}

PedidosListaBusca DatabaseHelper::getPedidosListaBusca(const PedidosComFiltrosArgs &args) {
    return DatabasePedidos::getPedidosListaBusca(*database(), args);
}

ClientesListaBusca DatabaseHelper::getClientesListaBusca() {
    return DatabasePedidos::getClientesListaBusca(*database());
}

QList<Pedido> DatabaseHelper::getPedidosByIds(const QList<qint64> &ids) {
    return DatabasePedidos::getPedidosByIds(*database(), ids);
}

int DatabaseHelper::marcarStatusPedido(qint64 id, const QString &status) {
    // The status is free text that is not checked here, so a misspelt value compiles and is passed
    // down as it is.
    return DatabasePedidos::marcarStatusPedido(*database(), id, status);
}

int DatabaseHelper::refinalizarPedido(qint64 id, const std::optional<QString> &conteudoEnviado) {
    // An absent content (nullopt) and an empty string are passed on as different values.
    return DatabasePedidos::refinalizarPedido(*database(), id, conteudoEnviado);
}

qint64 DatabaseHelper::insertPedido(const Pedido &pedido) {
    return DatabasePedidos::insertPedido(*database(), pedido);
}

int DatabaseHelper::updatePedido(const Pedido &pedido) {
    return DatabasePedidos::updatePedido(*database(), pedido);
}

int DatabaseHelper::deletePedido(qint64 id) {
    return DatabasePedidos::deletePedido(*database(), id);
}

void DatabaseHelper::deleteAllPedidos() {
    DatabasePedidos::deleteAllPedidos(*database());
}

int DatabaseHelper::reenfileirarPedidoSemCodigoErp(qint64 id) {
    return DatabasePedidos::reenfileirarPedidoSemCodigoErp(*database(), id);
}

QList<PedidoItem> DatabaseHelper::getPedidoItensByPedido(qint64 idPedido) {
    return DatabasePedidos::getPedidoItensByPedido(*database(), idPedido);
}

qint64 DatabaseHelper::insertPedidoItem(const PedidoItem &item) {
    return DatabasePedidos::insertPedidoItem(*database(), item);
}

int DatabaseHelper::deletePedidoItensByPedido(qint64 idPedido) {
    return DatabasePedidos::deletePedidoItensByPedido(*database(), idPedido);
}

QList<qint64> DatabaseHelper::substituirItensPedido(qint64 idPedido, const QList<PedidoItem> &itens) {
    // Hands over the order and its complete new list in one call. Doing the same with
    // deletePedidoItensByPedido and repeated insertPedidoItem calls would fetch the connection
    // once for each step.
    return DatabasePedidos::substituirItensPedido(*database(), idPedido, itens);
}

QList<PedidoHistorico> DatabaseHelper::getHistoricoPedido(qint64 idPedido) {
    return DatabasePedidos::getHistoricoPedido(*database(), idPedido);
}

qint64 DatabaseHelper::insertPedidoHistorico(const PedidoHistorico &historico) {
    return DatabasePedidos::insertPedidoHistorico(*database(), historico);
}

DbRows DatabaseHelper::getUltimosItensPedidosByCliente(qint64 idCliente) {
    return DatabasePedidos::getUltimosItensPedidosByCliente(*database(), idCliente);
}

QMap<qint64, int> DatabaseHelper::countPedidosGroupByCliente() {
    // For a client missing from the map, value() gives 0: with only client 4 mapped to 2, value(9)
    // is 0. On a non-const map operator[] would add the missing key.
    return DatabasePedidos::countPedidosGroupByCliente(*database());
}

int DatabaseHelper::countPedidosAEnviar(qint64 idLoja, std::optional<qint64> idVendedor) {
    // The store comes first and the seller second, the reverse of getRotasByVendedorAndLoja. For
    // seller 7 in store 3 the calls are countPedidosAEnviar(3, 7) and getRotasByVendedorAndLoja(7,
    // 3); a swap compiles, since a qint64 converts to the optional.
    return DatabasePedidos::countPedidosAEnviar(*database(), idLoja, idVendedor);
}

int DatabaseHelper::countCancelamentosPendentes(qint64 idLoja, std::optional<qint64> idVendedor) {
    return DatabasePedidos::countCancelamentosPendentes(*database(), idLoja, idVendedor);
}
