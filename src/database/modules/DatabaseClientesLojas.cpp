/*
 * Keeps the client-store links in clientes_lojas, where local edits and server states meet. A
 * local link or unlink marks the row pending with a UTC edit time; the pending rows are read for
 * sending, and the mark is cleared once the server confirms the pair. Server states arrive in
 * pages: each is resolved to a client and a store, compared by time with the stored row, then
 * written over it, queued as a new link or skipped. A state without a local client can wait in
 * clientes_lojas_sem_cliente, from where it later goes through the same page routine. A page
 * shares one transaction, one store cache and one queue of new links, which has to be emptied
 * before the transaction ends.
 */
#include "database/modules/DatabaseClientes.h"

#include "database/Database.h"
#include "database/DatabaseMigrations.h"
#include "database/MultiRowInsert.h"
#include "database/RowModelAccess.h"
#include "database/SqlIdList.h"
#include "database/modules/DatabaseClientesShared.h"
#include "database/modules/DatabaseGeral.h"
#include "utils/DateTimeCodec.h"
#include "utils/TestHook.h"

#include <QSet>

#include <stdexcept>
#include <utility>

// The client-store links of DatabaseClientes.

namespace {

using databaseclientes::flagSet;

// The function-local static gives the setter and the page routine the same hook, built on first
// use.
TestHook<> &aposGravarVinculos() {
    static TestHook<> hook;
    return hook;
}

QString agoraUtc(const Clock &clock) {
    return DateTimeCodec::toIso(clock.now().toUTC());
}

// NULL and values not held as text give no time. The callers then skip their time comparison, so
// such a row does not hold back a server state.
std::optional<QDateTime> instante(const QVariant &texto) {
    if (texto.typeId() != QMetaType::QString)
        return std::nullopt;
    return DateTimeCodec::fromIso(texto.toString());
}

// The store of a branch code: among the tenant's stores when the tenant is known (codes repeat
// between companies), else the first of all stores in the database's order.
std::optional<qint64> lojaDoCodigo(Database &db, qint64 codFilial, const std::optional<QString> &tenantCnpj) {
    // A tenant CNPJ that does not normalise to a value counts as no tenant, which opens the search
    // to every store.
    if (DatabaseGeral::normalizarCnpj(tenantCnpj)) {
        for (const Loja &loja : DatabaseGeral::getAllLojas(db, tenantCnpj))
            if (loja.id && Loja::codigoNumerico(loja.codigo) == codFilial)
                return loja.id;
        // Stops here instead of falling through to the search below, which could pick another
        // company's store with the same branch code.
        return std::nullopt;
    }
    for (const DbRow &loja : db.query(QStringLiteral("SELECT id, codigo FROM lojas"))) {
        const QVariant codigo = loja.value(QStringLiteral("codigo"));
        // A codigo not held as text is handed on as absent, not converted to text first.
        const std::optional<QString> texto =
            codigo.typeId() == QMetaType::QString ? std::optional(codigo.toString()) : std::nullopt;
        if (Loja::codigoNumerico(texto) == codFilial)
            return loja.value(QStringLiteral("id")).toLongLong();
    }
    return std::nullopt;
}

} // namespace

qint64 DatabaseClientes::insertClienteLoja(Database &db, const ClienteLoja &link, const Clock &clock) {
    DatabaseMigrations::verificarEaplicarMigracaoClientesLojasSync(db);
    const QString editadoEm = agoraUtc(clock);
    // An invalid date becomes NULL, and on a re-link that NULL replaces the date the row had.
    const QVariant dataVinculacao = link.dataVinculacao.isValid()
                                        ? QVariant(DateTimeCodec::toIso(link.dataVinculacao.toLocalTime()))
                                        : QVariant();
    // The lookup ignores ativo, so an unlinked pair is found too and its row is revived instead of
    // a second one being added.
    const QVariant existente = db.scalar(
        QStringLiteral("SELECT id FROM clientes_lojas WHERE id_cliente = ? AND id_loja = ? LIMIT 1"),
        {link.idCliente, link.idLoja});
    if (existente.isNull())
        return db.insertRow(QStringLiteral("clientes_lojas"),
                            {{QStringLiteral("id_cliente"), link.idCliente},
                             {QStringLiteral("id_loja"), link.idLoja},
                             {QStringLiteral("data_vinculacao"), dataVinculacao},
                             {QStringLiteral("ativo"), 1},
                             {QStringLiteral("pendente_sync"), 1},
                             {QStringLiteral("edited_at"), editadoEm}});
    // updated_at_remoto is left alone: it still tells which server change was applied last, so an
    // older one arriving again is recognised after this edit has been sent.
    return db.update(
        QStringLiteral("UPDATE clientes_lojas SET ativo = 1, data_vinculacao = ?, pendente_sync = 1, "
                       "edited_at = ? WHERE id_cliente = ? AND id_loja = ?"),
        {dataVinculacao, editadoEm, link.idCliente, link.idLoja});
}

