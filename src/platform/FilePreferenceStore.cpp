/*
 * Loads one JSON object into a hash at construction and answers reads from that hash, so later
 * edits to the file by another process are not seen. Each change goes into the hash first and then
 * rewrites the whole file. The public reads and changes share one mutex; load() and save() do not
 * take it themselves, since the constructor or a caller already holding the lock runs them. A file
 * that fails to open or parse only sets a flag, which makes a later save rename it before writing.
 */
#include "platform/FilePreferenceStore.h"

#include "platform/AppPaths.h"
#include "platform/DurableFiles.h"
#include "platform/PrivateFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

FilePreferenceStore::FilePreferenceStore(const QString &path)
    : path_(path) {
    load();
}

QString FilePreferenceStore::defaultPath() {
    return QDir(AppPaths::dataDirectory()).filePath(fileName());
}

std::optional<PreferenceStore::Value> FilePreferenceStore::value(const QString &key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(key);
    if (it == values_.cend())
        return std::nullopt;
    return *it;
}

void FilePreferenceStore::setValue(const QString &key, const Value &value) {
    std::lock_guard lock(mutex_);
    // The hash changes before the file does: if save() throws, the new value stays readable here
    // and goes out with the next save that succeeds.
    values_.insert(key, value);
    save();
}

void FilePreferenceStore::remove(const QString &key) {
    std::lock_guard lock(mutex_);
    // An absent key causes no write, so a damaged file also stays where it is.
    if (values_.remove(key) > 0)
        save();
}

void FilePreferenceStore::load() {
    QFileInfo info(path_);
    // A link is none of ours: what it leads to is never read, and the first save puts the
    // preferences in its place (the link itself goes, never its target).
    if (info.isSymLink()) {
        qWarning().noquote() << "⚠️ [PREFS] Atalho no lugar do arquivo de preferências, não seguido; o "
                                "próximo salvamento o substitui:"
                             << path_;
        return;
    }
    if (!info.exists())
        return;

    QFile file;
    if (const QString error = PrivateFiles::openToRead(file, path_); !error.isEmpty()) {
        qWarning().noquote() << "⚠️ [PREFS] Arquivo de preferências ilegível, valores ignorados:"
                             << path_ << error;
        damagedFileInPlace_ = true;
        return;
    }

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON that is not an object, such as [1], parses without error but counts as damaged
    // too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "⚠️ [PREFS] Arquivo de preferências corrompido, valores ignorados:"
                             << path_ << error.errorString();
        damagedFileInPlace_ = true;
        return;
    }

    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue json = it.value();
        // The variant tells whole numbers from fractions: 42 becomes a LongLong and is kept, 1.5
        // becomes a double and is skipped with a warning.
        const QVariant variant = json.toVariant();
        if (json.isBool())
            values_.insert(it.key(), Value(json.toBool()));
        else if (json.isString())
            values_.insert(it.key(), Value(json.toString()));
        else if (variant.typeId() == QMetaType::LongLong)
            values_.insert(it.key(), Value(variant.toLongLong()));
        else
            qWarning().noquote() << "⚠️ [PREFS] Valor de tipo desconhecido ignorado na chave" << it.key();
    }
}

void FilePreferenceStore::moveDamagedFileAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path_ + QStringLiteral(".corrupt-") + stamp;
    // The stamp counts whole seconds, so the name may be taken: then "-1" is appended, then "-2",
    // until a free one is found.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path_ + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    // A rename also works for a file we could not read, and keeps its bytes untouched.
    if (!QDir().rename(path_, target))
        throw PreferenceError(QStringLiteral("Could not move the damaged preference file aside: ") + path_);
    qWarning().noquote() << "⚠️ [PREFS] Arquivo de preferências danificado guardado como" << target;
    damagedFileInPlace_ = false;
}

void FilePreferenceStore::save() {
    // Nothing is renamed if the file has vanished since loading. If the rename fails, the
    // exception leaves before anything is written and the flag stays set, so the next save tries
    // again instead of overwriting the damaged file.
    if (damagedFileInPlace_ && QFileInfo::exists(path_))
        moveDamagedFileAside();
    damagedFileInPlace_ = false;

    QJsonObject object;
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) {
        // Each value is written as the type it holds, so the type tests in load() get the same
        // type back.
        std::visit([&](const auto &v) { object.insert(it.key(), QJsonValue(v)); }, it.value());
    }

    PrivateFiles::makeFolder(QFileInfo(path_).absolutePath());
    // A failed write (a full disk) leaves the old file where it was.
    try {
        DurableFiles::writeAll(path_, QJsonDocument(object).toJson(QJsonDocument::Indented),
                               FileAccess::SellerAlone);
    } catch (const std::exception &e) {
        throw PreferenceError(
            QStringLiteral("Could not write %1: %2").arg(path_, QString::fromUtf8(e.what())));
    }
}
