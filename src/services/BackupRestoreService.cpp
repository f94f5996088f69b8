#include "services/BackupRestoreService.h"

#include "database/DatabaseHelper.h"
#include "database/DatabaseJournal.h"
#include "database/modules/DatabaseSyncControl.h"
#include "platform/Clock.h"
#include "platform/DurableFiles.h"
#include "platform/FileDialogs.h"
#include "platform/PreferenceStore.h"
#include "platform/PrivateFiles.h"
#include "providers/SyncRateLimitProvider.h"
#include "services/V1BackupImportService.h"
#include "utils/DateTimeCodec.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <mutex>
#include <stdexcept>

#include <sqlite3.h>

namespace {

constexpr qint64 kCopyChunkBytes = 1 << 20;
constexpr qint64 kHeaderBytes = 100;

[[noreturn]] void fail(const QString &reason) {
    throw std::runtime_error(reason.toStdString());
}

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// Streams `source` into `target` in chunks; `afterFirstChunk` runs once some bytes are out.
void copyBytes(QFile &source, QFileDevice &target, const std::function<void()> &afterFirstChunk = {}) {
    QByteArray buffer;
    bool first = true;
    while (!source.atEnd()) {
        buffer = source.read(kCopyChunkBytes);
        if (buffer.isEmpty() && source.error() != QFileDevice::NoError)
            fail(QStringLiteral("não foi possível ler %1: %2").arg(source.fileName(), source.errorString()));
        DurableFiles::write(target, buffer);
        if (first && afterFirstChunk)
            afterFirstChunk();
        first = false;
    }
}

// The folder a write found full, when that is why `e` failed: SQLite's own "disk full" is the
// database's folder.
std::optional<QString> fullFolder(const std::exception &e, const QString &databaseFolder) {
    if (const auto *full = dynamic_cast<const DiskFullError *>(&e))
        return full->folder();
    if (const auto *db = dynamic_cast<const DatabaseError *>(&e); db && db->code() == SQLITE_FULL)
        return QDir::toNativeSeparators(databaseFolder);
    return std::nullopt;
}

// One restore at a time in the process: they share the staging file.
std::mutex &restoreMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

const QStringList &BackupRestoreService::requiredTables() {
    static const QStringList tables = {QStringLiteral("lojas"), QStringLiteral("produtos"),
                                       QStringLiteral("clientes"), QStringLiteral("pedidos"),
                                       QStringLiteral("pedidos_itens")};
    return tables;
}

BackupRestoreService &BackupRestoreService::instance() {
    static BackupRestoreService service(DatabaseHelper::instance(), PreferenceStore::instance(),
                                        Clock::system());
    return service;
}

BackupRestoreService::BackupRestoreService(DatabaseHelper &database, PreferenceStore &preferences,
                                           Clock &clock)
    : database_(database)
    , preferences_(preferences)
    , clock_(clock) {}

QString BackupRestoreService::suggestedBackupName() const {
    return QStringLiteral("backup_tarnelo_%1.db")
        .arg(clock_.now().toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString BackupRestoreService::restoreStagingPath() const {
    return database_.getDatabaseFilePath() + QStringLiteral(".restore");
}

QStringList BackupRestoreService::ownNames() const {
    QStringList names = {RestoreKeptCopies::prefix() + QLatin1Char('*')};
    for (const QString &file : {database_.getDatabaseFilePath(), restoreStagingPath()})
        for (const QString &suffix : QStringList{QString()} + DatabaseJournal::companionSuffixes())
            names << QFileInfo(file).fileName() + suffix;
    return names;
}

QStringList BackupRestoreService::removeStaging() const {
    const QFileInfo staging(restoreStagingPath());
    QStringList removed;
    // Names of this application's own: whatever stands under them, a link too, goes as a name.
    for (const QString &suffix : QStringList{QString()} + DatabaseJournal::companionSuffixes()) {
        const QFileInfo entry(staging.filePath() + suffix);
        const bool there = entry.exists() || entry.isSymLink();
        if (DurableFiles::removeName(staging.absolutePath(), entry.fileName()) && there)
            removed << entry.filePath();
    }
    return removed;
}

QStringList BackupRestoreService::removeWhatACutRestoreLeft() const {
    QStringList removed = removeStaging();
    for (const QString &path : removed)
        qInfo().noquote() << "💾 [BACKUP] Cópia de uma restauração interrompida removida:" << path;
    removed << copiasAnteriores().removeCutWrites();
    return removed;
}

// ---- Backup ----

QVariantMap BackupRestoreService::salvarBackup(FileDialogs &dialogs) {
    try {
        if (!QFileInfo::exists(database_.getDatabaseFilePath()))
            return {{QStringLiteral("success"), false},
                    {QStringLiteral("message"), QStringLiteral("Arquivo do banco não encontrado.")}};

        const std::optional<QString> chosen =
            dialogs.saveFile({QStringLiteral("Salvar backup dos dados locais"), suggestedBackupName(), {}});
        if (!chosen || chosen->isEmpty())
            return {{QStringLiteral("success"), false},
                    {QStringLiteral("message"), QStringLiteral("Operação cancelada.")}};

        // The extension test is case-sensitive on purpose: "x.DB" becomes "x.DB.db".
        QString target = *chosen;
        if (!target.endsWith(QStringLiteral(".db")))
            target += QStringLiteral(".db");
        copyDatabaseTo(target);
        qInfo().noquote() << QStringLiteral("💾 [BACKUP] Backup salvo em %1 (%2 bytes)")
                                 .arg(target)
                                 .arg(QFileInfo(target).size());
        return {{QStringLiteral("success"), true},
                {QStringLiteral("message"), QStringLiteral("Backup salvo com sucesso.")},
                {QStringLiteral("caminhoArquivo"), target}};
    } catch (const std::exception &e) {
        const std::optional<QString> full =
            fullFolder(e, QFileInfo(database_.getDatabaseFilePath()).absolutePath());
        return {{QStringLiteral("success"), false},
                {QStringLiteral("message"),
                 QStringLiteral("Erro ao salvar backup: ") +
                     (full ? QStringLiteral("não há espaço livre suficiente em %1. Libere espaço ou escolha "
                                            "outro lugar e tente de novo.")
                                 .arg(*full)
                           : errorText(e))}};
    }
}

void BackupRestoreService::copyDatabaseTo(const QString &target) {
    const std::shared_ptr<Database> db = database_.database();
    // Holding the connection keeps every writer of this process out; once the log's commits
    // are in the file, the file alone is one consistent state.
    std::lock_guard lock(db->mutex());
    DatabaseJournal::checkpointIntoFile(*db);

    QFile source(db->path());
    // A file already there is replaced only by a whole copy. The seller's own file, where they
    // chose: the usual access.
    DurableFiles::replaceWith(target, FileAccess::Usual,
                              [&](QFileDevice &out) { writeWholeCopy(source, out); });
}

void BackupRestoreService::writeWholeCopy(QFile &source, QFileDevice &out,
                                          const std::function<void()> &afterFirstChunk) {
    if (!source.isOpen() && !source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("não foi possível ler %1: %2").arg(source.fileName(), source.errorString()));
    // The copy names the rollback journal, the one every version opens a lone file with; the
    // pages are the file's own.
    QByteArray header = source.read(kHeaderBytes);
    DatabaseJournal::markRollbackJournal(header);
    DurableFiles::write(out, header);
    copyBytes(source, out, afterFirstChunk);
}

// ---- Restore ----

RestoreKeptCopies BackupRestoreService::copiasAnteriores() const {
    return RestoreKeptCopies(QFileInfo(database_.getDatabaseFilePath()).absolutePath());
}

QString BackupRestoreService::descricaoTrabalho(const DadosNaoEnviados &n) {
    const struct {
        int count;
        const char *singular;
        const char *plural;
    } kinds[] = {
        {n.pedidos, "pedido", "pedidos"},
        {n.cancelamentos, "cancelamento de pedido", "cancelamentos de pedido"},
        {n.clientes, "cliente", "clientes"},
        {n.enderecos, "endereço", "endereços"},
        {n.telefones, "telefone", "telefones"},
        {n.emails, "e-mail", "e-mails"},
        {n.vinculos, "vínculo de cliente com loja", "vínculos de cliente com loja"},
        {n.rascunhos, "rascunho de pedido", "rascunhos de pedido"},
        {n.rotas, "rota", "rotas"},
        {n.execucoesRota, "execução de rota", "execuções de rota"},
        {n.visitas, "visita registrada", "visitas registradas"},
    };
    QStringList parts;
    for (const auto &k : kinds)
        if (k.count > 0)
            parts << QString::number(k.count) + QLatin1Char(' ') +
                         QString::fromUtf8(k.count == 1 ? k.singular : k.plural);
    if (parts.isEmpty())
        return {};
    const QString last = parts.takeLast();
    const QString list =
        parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
    // The kinds to send are all masculine, so one agreement serves their list; "existe" has none,
    // and a list of both kinds is plural and takes the masculine.
    const bool um = n.total() == 1;
    if (n.soNoAparelho() == 0)
        return list + (um ? QStringLiteral(" ainda não enviado ao servidor")
                          : QStringLiteral(" ainda não enviados ao servidor"));
    if (n.aEnviar() == 0)
        return list + (um ? QStringLiteral(" que só existe neste aparelho")
                          : QStringLiteral(" que só existem neste aparelho"));
    return list + QStringLiteral(" ainda não enviados ao servidor ou que só existem neste aparelho");
}

QString BackupRestoreService::avisoPerda(const DadosNaoEnviados &n) {
    const QString trabalho = descricaoTrabalho(n);
    if (trabalho.isEmpty())
        return {};
    return QStringLiteral("Atenção: ") + trabalho +
           (n.total() == 1 ? QStringLiteral(" ficará só na cópia guardada, fora dos dados restaurados.")
                           : QStringLiteral(" ficarão só na cópia guardada, fora dos dados restaurados."));
}

QString BackupRestoreService::avisoDadosNaoEnviados(const QString &backup) {
    try {
        return avisoPerda(
            RestoreKeptCopies::soEm(RestoreKeptCopies::Lado::BancoEmUso, *database_.database(), backup));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP] Dados não enviados não contados:" << e.what();
        return QStringLiteral("Atenção: não foi possível verificar se há dados ainda não enviados ao "
                              "servidor; os que houver ficarão só na cópia guardada.");
    }
}

QList<RestoreKeptCopies::Copia> BackupRestoreService::lerCopiasAnteriores() {
    std::shared_ptr<Database> live;
    try {
        live = database_.database();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP] Cópias guardadas lidas sem o banco em uso:" << e.what();
    }
    return copiasAnteriores().ler(live.get());
}

bool BackupRestoreService::excluirCopia(const QString &path) {
    const RestoreKeptCopies copies = copiasAnteriores();
    if (copies.remove(path)) {
        qInfo().noquote() << "💾 [BACKUP] Cópia guardada excluída pelo vendedor:" << path;
        return true;
    }
    qWarning().noquote() << "⚠️ [BACKUP] Cópia guardada não excluída por completo:" << path;
    return false;
}

void BackupRestoreService::step(RestoreStep s) const {
    if (restoreStepHook_)
        restoreStepHook_(s);
}

QString BackupRestoreService::refusalReason(const QString &path) const {
    try {
        const std::shared_ptr<Database> db = Database::openReadOnly(path);
        const QVariant check = db->scalar(QStringLiteral("PRAGMA quick_check"));
        if (check.toString() != QStringLiteral("ok"))
            return QStringLiteral("o arquivo está danificado.");
        const int version = db->userVersion();
        if (version < 1 || version > DatabaseLifecycle::kCurrentVersion)
            return QStringLiteral("o arquivo não é um backup de uma versão compatível do aplicativo "
                                  "(versão do banco %1).")
                .arg(version);
        QStringList missing;
        for (const QString &table : requiredTables())
            if (!db->tableExists(table))
                missing << table;
        if (!missing.isEmpty())
            return QStringLiteral("o arquivo não é um backup deste aplicativo (faltam as tabelas %1).")
                .arg(missing.join(QStringLiteral(", ")));
        const QString foreign = foreignObjects(*db);
        if (!foreign.isEmpty())
            return QStringLiteral("o arquivo contém objetos que não pertencem ao banco do aplicativo (%1).")
                .arg(foreign);
        db->close();
    } catch (const DatabaseError &e) {
        if (e.code() == SQLITE_NOTADB)
            return QStringLiteral("o arquivo não é um banco de dados.");
        if (e.code() == SQLITE_CORRUPT)
            return QStringLiteral("o arquivo está danificado.");
        return QStringLiteral("não foi possível ler o arquivo (%1).").arg(e.message());
    }
    return {};
}

// The application's schema has tables and indexes only (an older version's leftover indexes
// included, which the upgrade and the start-up pass deal with). A trigger or a view is code the
// file would bring along, run by later writes or reads: such a file did not come unchanged from
// the application. The kinds found, for the message; empty when there is none.
QString BackupRestoreService::foreignObjects(Database &db) {
    QStringList kinds;
    const DbRows objects =
        db.query(QStringLiteral("SELECT type, name FROM sqlite_schema WHERE type IN ('trigger', 'view') "
                                "ORDER BY type, name"));
    for (const DbRow &object : objects) {
        const QString type = object.value(QStringLiteral("type")).toString();
        const QString kind =
            type == QLatin1String("trigger") ? QStringLiteral("gatilho") : QStringLiteral("visão");
        qWarning().noquote() << "⚠️ [BACKUP] Objeto estranho ao aplicativo no backup:" << type
                             << object.value(QStringLiteral("name")).toString();
        if (!kinds.contains(kind))
            kinds << kind;
    }
    return kinds.join(QStringLiteral(", "));
}

bool BackupRestoreService::stageRestore(const QString &source, const QString &staging) {
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            fail(QStringLiteral("não foi possível ler o backup: %1").arg(in.errorString()));
        // Made by this restore alone, the seller's alone, never where a link under its name leads.
        QFile out;
        PrivateFiles::createNew(out, staging);
        copyBytes(in, out, [this] { step(RestoreStep::Copy); });
        step(RestoreStep::Flush);
        DurableFiles::syncToDisk(out);
    }
    // The copy is what gets checked: the chosen file may change after it was read.
    const QString refusal = refusalReason(staging);
    if (!refusal.isEmpty())
        fail(refusal);
    // An older backup is brought to the current schema here, by the same steps an open of
    // the database would run, so that a backup that cannot be upgraded is refused now.
    step(RestoreStep::Upgrade);
    const std::shared_ptr<Database> db = Database::open(staging);
    try {
        db->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        database_.bringToCurrentVersion(*db);
        const bool incompleta = DatabaseSyncControl::ultimaSincronizacaoIncompleta(*db);
        db->close();
        return incompleta;
    } catch (const std::exception &e) {
        try {
            db->close();
        } catch (const std::exception &) {
        }
        // A full disk is no fault of the backup: the caller says what it is.
        if (const auto *full = dynamic_cast<const DatabaseError *>(&e); full && full->code() == SQLITE_FULL)
            throw;
        fail(QStringLiteral("o backup não pôde ser atualizado para a versão atual (%1)").arg(errorText(e)));
    }
}

