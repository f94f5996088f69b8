/*
 * Stores routes, their stops, their runs and the visit outcomes of each run, with RowModelAccess
 * turning rows into models and back while the SQL here chooses rows and their order. The tables
 * form a chain: stops and runs point to a route, outcomes to a run, so rows are inserted from the
 * route down and deleted from the outcomes up. Nothing is kept between calls; the connection
 * passed in holds all state. A run belongs to a day through the text of data_execucao, so the code
 * that writes a run's day and the code that searches by day must agree on one date format.
 */
#include "database/modules/DatabaseRotas.h"

#include "database/Database.h"
#include "database/RowModelAccess.h"

namespace {

using Access = RowModelAccess;

// Year, month and day at fixed width make text order the same as date order, which the prefix and
// range searches on data_execucao depend on: 7 March 2025 gives "2025-03-07".
QString dia(const QDate &date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

std::optional<Rota> DatabaseRotas::getRota(Database &db, qint64 id) {
    return Access::byId<Rota>(db, id);
}

QList<Rota> DatabaseRotas::getRotasByVendedorAndLoja(Database &db, qint64 idVendedor, qint64 idLoja) {
    // The id settles the order of routes with the same name, so the list comes out alike on each
    // read.
    return Access::list<Rota>(
        db.query(QStringLiteral("SELECT * FROM rotas WHERE id_vendedor = ? AND id_loja = ? "
                                "AND ativa = 1 ORDER BY nome, id"),
                 {idVendedor, idLoja}));
}

qint64 DatabaseRotas::insertRota(Database &db, const Rota &rota) {
    return Access::insert(db, rota);
}

int DatabaseRotas::updateRota(Database &db, const Rota &rota) {
    return Access::updateById(db, rota);
}

int DatabaseRotas::deleteRota(Database &db, qint64 id) {
    return db.remove(QStringLiteral("DELETE FROM rotas WHERE id = ?"), {id});
}

DatabaseRotas::Exclusao DatabaseRotas::excluirRota(Database &db, qint64 id) {
    return db.transaction([&] {
        // The selected constant is never null, so an invalid answer means that no row matched.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM rotas WHERE id = ?"), {id}).isValid())
            return Exclusao::nenhuma;
        // Both sub-selects share the one bound id through ?1. The check runs in the same
        // transaction as the delete below, so no run or order can appear between them.
        const bool referida =
            db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM rota_execucao WHERE id_rota = ?1) "
                                     "OR EXISTS (SELECT 1 FROM pedidos WHERE id_rota = ?1)"),
                      {id})
                .toBool();
        if (referida) {
            // Clearing ativa takes the route out of getRotasByVendedorAndLoja, while getRota still
            // finds it for the runs and orders that name it.
            db.update(QStringLiteral("UPDATE rotas SET ativa = 0 WHERE id = ?"), {id});
            return Exclusao::desativada;
        }
        // The stops go first: while one still refers to the route, the foreign key refuses
        // deleteRota and the transaction fails.
        deleteRotaClientesByRota(db, id);
        deleteRota(db, id);
        return Exclusao::excluida;
    });
}

void DatabaseRotas::deleteAllRotasForVendedorLoja(Database &db, qint64 idVendedor, qint64 idLoja) {
    // Children first, as the foreign keys demand; one statement per table over the routes' ids.
    const QString rotas = QStringLiteral("SELECT id FROM rotas WHERE id_vendedor = ?1 AND id_loja = ?2");
    // This nests the route sub-select inside the run sub-select. The numbered marks ?1 and ?2 let
    // the same two arguments serve all four statements, however deep the marks sit.
    const QString execucoes = QStringLiteral("SELECT id FROM rota_execucao WHERE id_rota IN (%1)").arg(rotas);
    const QVariantList args{idVendedor, idLoja};
    db.transaction([&] {
        // Outcomes are found through their runs, so this must come before the runs are deleted.
        // The routes go last for the same reason: the three statements before find their rows
        // through them.
        db.remove(QStringLiteral("DELETE FROM rota_execucao_status WHERE id_execucao IN (%1)").arg(execucoes),
                  args);
        db.remove(QStringLiteral("DELETE FROM rota_execucao WHERE id_rota IN (%1)").arg(rotas), args);
        db.remove(QStringLiteral("DELETE FROM rotas_clientes WHERE id_rota IN (%1)").arg(rotas), args);
        db.remove(QStringLiteral("DELETE FROM rotas WHERE id_vendedor = ?1 AND id_loja = ?2"), args);
    });
}

QList<RotaCliente> DatabaseRotas::getRotaClientesByRota(Database &db, qint64 idRota) {
    // Stops that share an ordem fall back to their id, which keeps the visiting sequence stable.
    return Access::list<RotaCliente>(db.query(
        QStringLiteral("SELECT * FROM rotas_clientes WHERE id_rota = ? ORDER BY ordem, id"), {idRota}));
}

qint64 DatabaseRotas::insertRotaCliente(Database &db, const RotaCliente &cliente) {
    return Access::insert(db, cliente);
}

int DatabaseRotas::deleteRotaClientesByRota(Database &db, qint64 idRota) {
    return db.remove(QStringLiteral("DELETE FROM rotas_clientes WHERE id_rota = ?"), {idRota});
}

