#include "services/RestoreKeptCopies.h"

#include "database/Database.h"
#include "database/DatabaseJournal.h"
#include "platform/DurableFiles.h"
#include "services/V1BackupSource.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace {

qint64 sizeOf(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() ? info.size() : 0;
}

// A copy's size on disk: its file and whatever companions (log, index) lie beside it.
qint64 bytesOfCopy(const QString &path) {
    qint64 bytes = sizeOf(path);
    for (const QString &suffix : DatabaseJournal::companionSuffixes())
        bytes += sizeOf(path + suffix);
    return bytes;
}

} // namespace

RestoreKeptCopies::RestoreKeptCopies(QString folder)
    : folder_(std::move(folder)) {}

QString RestoreKeptCopies::freshPath(const QDateTime &when) const {
    const QString base = prefix() + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QDir dir(folder_);
    // A link is never a copy (looked at itself, not where it leads); anything else is taken.
    const auto taken = [](const QString &path) {
        const QFileInfo info(path);
        return !info.isSymLink() && info.exists();
    };
    // Two restores within one second, or a clock set back, must not meet an earlier copy.
    for (int n = 1;; ++n) {
        const QString path =
            dir.filePath(base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".db"));
        if (!taken(path) && !taken(pendingPath(path)))
            return path;
    }
}

QString RestoreKeptCopies::claimFreshPath(const QDateTime &when) const {
    const QString path = freshPath(when);
    for (const QString &name : {path, pendingPath(path)})
        if (!DurableFiles::removeName(folder_, QFileInfo(name).fileName()))
            throw std::runtime_error(
                QStringLiteral("não foi possível liberar o nome %1").arg(name).toStdString());
    return path;
}

QStringList RestoreKeptCopies::all() const {
    const QDir dir(folder_);
    QStringList paths;
    // The name without a date is the one copy versions before this one kept.
    for (const QString &name :
         dir.entryList({prefix() + QStringLiteral("*.db"), prefix() + QStringLiteral("*.db.novo")},
                       QDir::Files | QDir::NoSymLinks, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

std::optional<QString> RestoreKeptCopies::find(const QString &path) const {
    const QFileInfo chosen(path);
    for (const QString &copy : all())
        if (QFileInfo(copy) == chosen)
            return copy;
    return std::nullopt;
}

bool RestoreKeptCopies::names(const QString &path) const {
    const QFileInfo info(path);
    return info.fileName().startsWith(prefix()) && QDir(info.absolutePath()) == QDir(folder_);
}

DadosNaoEnviados RestoreKeptCopies::soEm(Lado lado, Database &live, const QString &path) {
    static const QString alias = QStringLiteral("comparado");
    if (!QFileInfo(path).isFile())
        throw std::runtime_error(QStringLiteral("%1 não existe").arg(path).toStdString());
    // The attach and the count in one hold of the connection: no other statement meets the file.
    // The file alone, as a restore's byte copy of it reads: a log a hand copy of a data folder
    // brought along beside it is not the restore's, and nothing is made beside it.
    std::lock_guard lock(live.mutex());
    live.attach(V1BackupSource::readOnlyUri(path, true), alias);
    try {
        const DadosNaoEnviados counted =
            lado == Lado::Arquivo ? DatabaseNaoEnviados::contarFaltando(live, alias, QStringLiteral("main"))
                                  : DatabaseNaoEnviados::contarFaltando(live, QStringLiteral("main"), alias);
        live.detach(alias);
        return counted;
    } catch (...) {
        try {
            live.detach(alias);
        } catch (const std::exception &) {
        }
        throw;
    }
}

std::optional<DadosNaoEnviados> RestoreKeptCopies::conteudo(const QString &path, Database *live) {
    try {
        if (!live)
            throw std::runtime_error("o banco de dados em uso não abriu");
        return soEm(Lado::Arquivo, *live, path);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP] Não foi possível ler o que a cópia guarda:" << path
                             << e.what();
        return std::nullopt;
    }
}

QList<RestoreKeptCopies::Copia> RestoreKeptCopies::ler(Database *live) const {
    static const QRegularExpression dated(QStringLiteral("_(\\d{8}_\\d{6})(_\\d+)?\\.db"));
    QList<Copia> copies;
    for (const QString &path : all()) {
        const QRegularExpressionMatch m = dated.match(QFileInfo(path).fileName());
        QDateTime when = m.hasMatch()
                             ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd_HHmmss"))
                             : QDateTime();
        if (!when.isValid())
            when = QFileInfo(path).lastModified();
        const int ordem = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).mid(1).toInt() : 1;
        copies.append({path, when, bytesOfCopy(path), conteudo(path, live), ordem});
    }
    std::ranges::stable_sort(copies, std::greater{}, &Copia::guardadaEm);
    return copies;
}

qint64 RestoreKeptCopies::totalBytes() const {
    qint64 total = 0;
    for (const QString &path : all())
        total += bytesOfCopy(path);
    return total;
}

bool RestoreKeptCopies::remove(const QString &path) const {
    const QString name = QFileInfo(path).fileName();
    // Companions first, and the file only once none is left: a copy whose file is gone no longer
    // shows in the list, and a log left beside a later file of that name would be read as its own.
    bool companionsGone = true;
    for (const QString &suffix : DatabaseJournal::companionSuffixes())
        companionsGone = DurableFiles::removeOwnFile(folder_, name + suffix) && companionsGone;
    return companionsGone && DurableFiles::removeOwnFile(folder_, name);
}

QStringList RestoreKeptCopies::removeCutWrites() const {
    const QStringList removed = DurableFiles::removeCutWrites(folder_, {prefix() + QLatin1Char('*')});
    for (const QString &path : removed)
        qInfo().noquote() << "💾 [BACKUP] Cópia guardada cuja gravação foi interrompida removida:" << path;
    return removed;
}

QStringList RestoreKeptCopies::removeOlderHoldingNothing(const QString &latest, Database &live) const {
    QStringList removed;
    for (const QString &path : all()) {
        if (QFileInfo(path) == QFileInfo(latest))
            continue;
        const std::optional<DadosNaoEnviados> held = conteudo(path, &live);
        if (!held || held->total() > 0)
            continue;
        if (remove(path))
            removed << path;
    }
    return removed;
}
