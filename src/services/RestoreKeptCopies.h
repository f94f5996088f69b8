#pragma once

#include "database/modules/DatabaseNaoEnviados.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The databases that restores replaced, kept beside the live one: one whole file per restore,
// "tarnelo_antes_da_restauracao_<yyyyMMdd_HHmmss>.db". It is written under a name of a file being
// written (DurableFiles::replaceWith), which no list reads, takes that name plus ".novo" once whole
// and on the disk, and its own name once the new database is in place. A copy that holds work the servers do
// not have (records still to send, or work of this device only such as draft orders and routes)
// stays until the seller restores it (its data is then live again and the copy goes) or deletes
// it from the backup screen's list; an older copy with none that the database in use lacks goes
// at the next restore.
class RestoreKeptCopies {
public:
    struct Copia {
        QString path;
        // The restore's local time, from the name (a copy without a date: the file's time).
        QDateTime guardadaEm;
        // The file and whatever SQLite left beside it.
        qint64 bytes = 0;
        // What it holds that the database in use lacks; none when it cannot be read.
        std::optional<DadosNaoEnviados> conteudo;
        // 2 and on for a copy kept in the same second as an earlier one (its name's "_2").
        int ordem = 1;
    };

    explicit RestoreKeptCopies(QString folder);

    static QString prefix() { return QStringLiteral("tarnelo_antes_da_restauracao"); }
    static QString pendingPath(const QString &path) { return path + QStringLiteral(".novo"); }

    QString folder() const { return folder_; }
    // A name for a copy made at `when` that no copy has, under either of its names (a link under
    // one of them is none of ours and does not take the name), with whatever stood under them
    // removed as a name, never followed: the copy is then created under its pending name
    // exclusively. Throws when a name cannot be freed.
    QString claimFreshPath(const QDateTime &when) const;
    // Every copy in the folder, under its own name or still under its pending one, by name. A link
    // named like a copy is none of ours.
    QStringList all() const;
    // The copy that path names, under the copy's own path: a file chosen elsewhere may be a link
    // to a copy, and only the copy's own name may be removed from the folder.
    std::optional<QString> find(const QString &path) const;
    // Whether `path` names a copy of this folder, there or not.
    bool names(const QString &path) const;
    // The copies with what each holds that `live`, the database in use, lacks (none without it),
    // newest first. Reads every copy: run it on a worker.
    QList<Copia> ler(Database *live) const;
    // The room the copies take, without reading them.
    qint64 totalBytes() const;
    // Which side of a comparison of a file with the database in use.
    enum class Lado { Arquivo, BancoEmUso };
    // The work `lado` holds that the other lacks or holds otherwise
    // (DatabaseNaoEnviados::contarFaltando): on the file's side what deleting it would lose, on the
    // database's what restoring the file would leave only in the kept copy. The file is attached
    // read-only to `live` meanwhile; errors reach the caller.
    static DadosNaoEnviados soEm(Lado lado, Database &live, const QString &path);
    // What a copy holds that `live` lacks; none (logged) when that cannot be read.
    static std::optional<DadosNaoEnviados> conteudo(const QString &path, Database *live);
    // Removes a copy with its companion files, our own files only and without following a link;
    // false when something of it stays. A copy whose companion stays keeps its file and stays
    // listed.
    bool remove(const QString &path) const;
    // Removes, as names, what a restore cut off while it wrote a copy left (under the name of a
    // file being written), with a log line each: never a copy, nor anything else of the folder's.
    // Answers the paths removed.
    QStringList removeCutWrites() const;
    // Removes every copy but `latest` that holds nothing the servers lack beyond what `live`, the
    // database in use, holds the same; a copy that cannot be read is kept, since what it holds is
    // not known. Answers the paths removed.
    QStringList removeOlderHoldingNothing(const QString &latest, Database &live) const;

private:
    QString freshPath(const QDateTime &when) const;

    QString folder_;
};