QVariantMap BackupRestoreService::restaurarBackup(const QString &path) {
    if (!QFileInfo(path).isFile()) {
        const bool copia = copiasAnteriores().names(path);
        qWarning().noquote() << (copia ? "⚠️ [BACKUP] Cópia guardada a restaurar não existe mais:"
                                       : "⚠️ [BACKUP] Backup a restaurar não encontrado:")
                             << path;
        return {{QStringLiteral("success"), false},
                {QStringLiteral("message"),
                 copia
                     ? QStringLiteral("A cópia guardada escolhida não existe mais: foi apagada ou movida por "
                                      "fora do aplicativo.")
                     : QStringLiteral("Arquivo de backup não encontrado.")}};
    }

    std::lock_guard restoreLock(restoreMutex());
    const QString staging = restoreStagingPath();
    const RestoreKeptCopies copies = copiasAnteriores();
    // A copy restored is live again: it leaves the list once the restore is done.
    const std::optional<QString> chosenCopy = copies.find(path);
    // This restore's copy of the replaced database: a name no earlier copy has, written under its
    // pending name first. Empty until it is written.
    QString keptPending;
    // Where that copy ended up; empty until the swap is done.
    QString keptAt;
    qint64 substituido = 0; // its size
    bool incompleta = true;
    try {
        const QString live = QFileInfo(database_.getDatabaseFilePath()).canonicalFilePath();
        if (!live.isEmpty() && QFileInfo(path).canonicalFilePath() == live)
            fail(QStringLiteral("o arquivo escolhido é o próprio banco de dados em uso."));
        // A crash during an earlier restore may have left its copies behind.
        removeWhatACutRestoreLeft();
        checkFreeSpace(path, copies);
        // Staged first: the file chosen may be a copy an earlier restore kept.
        incompleta = stageRestore(path, staging);

        step(RestoreStep::Close);
        database_.replaceDatabaseFile([&](const QString &live) {
            step(RestoreStep::Keep);
            // A first start restores before any database was made: nothing to keep then.
            const QString kept = QFileInfo::exists(live) ? copies.claimFreshPath(clock_.now()) : QString();
            if (!kept.isEmpty()) {
                keepClosedFile(live, RestoreKeptCopies::pendingPath(kept));
                keptPending = RestoreKeptCopies::pendingPath(kept);
            }
            // The old file holds every commit of its log by now (replaceDatabaseFile), so a
            // companion file holds nothing it needs; left in place, SQLite would read a stale log
            // or journal as the new file's own.
            const QFileInfo liveInfo(live);
            for (const QString &suffix : DatabaseJournal::companionSuffixes())
                if (!DurableFiles::removeName(liveInfo.absolutePath(), liveInfo.fileName() + suffix))
                    fail(QStringLiteral("não foi possível remover %1").arg(live + suffix));
            step(RestoreStep::Rename);
            substituido = QFileInfo(live).size();
            DurableFiles::replace(staging, live);
            if (kept.isEmpty())
                return;
            keptAt = keptPending;
            try {
                step(RestoreStep::KeepName);
                DurableFiles::replace(keptPending, kept);
                keptAt = kept;
            } catch (const std::exception &e) {
                qWarning().noquote() << "⚠️ [BACKUP] Cópia dos dados substituídos mantida em"
                                     << keptPending << e.what();
            }
        });
        removeStaging();
        // What support needs to explain the data the seller sees from now on.
        qInfo().noquote() << QStringLiteral(
                                 "💾 [BACKUP] Backup restaurado de %1 (%2 bytes); substituiu %3 (%4 "
                                 "bytes)%5")
                                 .arg(path)
                                 .arg(QFileInfo(database_.getDatabaseFilePath()).size())
                                 .arg(database_.getDatabaseFilePath())
                                 .arg(substituido)
                                 .arg(keptAt.isEmpty() ? QString()
                                                       : QStringLiteral(", guardado em ") + keptAt);
    } catch (const std::exception &e) {
        removeStaging();
        // Only this restore's own copy, never one an earlier restore kept: the database it holds
        // is still the live one.
        if (!keptPending.isEmpty() && keptAt.isEmpty())
            DurableFiles::removeIfPresent(keptPending);
        const std::optional<QString> full = fullFolder(e, copies.folder());
        return {{QStringLiteral("success"), false},
                {QStringLiteral("message"),
                 QStringLiteral("Erro ao restaurar: ") +
                     (full ? QStringLiteral("não há espaço livre suficiente em %1. ").arg(*full) +
                                 espacoDasCopias(copies) + QStringLiteral("Libere espaço e tente de novo.")
                           : errorText(e))}};
    }

    if (chosenCopy) {
        if (copies.remove(*chosenCopy))
            qInfo().noquote() << "💾 [BACKUP] Cópia restaurada retirada das cópias guardadas:" << *chosenCopy;
        else
            qWarning().noquote() << "⚠️ [BACKUP] Cópia restaurada não removida:" << *chosenCopy;
    }
    if (!keptAt.isEmpty())
        removeCopiesTheRestoredDatabaseHolds(copies, keptAt);
    recordRestore(incompleta);
    QString message = QStringLiteral("Dados restaurados. Reinicie o aplicativo e faça uma sincronização para "
                                     "alinhar com o servidor e evitar duplicatas.");
    if (!keptAt.isEmpty())
        message +=
            QStringLiteral("\n\nOs dados substituídos ficaram guardados em:\n%1\n\nEssa cópia aparece na "
                           "lista \"Cópias guardadas\" da tela Backup e restauração, de onde pode ser "
                           "restaurada ou excluída. As cópias mais antigas só são apagadas sozinhas "
                           "quando tudo o que guardam de ainda não enviado ao servidor ou que só existe "
                           "neste aparelho também está nos dados em uso.")
                .arg(QDir::toNativeSeparators(keptAt));
    return {{QStringLiteral("success"), true},
            {QStringLiteral("message"), message},
            {QStringLiteral("copiaAnterior"), keptAt}};
}

