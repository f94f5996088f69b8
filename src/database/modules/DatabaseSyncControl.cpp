/*
 * Remembers when each kind of synchronisation last happened, one time per tipo_sync in
 * sync_control, and which clients still wait for their complete data, in a table of their own.
 * Times are written through gravar() and read back as text that is parsed into instants, strictly
 * or leniently depending on the caller. The questions about past runs never throw a standard
 * exception: they log it and give an answer that stands for "not known". The reset and the
 * routines for waiting clients let errors reach the caller. ultimaSincronizacaoIncompleta draws on
 * both tables to judge the last run.
 */
#include "database/modules/DatabaseSyncControl.h"

#include "database/Database.h"
#include "database/DatabaseTables.h"
#include "database/SqlIdList.h"
#include "utils/DateTimeCodec.h"

#include <QDebug>

#include <stdexcept>

namespace {

// 24 × 60 × 60 × 1000: a day here is 24 elapsed hours, not a change of calendar date.
constexpr qint64 kMsPorDia = 86400000;

// The text of what() is decoded as UTF-8, so the accented letters of messages such as
// exigirInstante's reach the log intact.
void avisar(const QString &mensagem, const std::exception &e) {
    qWarning().noquote() << mensagem + QString::fromUtf8(e.what());
}

// Look-up and write in one transaction, so that two recordings of a new key cannot both insert.
void gravar(Database &db, const QString &tipoSync, const QString &quando) {
    db.transaction([&] {
        const QVariant id =
            db.scalar(QStringLiteral("SELECT id FROM sync_control WHERE tipo_sync = ? LIMIT 1"), {tipoSync});
        // An update leaves data_criacao alone, so it keeps the time the row was inserted while the
        // other two columns move on.
        if (!id.isNull())
            db.execute(
                QStringLiteral("UPDATE sync_control SET ultima_sincronizacao = ?, data_atualizacao = ? "
                               "WHERE tipo_sync = ?"),
                {quando, quando, tipoSync});
        else
            db.execute(
                QStringLiteral("INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, "
                               "data_atualizacao) VALUES (?, ?, ?, ?)"),
                {tipoSync, quando, quando, quando});
    });
}

// The lenient reader: a value that is not text, or text that does not parse, gives nullopt, and
// the caller decides whether that matters.
std::optional<QDateTime> lerInstante(const QVariant &valor) {
    if (valor.typeId() != QMetaType::QString)
        return std::nullopt;
    return DateTimeCodec::fromIso(valor.toString());
}

// The strict reader: it throws with the stored text in the message, so the caller's catch logs
// what could not be read.
QDateTime exigirInstante(const QVariant &valor) {
    if (const std::optional<QDateTime> instante = lerInstante(valor))
        return *instante;
    throw std::runtime_error(QStringLiteral("data inválida: \"%1\"").arg(valor.toString()).toStdString());
}

QVariant valorDe(Database &db, const QString &tipoSync) {
    return db.scalar(
        QStringLiteral("SELECT ultima_sincronizacao FROM sync_control WHERE tipo_sync = ? LIMIT 1"),
        {tipoSync});
}

// A key never recorded and one with an unreadable time look alike here; a database error still
// throws.
std::optional<QDateTime> lerChave(Database &db, const QString &tipoSync) {
    return lerInstante(valorDe(db, tipoSync));
}

bool textoVazio(const QVariant &valor) {
    return valor.isNull() || valor.toString().isEmpty();
}

} // namespace

bool DatabaseSyncControl::registrarSincronizacao(Database &db, const QString &tipoSync, const Clock &clock) {
    // The clock is read once, so a second attempt below records the same moment as the first.
    const QString agora = DateTimeCodec::toIso(clock.now().toLocalTime());
    try {
        gravar(db, tipoSync, agora);
        return true;
    } catch (const std::exception &e) {
        avisar(QStringLiteral("Erro ao registrar sincronização: "), e);
        try {
            // gravar() fails when the table does not exist. This attempt creates the table, then
            // its index, then inserts the record, all in one transaction, so a failure at a later
            // step does not leave an empty table behind.
            db.transaction([&] {
                db.execute(DatabaseTables::createStatement(QStringLiteral("sync_control")));
                db.execute(DatabaseTables::createStatement(QStringLiteral("idx_sync_control_tipo")));
                db.execute(
                    QStringLiteral("INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, "
                                   "data_atualizacao) VALUES (?, ?, ?, ?)"),
                    {tipoSync, agora, agora, agora});
            });
            return true;
        } catch (const std::exception &e2) {
            avisar(QStringLiteral("Erro ao criar tabela sync_control: "), e2);
            return false;
        }
    }
}

