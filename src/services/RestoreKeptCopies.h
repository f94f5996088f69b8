#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The databases that restores replaced, kept beside the live one: one whole file per restore,
// "tarnelo_antes_da_restauracao_<yyyyMMdd_HHmmss>.db", written first under that name plus
// ".novo" and renamed once the new database is in place. A copy that still holds work the
// servers never received stays until the seller restores or removes it; an older copy with
// none goes at the next restore.
class RestoreKeptCopies {
public:
    explicit RestoreKeptCopies(QString folder);

    static QString prefix() { return QStringLiteral("tarnelo_antes_da_restauracao"); }
    static QString pendingPath(const QString &path) { return path + QStringLiteral(".novo"); }

    QString folder() const { return folder_; }
    // A name for a copy made at `when` that no copy has, under either of its names.
    QString freshPath(const QDateTime &when) const;
    // Every copy in the folder, under its own name or still under its pending one, by name.
    QStringList all() const;
    // Removes every copy but `latest` that holds nothing unsent; a copy that cannot be read is
    // kept, since what it holds is not known. Answers the paths removed.
    QStringList removeOlderWithoutUnsentWork(const QString &latest) const;

private:
    QString folder_;
};