void BackupRestoreService::removeCopiesTheRestoredDatabaseHolds(const RestoreKeptCopies &copies,
                                                                const QString &latest) {
    // A connection of its own: the application's opens the restored file only after the restart.
    try {
        const std::shared_ptr<Database> restored = Database::open(database_.getDatabaseFilePath());
        for (const QString &removed : copies.removeOlderHoldingNothing(latest, *restored))
            qInfo().noquote() << "💾 [BACKUP] Cópia anterior sem dados que faltem ao servidor e aos dados "
                                 "restaurados removida:"
                              << removed;
        restored->close();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP] Cópias anteriores mantidas, sem comparar com os dados "
                                "restaurados:"
                             << e.what();
    }
}

void BackupRestoreService::recordRestore(bool syncIncompleta) {
    try {
        preferences_.setString(QString::fromLatin1(kBackupRestauradoEmKey),
                               DateTimeCodec::toIso(clock_.now()));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP] Data da restauração não gravada:" << e.what();
    }
    // The home screen's notice of an incomplete run follows the database now in place, not the
    // one it replaced; the restarted process reads it.
    try {
        preferences_.setBool(SyncRateLimitProvider::parcialPendenteKey(), syncIncompleta);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP] Estado da última sincronização não gravado:" << e.what();
    }
}