bool DatabaseSyncControl::registrarSincronizacaoEm(Database &db, const QString &tipoSync,
                                                   const QDateTime &instante) {
    const QString prefixo = QStringLiteral("Erro ao registrar sincronização em %1: ").arg(tipoSync);
    try {
        // Thrown into this function's own catch, so an invalid time is logged with the key's name,
        // answers false and writes nothing.
        if (!instante.isValid())
            throw std::invalid_argument("data inválida");
        // Written in UTC, while registrarSincronizacao writes local time. Values of different keys
        // must therefore be compared as parsed instants, never as text.
        gravar(db, tipoSync, DateTimeCodec::toIso(instante.toUTC()));
        return true;
    } catch (const std::exception &e) {
        avisar(prefixo, e);
        return false;
    }
}

std::optional<QDateTime> DatabaseSyncControl::getUltimaSincronizacao(Database &db, const QString &tipoSync) {
    try {
        const QVariant valor = valorDe(db, tipoSync);
        // A kind never recorded is an ordinary case and gives no warning; an unreadable time also
        // ends in nullopt, but through the catch, with a warning.
        if (valor.isNull())
            return std::nullopt;
        return exigirInstante(valor);
    } catch (const std::exception &e) {
        avisar(QStringLiteral("Erro ao buscar última sincronização: "), e);
        return std::nullopt;
    }
}

bool DatabaseSyncControl::podeSincronizar(Database &db, const QString &tipoSync, int dias,
                                          const Clock &clock) {
    const std::optional<QDateTime> ultima = getUltimaSincronizacao(db, tipoSync);
    // Without a usable last time the answer is yes, so a damaged record cannot block
    // synchronisation for good.
    if (!ultima)
        return true;
    // msecsTo compares instants, so a UTC time and a local one measure alike.
    const qint64 diasInteiros = ultima->msecsTo(clock.now()) / kMsPorDia;
    // The division drops the part of a day not yet complete: after 47 hours diasInteiros is 1 and
    // a `dias` of 2 still refuses; after 48 hours it allows.
    return diasInteiros >= dias;
}

std::optional<QDateTime> DatabaseSyncControl::getUltimaSincronizacaoGeral(Database &db) {
    try {
        const QVariant completa = valorDe(db, SyncControlKeys::sincronizacaoCompleta);
        // The completion record wins over the other keys whenever it holds text. If that text does
        // not parse, the answer is nullopt and the scan below does not run.
        if (!textoVazio(completa))
            return exigirInstante(completa);

        std::optional<QDateTime> maisRecente;
        // A run's start alone brought nothing yet.
        for (const DbRow &row : db.query(QStringLiteral("SELECT tipo_sync, ultima_sincronizacao FROM "
                                                        "sync_control WHERE tipo_sync <> ?"),
                                         {SyncControlKeys::sincronizacaoIniciada})) {
            const QVariant valor = row.value(QStringLiteral("ultima_sincronizacao"));
            if (textoVazio(valor))
                continue;
            const std::optional<QDateTime> instante = lerInstante(valor);
            // One unreadable row is logged and passed over, so the remaining keys can still give
            // an answer.
            if (!instante) {
                qWarning().noquote() << QStringLiteral(
                                            "Erro ao buscar última sincronização geral: data inválida em "
                                            "%1: \"%2\"")
                                            .arg(row.value(QStringLiteral("tipo_sync")).toString(),
                                                 valor.toString());
                continue;
            }
            // Instants are compared, not clock readings: 10:00 three hours behind UTC is later
            // than 12:00 UTC.
            if (!maisRecente || *instante > *maisRecente)
                maisRecente = instante;
        }
        return maisRecente;
    } catch (const std::exception &e) {
        avisar(QStringLiteral("Erro ao buscar última sincronização geral: "), e);
        return std::nullopt;
    }
}