std::optional<RotaExecucao> DatabaseRotas::getRotaExecucaoHoje(Database &db, qint64 idRota,
                                                               const Clock &clock) {
    // The conversion to local time comes before the date is taken, because the two dates can
    // differ: at 01:00 UTC on 8 March a device three hours behind UTC still looks for
    // "2025-03-07%".
    const QString hoje = dia(clock.now().toLocalTime().date()) + QLatin1Char('%');
    return Access::first<RotaExecucao>(
        db.queryFirst(QStringLiteral("SELECT * FROM rota_execucao WHERE id_rota = ? AND data_execucao LIKE ? "
                                     "ORDER BY data_execucao, id LIMIT 1"),
                      {idRota, hoje}));
}

StatusRota DatabaseRotas::getStatusRota(Database &db, qint64 idRota, const Clock &clock) {
    const std::optional<RotaExecucao> hoje = getRotaExecucaoHoje(db, idRota, clock);
    if (!hoje)
        return StatusRota::naoIniciada;
    return hoje->finalizada ? StatusRota::finalizada : StatusRota::emRota;
}

qint64 DatabaseRotas::insertRotaExecucao(Database &db, const RotaExecucao &execucao) {
    if (!execucao.id)
        return Access::insert(db, execucao);
    Access::updateById(db, execucao);
    return *execucao.id;
}

RotaExecucao DatabaseRotas::inserirExecucaoDoDia(Database &db, qint64 idRota, const QDate &data,
                                                 const QDateTime &agora) {
    QVariantMap valores = RotaExecucao{.idRota = idRota, .dataUltimaAtualizacao = agora}.toMap();
    // This replaces the map's value for the day only; the other columns keep what toMap() made of
    // the model's defaults and `agora`.
    valores.insert(QStringLiteral("data_execucao"), dia(data) + QStringLiteral("T00:00:00.000"));
    // insertRow takes the map as it stands, whereas Access::insert takes a model and would leave
    // no place for the text written above.
    const qint64 id = db.insertRow(RotaExecucao::schema().table(), valores);
    return *Access::byId<RotaExecucao>(db, id);
}

int DatabaseRotas::updateRotaExecucao(Database &db, const RotaExecucao &execucao) {
    return Access::updateById(db, execucao);
}

QList<RotaExecucao> DatabaseRotas::getExecucoesByData(Database &db, const QDate &data) {
    return getExecucoesByPeriodo(db, data, data);
}

QList<RotaExecucao> DatabaseRotas::getExecucoesByPeriodo(Database &db, const QDate &inicio,
                                                         const QDate &fim) {
    // The bounds are written as text, not converted from a local midnight: a day whose midnight a
    // daylight-saving change skips keeps its bound.
    const QString de = dia(inicio) + QStringLiteral("T00:00:00.000");
    const QString ate = dia(fim) + QStringLiteral("T23:59:59.000");
    // Runs started by inserirExecucaoDoDia on one day carry the same data_execucao, so among them
    // the higher id comes first.
    return Access::list<RotaExecucao>(
        db.query(QStringLiteral("SELECT * FROM rota_execucao WHERE data_execucao >= ? AND data_execucao <= ? "
                                "ORDER BY data_execucao DESC, id DESC"),
                 {de, ate}));
}

QList<RotaExecucaoStatus> DatabaseRotas::getRotaExecucaoStatus(Database &db, qint64 idExecucao) {
    return Access::list<RotaExecucaoStatus>(
        db.query(QStringLiteral("SELECT * FROM rota_execucao_status WHERE id_execucao = ? ORDER BY id"),
                 {idExecucao}));
}

qint64 DatabaseRotas::insertOrUpdateRotaExecucaoStatus(Database &db, const RotaExecucaoStatus &status) {
    // One transaction: a second caller cannot slip its insert between the look-up and the write.
    return db.transaction([&]() -> qint64 {
        const QVariant existente = db.scalar(
            QStringLiteral("SELECT id FROM rota_execucao_status WHERE id_execucao = ? AND id_cliente = ?"),
            {status.idExecucao, status.idCliente});
        // Null means the run has no outcome for this client yet.
        if (existente.isNull())
            return Access::insert(db, status);
        // The map supplies data_atualizacao in the form the model stores, so updated and inserted
        // rows hold the same kind of text.
        const QVariantMap valores = status.toMap();
        // The marks are positional, so the run and the client are bound twice: first as values,
        // then as the pair that finds the row.
        return db.update(
            QStringLiteral("UPDATE rota_execucao_status SET id_execucao = ?, id_cliente = ?, status = ?, "
                           "data_atualizacao = ?, justificativa = ? "
                           "WHERE id_execucao = ? AND id_cliente = ?"),
            {status.idExecucao, status.idCliente, status.status,
             valores.value(QStringLiteral("data_atualizacao")), nullable(status.justificativa),
             status.idExecucao, status.idCliente});
    });
}

void DatabaseRotas::deleteRotaExecucaoStatus(Database &db, qint64 id) {
    // The id is the outcome's own, not the run's; when no row has it, nothing changes and the
    // caller is not told.
    db.remove(QStringLiteral("DELETE FROM rota_execucao_status WHERE id = ?"), {id});
}