QString BackupRestoreService::textoTamanho(qint64 bytes) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString BackupRestoreService::espacoDasCopias(const RestoreKeptCopies &copies) {
    const qint64 bytes = copies.totalBytes();
    if (bytes == 0)
        return {};
    return QStringLiteral("As cópias guardadas por restaurações anteriores ocupam %1; veja a lista \"Cópias "
                          "guardadas\" da tela Backup e restauração e exclua as que não forem mais "
                          "necessárias. ")
        .arg(textoTamanho(bytes));
}

qint64 BackupRestoreService::restoreSpaceNeeded(const QString &backup) const {
    const auto size = [](const QString &file) {
        const QFileInfo info(file);
        return info.exists() ? info.size() : 0;
    };
    const QString live = database_.getDatabaseFilePath();
    const qint64 log = size(live + QStringLiteral("-wal"));
    // Everything is written before anything is let go. The staged backup, and, for an older
    // version, its upgrade's journal (up to its size again). The checkpoint at close, which first
    // grows the live file by up to its log. The new kept copy: the live file with what its log
    // held, which stays after the restore.
    const qint64 staged = size(backup);
    const qint64 upgradeJournal = size(backup);
    const qint64 checkpoint = log;
    const qint64 keptCopy = size(live) + log;
    return staged + upgradeJournal + checkpoint + keptCopy + kFreeSpaceMargin;
}