int DatabaseClientes::deleteClienteLoja(Database &db, qint64 idCliente, qint64 idLoja, const Clock &clock) {
    DatabaseMigrations::verificarEaplicarMigracaoClientesLojasSync(db);
    // The ativo = 1 filter keeps the edit time of a row already unlinked, and lets the count tell
    // whether there was a link to undo. Unlinking an active pair twice first answers 1 and leaves
    // an inactive row; the second call matches nothing here and goes on to the delete below.
    const int desvinculados =
        db.update(QStringLiteral("UPDATE clientes_lojas SET ativo = 0, pendente_sync = 1, edited_at = ? "
                                 "WHERE id_cliente = ? AND id_loja = ? AND ativo = 1"),
                  {agoraUtc(clock), idCliente, idLoja});
    if (desvinculados > 0)
        return desvinculados;
    return db.deleteRows(QStringLiteral("clientes_lojas"), QStringLiteral("id_cliente = ? AND id_loja = ?"),
                         {idCliente, idLoja});
}

DbRows DatabaseClientes::getClienteLojaPendentesSync(Database &db) {
    DatabaseMigrations::verificarEaplicarMigracaoClientesLojasSync(db);
    // There is no filter on ativo, so unlinks are returned along with links; the reader has to
    // look at ativo to know which one to send.
    return db.query(
        QStringLiteral("SELECT cl.id AS cl_id, cl.id_cliente, cl.id_loja, cl.ativo, cl.edited_at, "
                       "c.id_pessoa, c.id_remoto, l.codigo AS loja_codigo "
                       "FROM clientes_lojas cl "
                       "JOIN clientes c ON c.id = cl.id_cliente "
                       "JOIN lojas l ON l.id = cl.id_loja "
                       "WHERE cl.pendente_sync = 1"));
}

// Clears the mark whatever the edit time is, so an edit made while the link was being sent would
// be cleared with it; the overload below guards against that. Neither overload checks the columns,
// so pendente_sync must exist already, as it does after getClienteLojaPendentesSync.
void DatabaseClientes::limparPendenteClienteLojaPorPar(Database &db, qint64 idCliente, qint64 idLoja) {
    db.update(
        QStringLiteral("UPDATE clientes_lojas SET pendente_sync = 0 WHERE id_cliente = ? AND id_loja = ?"),
        {idCliente, idLoja});
}

void DatabaseClientes::limparPendenteClienteLojaPorPar(Database &db, qint64 idCliente, qint64 idLoja,
                                                       const QVariant &editedAtEnviado) {
    // IS matches a NULL edited_at against a NULL argument, where = would match nothing. The texts
    // are compared as they stand, so pass the value exactly as it was read: if the row was sent
    // with 10:00:00Z and edited again at 10:05:00Z, no row matches and it stays pending.
    db.update(QStringLiteral("UPDATE clientes_lojas SET pendente_sync = 0 "
                             "WHERE id_cliente = ? AND id_loja = ? AND edited_at IS ?"),
              {idCliente, idLoja, editedAtEnviado});
}

namespace {

// New links of a page: inserted many to a statement once the page is read, or before a link
// of a waiting pair is read again. A link the database refuses fails its page, as a one-row
// insert would.
class LinksNovos {
public:
    // Seven columns but six placeholders, because pendente_sync is the literal 0. The values given
    // to add must follow this order: client, store, link date, ativo, edited_at,
    // updated_at_remoto.
    explicit LinksNovos(Database &db)
        : novos_(db,
                 QStringLiteral("INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao, ativo, "
                                "pendente_sync, edited_at, updated_at_remoto)"),
                 QStringLiteral("(?, ?, ?, ?, 0, ?, ?)")) {}

