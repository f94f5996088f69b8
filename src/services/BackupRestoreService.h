#pragma once

#include "database/modules/DatabaseNaoEnviados.h"
#include "services/RestoreKeptCopies.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class Clock;
class Database;
class DatabaseHelper;
class FileDialogs;
class PreferenceStore;
class QFile;
class QFileDevice;

// Saves a byte copy of the local database file and puts such a copy back in its place. The
// operations answer with result maps ("success", "message", and "caminhoArquivo" for a saved
// backup) and never throw. They block: screens run them on a worker.
class BackupRestoreService {
public:
    static constexpr const char *kBackupRestauradoEmKey = "backup_restaurado_em";
    // Tables a file must have to be taken as a database of this application.
    static const QStringList &requiredTables();

    // The service of the running application.
    static BackupRestoreService &instance();
    BackupRestoreService(DatabaseHelper &database, PreferenceStore &preferences, Clock &clock);

    // "backup_tarnelo_<yyyyMMdd_HHmmss>.db" for the local time now.
    QString suggestedBackupName() const;

    // Asks for a place with the save dialog, then copies the database file there.
    QVariantMap salvarBackup(FileDialogs &dialogs);
    // Checks first that the database's folder has room for every file the restore writes there.
    // Copies the file beside the database, checks the copy (whole, a database of this
    // application at a version it knows, with no trigger or view of its own), brings it to the
    // current schema, and only then swaps it in for the database file, removing the old file's
    // log. The replaced database stays beside the new one as one whole file of its own
    // (copiasAnteriores); a kept copy that was the one restored leaves them, and older copies go
    // only when they hold nothing the servers lack; the message says where. A refused or failed
    // restore leaves the database and every copy as they were, and a full disk reads as such.
    // The last-run flag of the home screen ("sync_parcial_pendente") is set from the restored
    // database.
    QVariantMap restaurarBackup(const QString &path);

    // What a restore of `backup` would lose, for the question asked before it: the work the
    // database holds that the backup lacks or holds otherwise. "Atenção: 2 pedidos e 1
    // cliente ainda não enviados ao servidor ficarão só na cópia guardada, fora dos dados
    // restaurados.", or with work of this device only "Atenção: 1 rascunho de pedido e 1 rota que só
    // existem neste aparelho ficarão só [...]"; empty when there is none, and a sentence saying so
    // when the count cannot be read. Reads both files: run it on a worker.
    QString avisoDadosNaoEnviados(const QString &backup);
    static QString avisoPerda(const DadosNaoEnviados &naoEnviados);
    // The work by kind with what makes it the device's own: "2 pedidos e 1 rota ainda não enviados
    // ao servidor ou que só existem neste aparelho"; empty for none.
    static QString descricaoTrabalho(const DadosNaoEnviados &naoEnviados);
    // A size as the messages write it: "81,8 MB".
    static QString textoTamanho(qint64 bytes);
    // The copies restores kept, beside the database file.
    RestoreKeptCopies copiasAnteriores() const;
    // Those copies with what each holds that the database in use lacks (RestoreKeptCopies::ler).
    // Reads every copy: run it on a worker.
    QList<RestoreKeptCopies::Copia> lerCopiasAnteriores();
    // Deletes a copy from the list, in the log as a restore is; false when some of it stays.
    bool excluirCopia(const QString &path);

    // Looks into a file of the previous product generation: {"success", "message", "preview"}.
    QVariantMap analisarBackupV1(const QString &path);
    // Merges such a file into the local database with the stores the user chose for the
    // file's stores without CNPJ; the import's result map.
    QVariantMap importarBackupV1(const QString &path, const QHash<qint64, qint64> &mapeamentoLojas);

    DatabaseHelper &database() { return database_; }

    // The steps of a restore, for tests that make one of them fail.
    // KeepName: the kept copy takes its own name, after the new database is in place.
    // KeepWrite: the kept copy is being written, some of its bytes out, none of its names taken.
    enum class RestoreStep { Copy, Flush, Upgrade, Close, Keep, Rename, KeepName, KeepWrite };
    void setRestoreStepHook(std::function<void(RestoreStep)> hook) { restoreStepHook_ = std::move(hook); }

    // Where a restore stages its copy, beside the database file.
    QString restoreStagingPath() const;
    // The names the application keeps in the database's folder, as wildcards (QDir): the database
    // and its companion files, a restore's staged copy and its companions, the kept copies under
    // every name they take. Anything else there is not ours: the folder may be a link to one of
    // the seller's.
    QStringList ownNames() const;
    // Removes, as names, what a restore cut off by a crash or a kill left: its staged copy with
    // its companions, and a kept copy it was writing (RestoreKeptCopies::removeCutWrites), with a
    // log line each. At the start of every restore, and at the application's start, which holds
    // the data directory. Answers the paths removed.
    QStringList removeWhatACutRestoreLeft() const;

    // The bytes free in a folder; none when the system cannot tell (the restore then goes on).
    using FreeSpaceReader = std::function<std::optional<qint64>(const QString &folder)>;
    void setFreeSpaceReader(FreeSpaceReader reader) { freeSpace_ = std::move(reader); }
    // Room left over what a restore writes, for the upgrade's own growth and the file system.
    static constexpr qint64 kFreeSpaceMargin = 16 * 1024 * 1024;
    // The room a restore of `backup` needs in the database's folder, the new kept copy included.
    qint64 restoreSpaceNeeded(const QString &backup) const;

private:
    void copyDatabaseTo(const QString &target);
    // The file's bytes into `out`, its header naming the rollback journal: a copy that opens
    // alone, in any version. `afterFirstChunk` runs once some bytes are out.
    static void writeWholeCopy(QFile &source, QFileDevice &out,
                               const std::function<void()> &afterFirstChunk = {});
    // The closed database file, with whatever its log still holds, copied whole to `target`: written
    // under a name the list of kept copies does not read, it takes `target` only once whole and on
    // the disk (nothing of it stays when the copy fails).
    void keepClosedFile(const QString &live, const QString &target) const;
    // Empty when the file may be restored, else the reason it may not.
    QString refusalReason(const QString &path) const;
    static QString foreignObjects(Database &db);
    // Answers whether the staged database shows an incomplete last run.
    bool stageRestore(const QString &source, const QString &staging);
    void checkFreeSpace(const QString &backup, const RestoreKeptCopies &copies) const;
    // What the kept copies take, in a sentence that points to their list; empty without copies.
    static QString espacoDasCopias(const RestoreKeptCopies &copies);
    static std::optional<qint64> freeSpaceIn(const QString &folder);
    // After a restore: the older copies that hold nothing the restored database lacks go.
    void removeCopiesTheRestoredDatabaseHolds(const RestoreKeptCopies &copies, const QString &latest);
    void recordRestore(bool syncIncompleta);
    // Removes the staged copy and its companions as names; answers those that were there.
    QStringList removeStaging() const;
    void step(RestoreStep step) const;

    DatabaseHelper &database_;
    PreferenceStore &preferences_;
    Clock &clock_;
    std::function<void(RestoreStep)> restoreStepHook_;
    FreeSpaceReader freeSpace_;
};
