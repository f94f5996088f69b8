/*
 * Keeps one SQLite connection for the process behind a recursive mutex and opens it the first time
 * database() is called. openFile makes the folder if needed, turns foreign keys on, brings the
 * schema to the current version and then switches to write-ahead logging; the start-up pass runs
 * after that, on the stored connection. Closing, resetting and replacing the file take the same
 * mutex, so none of them overlaps an open. The sync and refused-record methods just fetch the
 * connection and hand it to a module class.
 */
#include "database/DatabaseHelper.h"

#include "database/DatabaseJournal.h"
#include "platform/AppPaths.h"
#include "platform/PrivateFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {
const QString kDatabaseFileName = QStringLiteral("tarnelo.db");
}

DatabaseHelper &DatabaseHelper::instance() {
    // A function-local static is built once even when threads race here. Building it touches no
    // file; that waits for database().
    static DatabaseHelper helper;
    return helper;
}

DatabaseHelper::DatabaseHelper()
    : lifecycle_(DatabaseLifecycle::standard()) {}

QString DatabaseHelper::getDatabaseFilePath() const {
    return QDir(AppPaths::databasesDirectory()).filePath(kDatabaseFileName);
}

void DatabaseHelper::setLifecycle(DatabaseLifecycle lifecycle) {
    std::lock_guard lock(openMutex_);
    // closeAndReset locks openMutex_ again, which works because the mutex is recursive. The open
    // connection was prepared by the old steps, so it goes; the new ones run at the next
    // database().
    closeAndReset();
    lifecycle_ = std::move(lifecycle);
}

std::shared_ptr<Database> DatabaseHelper::database() {
    // Held through the start-up pass as well: a second thread waits for the first open and
    // its pass instead of running a pass of its own. The same thread may re-enter.
    std::lock_guard lock(openMutex_);
    if (connection_)
        return connection_;
    // Stored before the start-up pass, so a pass that calls database() gets this connection from
    // the check above instead of opening the file again. If openFile throws, connection_ stays
    // empty.
    connection_ = openFile();
    try {
        if (lifecycle_.startupPass)
            lifecycle_.startupPass(*connection_);
    } catch (const std::exception &e) {
        // A failed pass is only logged: the connection stays in use, and later calls return it
        // without running the pass again.
        qWarning().noquote() << "⚠️ Aviso ao verificar migração: " + QString::fromUtf8(e.what());
    }
    return connection_;
}

std::shared_ptr<Database> DatabaseHelper::openFile() {
    const QString path = getDatabaseFilePath();
    const QFileInfo info(path);
    if (!info.exists() && !PrivateFiles::makeFolder(info.absolutePath()))
        throw DatabaseError(
            QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(info.absolutePath()),
            SQLITE_CANTOPEN);

    std::shared_ptr<Database> db = Database::open(path);
    try {
        // SQLite keeps this setting per connection and ignores it inside a transaction, so it
        // comes before the one bringToCurrentVersion opens.
        db->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        bringToCurrentVersion(*db);
        // Only after the schema is in place: an open that fails leaves the file byte for byte.
        DatabaseJournal::useWriteAheadLog(*db);
    } catch (const DatabaseError &e) {
        db->close();
        // SQLite reads the file header lazily, so a file that is no database can pass open() and
        // fail at a later statement. The new error names the path and keeps the extended code.
        if (e.code() == SQLITE_NOTADB)
            throw DatabaseError(QStringLiteral("O arquivo %1 não é um banco de dados SQLite válido: %2")
                                    .arg(path, e.message()),
                                e.extendedCode());
        throw;
    } catch (...) {
        db->close();
        throw;
    }
    return db;
}

void DatabaseHelper::bringToCurrentVersion(Database &db) {
    if (db.userVersion() == DatabaseLifecycle::kCurrentVersion)
        return;
    db.transaction(
        [&] {
            // Read again under the exclusive lock, since another process may have upgraded the
            // file after the check above. If it did, stored equals kCurrentVersion and neither
            // branch nor the version write runs.
            const int stored = db.userVersion();
            if (stored == 0) {
                if (lifecycle_.create)
                    lifecycle_.create(db);
            } else if (stored < DatabaseLifecycle::kCurrentVersion) {
                if (lifecycle_.upgrade)
                    lifecycle_.upgrade(db, stored, DatabaseLifecycle::kCurrentVersion);
            }
            // A file written by a newer release keeps its own version number.
            if (stored < DatabaseLifecycle::kCurrentVersion)
                db.setUserVersion(DatabaseLifecycle::kCurrentVersion);
        },
        TransactionMode::Exclusive);
}

void DatabaseHelper::closeAndReset() {
    std::lock_guard lock(openMutex_);
    if (!connection_)
        return;
    // Closes the connection for every holder of the shared pointer, not just for this class; the
    // reset then drops our reference so that database() opens a new one.
    connection_->close();
    connection_.reset();
}