// Doubt is answered with true: a missing table, no readable completion or a failed query all count
// as incomplete. False needs a completion, no sign of a later unfinished run and no client still
// waiting.
bool DatabaseSyncControl::ultimaSincronizacaoIncompleta(Database &db) {
    // For files written before runs recorded their start: these keys are written with the clock of
    // the run's own device as each of their steps ends, so a completed run writes them all before
    // its completion record. A delta run inside its window writes none of them, though, and some
    // are UTC, which a local completion compares with differently in each time zone.
    static const QStringList kDoRelogioDaEtapa = {
        SyncControlKeys::tiposTelefone,
        SyncControlKeys::tiposEndereco,
        SyncControlKeys::cidades,
        SyncControlKeys::produtosLastFullSync,
        SyncControlKeys::produtosTabelasPrecoLastFullSync,
        SyncControlKeys::produtoEmbalagensLastFullSync,
        SyncControlKeys::estoqueLastFullSync,
        SyncControlKeys::clientesLastFullSync,
    };
    try {
        if (!db.tableExists(QStringLiteral("sync_control")))
            return true;
        const std::optional<QDateTime> completa = lerChave(db, SyncControlKeys::sincronizacaoCompleta);
        if (!completa)
            return true;
        // A completed run writes its completion's time as its start too, so any start other than
        // that one is of a later run that did not complete: a test of equality, which neither a
        // clock set back nor another time zone can mislead.
        if (const std::optional<QDateTime> inicio = lerChave(db, SyncControlKeys::sincronizacaoIniciada)) {
            // With a completion at 10:00, a start of 10:00 goes on to the check for waiting
            // clients, while a start of 14:00 answers true at once.
            if (*inicio != *completa)
                return true;
        } else {
            // Used only when no start can be read. A step later than the completion belongs to a
            // run that went on after it; an equal time or a missing key proves nothing and is
            // passed over.
            for (const QString &chave : kDoRelogioDaEtapa)
                if (const std::optional<QDateTime> etapa = lerChave(db, chave); etapa && *etapa > *completa)
                    return true;
        }
        // Even a completed run counts as incomplete while clients wait for their data. The table
        // is looked for first because selecting from a missing one would throw, and the catch
        // would answer true.
        return db.tableExists(QStringLiteral("clientes_dados_completos_pendentes")) &&
               db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM clientes_dados_completos_pendentes)"))
                       .toLongLong() != 0;
    } catch (const std::exception &e) {
        avisar(QStringLiteral("Erro ao verificar a última sincronização: "), e);
        return true;
    }
}

// Only the cidades record is forgotten. podeSincronizar then finds no time for that key and allows
// it whatever the number of days; the other kinds keep theirs.
void DatabaseSyncControl::resetarSincronizacao(Database &db) {
    try {
        // Nothing recorded, nothing to forget.
        if (db.tableExists(QStringLiteral("sync_control")))
            db.remove(QStringLiteral("DELETE FROM sync_control WHERE tipo_sync = ?"),
                      {SyncControlKeys::cidades});
        qDebug().noquote() << QStringLiteral("✅ Contagem de sincronização resetada para: ") +
                                  SyncControlKeys::cidades;
    } catch (const std::exception &e) {
        avisar(QStringLiteral("Erro ao resetar sincronização: "), e);
        // Unlike the recording routines, this one passes the error on after logging it, so a
        // caller cannot take a failed reset for a done one.
        throw;
    }
}

void DatabaseSyncControl::marcarDadosCompletosPendentes(Database &db, qint64 idPessoa) {
    try {
        // OR IGNORE lets a client that is already waiting be marked again without an error.
        db.execute(
            QStringLiteral("INSERT OR IGNORE INTO clientes_dados_completos_pendentes (id_pessoa) VALUES (?)"),
            {idPessoa});
    } catch (const DatabaseError &e) {
        // The new error adds the client's id to the message and keeps the extended code, so
        // callers can still tell kinds of failure apart.
        throw DatabaseError(QStringLiteral("Erro ao marcar dados completos pendentes do cliente %1: %2")
                                .arg(idPessoa)
                                .arg(e.message()),
                            e.extendedCode());
    }
}

QSet<qint64> DatabaseSyncControl::getDadosCompletosPendentes(Database &db) {
    QSet<qint64> ids;
    const DbTable tabela =
        db.queryTable(QStringLiteral("SELECT id_pessoa FROM clientes_dados_completos_pendentes"));
    ids.reserve(tabela.rows.size());
    // The query selects a single column, so the id is at position 0.
    for (const QVariantList &row : tabela.rows)
        ids.insert(row[0].toLongLong());
    return ids;
}

void DatabaseSyncControl::limparDadosCompletosPendentes(Database &db, const QList<qint64> &idPessoas) {
    // An answer's fifty clients in one statement.
    for (const QVariantList &ids : SqlIdList::chunks(idPessoas))
        db.execute(QStringLiteral("DELETE FROM clientes_dados_completos_pendentes WHERE id_pessoa IN (%1)")
                       .arg(SqlIdList::marks()),
                   ids);
}