    // The pair is remembered because a queued row may not be in the table yet, where a SELECT
    // would miss it.
    void add(qint64 idCliente, qint64 idLoja, const QVariantList &values) {
        novos_.add(values);
        pares_.insert({idCliente, idLoja});
    }
    bool aguarda(qint64 idCliente, qint64 idLoja) const { return pares_.contains({idCliente, idLoja}); }
    void inserir() {
        novos_.flush([](qsizetype, const std::exception &error) {
            // The caller tells a database failure from the others by its type.
            if (const auto *database = dynamic_cast<const DatabaseError *>(&error))
                throw *database;
            // Throwing the std::exception reference itself would copy only its base part, so the
            // message is carried over in a new exception.
            throw std::runtime_error(error.what());
        });
        pares_.clear();
    }

private:
    MultiRowInsert novos_;
    QSet<std::pair<qint64, qint64>> pares_;
};

// The pair's link takes the server's state, unless a pending local edit at least as recent as
// the server's stays (it will be sent) or this server change, or a newer one, was applied
// already. The link row is read here, inside the caller's transaction.
void aplicarAoPar(Database &db, qint64 idCliente, qint64 idLoja,
                  const DatabaseClientes::ClienteLojaRemoto &remoto, const QDateTime &servidor,
                  const QString &agoraLocal, LinksNovos &novos) {
    // A page can name the same pair twice. If its first state is still queued, the read below
    // would find no row and a second link would be queued. Flushed first, a state of 10:00 becomes
    // a row that a following state of 11:00 finds and updates.
    if (novos.aguarda(idCliente, idLoja))
        novos.inserir();
    const std::optional<DbRow> vinculo =
        db.queryFirst(QStringLiteral("SELECT pendente_sync, edited_at, updated_at_remoto FROM clientes_lojas "
                                     "WHERE id_cliente = ? AND id_loja = ?"),
                      {idCliente, idLoja});
    if (vinculo) {
        const std::optional<QDateTime> editado = instante(vinculo->value(QStringLiteral("edited_at")));
        // A tie goes to the local edit: pending at 12:00Z, it survives a server change of 12:00Z,
        // while one of 12:01Z overwrites it and clears the mark. A pending row without a readable
        // edit time is not protected.
        if (flagSet(vinculo->value(QStringLiteral("pendente_sync"))) && editado &&
            editado->toUTC() >= servidor.toUTC())
            return;
        // Needs its own column because a local edit overwrites edited_at. This check skips a state
        // that is downloaded again, so the row is not rewritten.
        const std::optional<QDateTime> aplicado =
            instante(vinculo->value(QStringLiteral("updated_at_remoto")));
        if (aplicado && servidor.toUTC() <= aplicado->toUTC())
            return;
        // data_vinculacao keeps its value. Both time columns take the server's text, so the next
        // comparison starts from this change.
        db.update(QStringLiteral("UPDATE clientes_lojas SET ativo = ?, pendente_sync = 0, edited_at = ?, "
                                 "updated_at_remoto = ? WHERE id_cliente = ? AND id_loja = ?"),
                  {remoto.ativo ? 1 : 0, remoto.updatedAt, remoto.updatedAt, idCliente, idLoja});
        return;
    }
    // An inactive state also creates a row, which records the server's change time for later
    // comparisons.
    novos.add(idCliente, idLoja,
              {idCliente, idLoja, agoraLocal, remoto.ativo ? 1 : 0, remoto.updatedAt, remoto.updatedAt});
}

// A state whose client this computer lacks waits for it: the latest the server sent for the
// client and branch code. A client is kept by its person id, so a state without one is never
// applied; nor is one without a change time: neither is kept.
void aguardarCliente(Database &db, const DatabaseClientes::ClienteLojaRemoto &remoto,
                     const QDateTime &servidor) {
    if (!remoto.idPessoa)
        return;
    const auto nulo = [](const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); };
    // IS is needed because the record id may be missing: with =, a stored NULL would not match and
    // each repeat of the state would add another row.
    const std::optional<DbRow> guardado =
        db.queryFirst(QStringLiteral("SELECT id, updated_at FROM clientes_lojas_sem_cliente "
                                     "WHERE id_pessoa IS ? AND id_cliente_remoto IS ? AND cod_filial = ?"),
                      {nulo(remoto.idPessoa), nulo(remoto.idClienteRemoto), remoto.codFilial});
    if (guardado) {
        const std::optional<QDateTime> antes = instante(guardado->value(QStringLiteral("updated_at")));
        // Pages may bring states out of order, so only a strictly newer one replaces the one kept;
        // a kept row whose time cannot be read is replaced.
        if (antes && antes->toUTC() >= servidor.toUTC())
            return;
        db.update(
            QStringLiteral("UPDATE clientes_lojas_sem_cliente SET ativo = ?, updated_at = ? WHERE id = ?"),
            {remoto.ativo ? 1 : 0, remoto.updatedAt, guardado->value(QStringLiteral("id"))});
        return;
    }
    db.execute(
        QStringLiteral("INSERT INTO clientes_lojas_sem_cliente (id_pessoa, id_cliente_remoto, cod_filial, "
                       "ativo, updated_at) VALUES (?, ?, ?, ?, ?)"),
        {nulo(remoto.idPessoa), nulo(remoto.idClienteRemoto), remoto.codFilial, remoto.ativo ? 1 : 0,
         remoto.updatedAt});
}

} // namespace