void BackupRestoreService::checkFreeSpace(const QString &backup, const RestoreKeptCopies &copies) const {
    const QString folder = QFileInfo(database_.getDatabaseFilePath()).absolutePath();
    const std::optional<qint64> livre = freeSpace_ ? freeSpace_(folder) : freeSpaceIn(folder);
    if (!livre)
        return;
    const qint64 needed = restoreSpaceNeeded(backup);
    if (*livre >= needed)
        return;
    fail(QStringLiteral("não há espaço livre suficiente em %1: a restauração precisa de %2 e há %3. ")
             .arg(QDir::toNativeSeparators(folder), textoTamanho(needed), textoTamanho(*livre)) +
         espacoDasCopias(copies) + QStringLiteral("Libere espaço e tente de novo."));
}

std::optional<qint64> BackupRestoreService::freeSpaceIn(const QString &folder) {
    QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return storage.bytesAvailable();
}

void BackupRestoreService::keepClosedFile(const QString &live, const QString &target) const {
    // Commits a closed file may still hold in its log alone (a reader kept the log when the
    // connection closed) go into the file first.
    if (QFileInfo(live + QStringLiteral("-wal")).size() > 0) {
        const std::shared_ptr<Database> db = Database::open(live);
        DatabaseJournal::checkpointIntoFile(*db);
        db->close();
    }
    QFile source(live);
    // A restore cut off meanwhile leaves the unfinished copy under the name of a file being
    // written, which the list never offers and the next start removes.
    DurableFiles::replaceWith(target, FileAccess::SellerAlone, [&](QFileDevice &out) {
        writeWholeCopy(source, out, [this] { step(RestoreStep::KeepWrite); });
    });
}

// ---- Import of the previous generation ----

QVariantMap BackupRestoreService::analisarBackupV1(const QString &path) {
    try {
        const V1BackupImportPreview preview = V1BackupImportService(database_).analisar(path);
        return {{QStringLiteral("success"), true},
                {QStringLiteral("message"), QStringLiteral("Backup analisado.")},
                {QStringLiteral("preview"), preview.toMap()}};
    } catch (const std::exception &e) {
        return {{QStringLiteral("success"), false},
                {QStringLiteral("message"),
                 QStringLiteral("Erro ao analisar backup: ") + V1BackupImportService::failureText(e)}};
    }
}

QVariantMap BackupRestoreService::importarBackupV1(const QString &path,
                                                   const QHash<qint64, qint64> &mapeamentoLojas) {
    try {
        return V1BackupImportService(database_)
            .importar(path, V1BackupImportOptions(mapeamentoLojas))
            .toMap();
    } catch (const std::exception &e) {
        // Only the local database failing to open gets here; the screen shows it like any failure.
        return V1BackupImportResult(false, QStringLiteral("Erro ao importar: ") +
                                               V1BackupImportService::failureText(e))
            .toMap();
    }
}