void DatabaseHelper::resetLocalDatabase() {
    std::lock_guard lock(openMutex_);
    const QString path = getDatabaseFilePath();
    // The connection must be closed before its files are deleted. The mutex stays held until the
    // reopen below, so no other thread can open a half-deleted set.
    closeAndReset();
    // Companions first: when one cannot go, the database itself is still intact.
    for (const QString &suffix : DatabaseJournal::companionSuffixes() + QStringList{QString()}) {
        QFile file(path + suffix);
        if (file.exists() && !file.remove())
            throw DatabaseError(QStringLiteral("Não foi possível apagar o banco de dados %1: %2")
                                    .arg(file.fileName(), file.errorString()),
                                SQLITE_IOERR_DELETE);
    }
    // Builds the empty database now, so a failure to create it reaches the caller of the reset.
    database();
}

std::optional<QString> DatabaseHelper::getTenantCnpjAtual() {
    // Only the cnpj column: the tenant must not depend on the rest of the row being readable.
    const auto row = database()->queryFirst(QStringLiteral("SELECT cnpj FROM config_postgres LIMIT 1"));
    // No row and a NULL cnpj both mean that no tenant is known.
    if (!row || row->value(QStringLiteral("cnpj")).isNull())
        return std::nullopt;
    return DatabaseGeral::normalizarCnpj(row->value(QStringLiteral("cnpj")).toString());
}

// ---- Synchronisation bookkeeping (sync_control) ----

bool DatabaseHelper::registrarSincronizacao(const QString &tipoSync, const Clock &clock) {
    // openMutex_ is released once database() returns, so the module's own work runs without it,
    // here and in the forwards below.
    return DatabaseSyncControl::registrarSincronizacao(*database(), tipoSync, clock);
}

bool DatabaseHelper::registrarSincronizacaoEm(const QString &tipoSync, const QDateTime &instante) {
    return DatabaseSyncControl::registrarSincronizacaoEm(*database(), tipoSync, instante);
}

std::optional<QDateTime> DatabaseHelper::getUltimaSincronizacao(const QString &tipoSync) {
    return DatabaseSyncControl::getUltimaSincronizacao(*database(), tipoSync);
}

bool DatabaseHelper::podeSincronizar(const QString &tipoSync, int dias, const Clock &clock) {
    return DatabaseSyncControl::podeSincronizar(*database(), tipoSync, dias, clock);
}

std::optional<QDateTime> DatabaseHelper::getUltimaSincronizacaoGeral() {
    return DatabaseSyncControl::getUltimaSincronizacaoGeral(*database());
}

void DatabaseHelper::resetarSincronizacao() {
    DatabaseSyncControl::resetarSincronizacao(*database());
}

// ---- Records the ERP refused ----

QList<RegistroRecusado> DatabaseHelper::getRegistrosRecusados(std::optional<qint64> idLoja,
                                                              std::optional<qint64> idVendedor) {
    // The module uses shorter names than this class: listar, dispensar and doPedido are the
    // counterparts to search for.
    return DatabaseRecusados::listar(*database(), idLoja, idVendedor);
}

QSet<qint64> DatabaseHelper::getClientesComContatoRecusado(const std::optional<QList<qint64>> &entre) {
    return DatabaseRecusados::clientesComContatoRecusado(*database(), entre);
}

bool DatabaseHelper::dispensarCancelamentoRecusado(qint64 idPedido, const QString &motivo) {
    return DatabaseRecusados::dispensarCancelamento(*database(), idPedido, motivo);
}

bool DatabaseHelper::dispensarAlteracaoRecusada(qint64 idPedido, const QString &motivo) {
    return DatabaseRecusados::dispensarAlteracaoRecusada(*database(), idPedido, motivo);
}

bool DatabaseHelper::dispensarRegistro(const RegistroRecusado &registro) {
    return DatabaseRecusados::dispensar(*database(), registro);
}

QList<RegistroRecusado> DatabaseHelper::getContatosRecusados(qint64 idCliente) {
    return DatabaseRecusados::contatosRecusados(*database(), idCliente);
}

std::optional<RegistroRecusado> DatabaseHelper::getRegistroDoPedido(qint64 idPedido) {
    return DatabaseRecusados::doPedido(*database(), idPedido);
}

QList<RegistroRecusado> DatabaseHelper::getRegistrosDoPedido(qint64 idPedido) {
    return DatabaseRecusados::registrosDoPedido(*database(), idPedido);
}

// ---- Backup and restore ----

void DatabaseHelper::replaceDatabaseFile(const std::function<void(const QString &path)> &replace) {
    std::lock_guard lock(openMutex_);
    // The old file made whole first: should the swap stop after its log is removed, the file
    // left in place still holds every commit.
    if (connection_)
        DatabaseJournal::checkpointIntoFile(*connection_);
    // Reached only if the checkpoint did not throw; until then the connection stays open and
    // usable.
    closeAndReset();
    // replace must not call database() itself: the recursive mutex would let this thread in and
    // open the file in mid-swap.
    replace(getDatabaseFilePath());
}

// ---- end of backup and restore ----