void DatabaseClientes::aplicarClienteLojaRemoto(Database &db, const ClienteLojaRemoto &remoto,
                                                const std::optional<QString> &tenantCnpj,
                                                const Clock &clock) {
    aplicarClientesLojasRemotos(db, {remoto}, tenantCnpj, clock);
}

void DatabaseClientes::aplicarClientesLojasRemotos(Database &db, const QList<ClienteLojaRemoto> &remotos,
                                                   const std::optional<QString> &tenantCnpj,
                                                   const Clock &clock) {
    // Starting with no version read forces the client maps to be loaded, so clients written
    // earlier in the caller's own transaction are seen.
    ClientesDosVinculos clientes;
    aplicarClientesLojasRemotos(db, remotos, tenantCnpj, clock, clientes);
}

void DatabaseClientes::aplicarClientesLojasRemotos(Database &db, const QList<ClienteLojaRemoto> &remotos,
                                                   const std::optional<QString> &tenantCnpj,
                                                   const Clock &clock, ClientesDosVinculos &clientes) {
    if (remotos.isEmpty())
        return;
    DatabaseMigrations::verificarEaplicarMigracaoClientesLojasSync(db);
    try {
        db.transaction([&] {
            // Read inside the transaction: what it sees stays true until the commit.
            if (!clientes.lidos || db.dataVersion() != *clientes.lidos) {
                // The loop below keeps the first entry of each id, so entries left from an earlier
                // read would win over the current rows.
                clientes.porPessoa.clear();
                clientes.porRemoto.clear();
                // Ascending id together with the contains checks makes the lowest id win: if
                // clients 3 and 9 both have id_pessoa 50, 50 leads to 3.
                db.forEachRowView(QStringLiteral("SELECT id, id_pessoa, id_remoto FROM clientes ORDER BY id"),
                                  {}, [&](const DbRowView &row) {
                                      if (!row.isNull(1) && !clientes.porPessoa.contains(row.toInt64(1)))
                                          clientes.porPessoa.insert(row.toInt64(1), row.toInt64(0));
                                      if (!row.isNull(2) && !clientes.porRemoto.contains(row.toInt64(2)))
                                          clientes.porRemoto.insert(row.toInt64(2), row.toInt64(0));
                                  });
            }
            // Holds misses as well, as an entry without a value, so an unknown branch code is
            // searched for once per page.
            QHash<qint64, std::optional<qint64>> lojas;
            LinksNovos novos(db);
            const QString agoraLocal = DateTimeCodec::toIso(clock.now());
            for (const ClienteLojaRemoto &remoto : remotos) {
                std::optional<qint64> idCliente;
                if (remoto.idPessoa)
                    if (const auto it = clientes.porPessoa.constFind(*remoto.idPessoa);
                        it != clientes.porPessoa.constEnd())
                        idCliente = *it;
                // Also tried when the state has a person id that no local client holds.
                if (!idCliente && remoto.idClienteRemoto)
                    if (const auto it = clientes.porRemoto.constFind(*remoto.idClienteRemoto);
                        it != clientes.porRemoto.constEnd())
                        idCliente = *it;
                if (!idCliente) {
                    if (const std::optional<QDateTime> servidor = DateTimeCodec::fromIso(remoto.updatedAt))
                        aguardarCliente(db, remoto, *servidor);
                    continue;
                }
                auto loja = lojas.constFind(remoto.codFilial);
                if (loja == lojas.constEnd())
                    loja = lojas.insert(remoto.codFilial, lojaDoCodigo(db, remoto.codFilial, tenantCnpj));
                // loja points at an optional, so *loja asks whether a store was found and **loja
                // is its id. A state without a store is skipped, not set aside; only a missing
                // client leads to the waiting table.
                if (!*loja)
                    continue;
                const std::optional<QDateTime> servidor = DateTimeCodec::fromIso(remoto.updatedAt);
                if (!servidor)
                    continue;
                aplicarAoPar(db, *idCliente, **loja, remoto, *servidor, agoraLocal, novos);
            }
            // The last queued links have to go in while the transaction is open and before the
            // version is read, so that they count among this page's own writes.
            novos.inserir();
            // Read before the commit lets another writer in: a save that lands right after it
            // moves the version the next page compares with.
            clientes.lidos = db.dataVersion();
        });
        aposGravarVinculos()();
    } catch (...) {
        // A failure may leave the maps half filled, or a version noted for writes that were rolled
        // back. Without a version the next page reloads the clients.
        clientes.lidos.reset();
        throw;
    }
}

