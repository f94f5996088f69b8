#include "services/RestoreKeptCopies.h"

#include "database/Database.h"
#include "database/modules/DatabaseNaoEnviados.h"
#include "platform/DurableFiles.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

RestoreKeptCopies::RestoreKeptCopies(QString folder)
    : folder_(std::move(folder)) {}

QString RestoreKeptCopies::freshPath(const QDateTime &when) const {
    const QString base = prefix() + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QDir dir(folder_);
    // Two restores within one second, or a clock set back, must not meet an earlier copy.
    for (int n = 1;; ++n) {
        const QString path =
            dir.filePath(base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".db"));
        if (!QFileInfo::exists(path) && !QFileInfo::exists(pendingPath(path)))
            return path;
    }
}

QStringList RestoreKeptCopies::all() const {
    const QDir dir(folder_);
    QStringList paths;
    // The name without a date is the one copy versions before this one kept.
    for (const QString &name :
         dir.entryList({prefix() + QStringLiteral("*.db"), prefix() + QStringLiteral("*.db.novo")},
                       QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

QStringList RestoreKeptCopies::removeOlderWithoutUnsentWork(const QString &latest) const {
    QStringList removed;
    for (const QString &path : all()) {
        if (QFileInfo(path) == QFileInfo(latest))
            continue;
        try {
            int naoEnviados = 0;
            {
                const std::shared_ptr<Database> copy = Database::openReadOnly(path);
                naoEnviados = DatabaseNaoEnviados::contar(*copy).total();
                copy->close();
            }
            if (naoEnviados > 0)
                continue;
            if (DurableFiles::removeIfPresent(path))
                removed << path;
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [BACKUP] Cópia mantida, não foi possível ler o que guarda:"
                                 << path << e.what();
        }
    }
    return removed;
}