void DatabaseClientes::aplicarVinculosSemCliente(Database &db, const QList<qint64> &idsPessoa,
                                                 const std::optional<QString> &tenantCnpj,
                                                 const Clock &clock) {
    // Checked before opening a transaction, so a run with nothing waiting costs one small query.
    if (idsPessoa.isEmpty() ||
        !db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM clientes_lojas_sem_cliente)")).toBool())
        return;
    // Removal from the waiting table and application succeed or fail together; a failure in
    // between leaves the states waiting.
    db.transaction([&] {
        QList<ClienteLojaRemoto> remotos;
        QList<qint64> aplicados;
        for (const QVariantList &ids : SqlIdList::chunks(idsPessoa))
            db.forEachRowValues(
                QStringLiteral("SELECT id, id_pessoa, id_cliente_remoto, cod_filial, ativo, updated_at "
                               "FROM clientes_lojas_sem_cliente WHERE id_pessoa IN (%1) ORDER BY id")
                    .arg(SqlIdList::marks()),
                ids, [&](const QVariantList &row) {
                    // The indexes follow the SELECT's column order. id_pessoa needs no null check,
                    // since a NULL does not match the IN filter.
                    aplicados.append(row[0].toLongLong());
                    remotos.append({.ativo = row[4].toLongLong() != 0,
                                    .codFilial = row[3].toLongLong(),
                                    .idClienteRemoto =
                                        row[2].isNull() ? std::nullopt : std::optional(row[2].toLongLong()),
                                    .idPessoa = row[1].toLongLong(),
                                    .updatedAt = row[5].toString()});
                });
        if (remotos.isEmpty())
            return;
        // Off the list first: a state whose client is still missing goes back on it.
        for (const QVariantList &ids : SqlIdList::chunks(aplicados))
            db.execute(QStringLiteral("DELETE FROM clientes_lojas_sem_cliente WHERE id IN (%1)")
                           .arg(SqlIdList::marks()),
                       ids);
        // Has to come after the delete. Otherwise aguardarCliente would find the state's old row,
        // keep it as equally recent, and the delete would then remove a state that is still
        // waiting.
        aplicarClientesLojasRemotos(db, remotos, tenantCnpj, clock);
    });
}

void DatabaseClientes::setGanchoAposGravarVinculosParaTeste(std::function<void()> gancho) {
    aposGravarVinculos().set(std::move(gancho));
}
