/*
 * Keeps string entries in one JSON object on disk and holds no copy in memory: each read parses
 * the file anew, and each change loads the object, alters it and writes it back whole. The mutex
 * is held over that entire cycle, so two threads using the same store cannot lose each other's
 * entries. The argument of load() says whether the caller means to replace the file, which decides
 * if a damaged one is an error or is moved aside.
 */
#include "platform/FileSecureStore.h"

#include "platform/AppPaths.h"
#include "platform/DurableFiles.h"
#include "platform/PrivateFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

FileSecureStore::FileSecureStore(const QString &path)
    : path_(path) {}

QString FileSecureStore::defaultPath() {
    return QDir(AppPaths::dataDirectory()).filePath(fileName());
}

std::optional<QString> FileSecureStore::read(const QString &key) {
    std::lock_guard lock(mutex_);
    // A missing key and an entry that is not a string both read as absent; a damaged file throws
    // instead.
    const QJsonValue value = load(false).value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void FileSecureStore::write(const QString &key, const QString &value) {
    std::lock_guard lock(mutex_);
    // If a damaged file cannot be moved aside this throws before save(), so it is never
    // overwritten.
    QJsonObject entries = load(true);
    entries.insert(key, value);
    save(entries);
}

void FileSecureStore::remove(const QString &key) {
    std::lock_guard lock(mutex_);
    // A removal also moves a damaged file aside; the key is then not found and no new file is
    // written.
    QJsonObject entries = load(true);
    if (!entries.contains(key))
        return;
    entries.remove(key);
    save(entries);
}

QJsonObject FileSecureStore::load(bool forRewrite) {
    // A link is none of ours: what it leads to is never read, and the next write puts the store in
    // its place (the link itself goes, never its target).
    if (QFileInfo(path_).isSymLink()) {
        qWarning().noquote() << "⚠️ [SECURE STORE] Atalho no lugar do arquivo, não seguido; a próxima "
                                "gravação o substitui:"
                             << path_;
        return {};
    }
    if (!QFileInfo::exists(path_))
        return {};

    QFile file;
    QJsonParseError error{};
    QJsonDocument document;
    if (PrivateFiles::openToRead(file, path_).isEmpty())
        document = QJsonDocument::fromJson(file.readAll(), &error);
    // After a failed open the error still says NoError, so it cannot decide alone.
    if (file.isOpen() && error.error == QJsonParseError::NoError && document.isObject())
        return document.object();

    if (!forRewrite)
        throw SecureStoreError(QStringLiteral("The secure store file is unreadable or damaged: ") + path_);

    const QString aside = path_ + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A name already taken within the same second throws rather than replacing the file kept
    // earlier.
    if (QFileInfo::exists(aside) || !QDir().rename(path_, aside))
        throw SecureStoreError(QStringLiteral("The damaged secure store file could not be moved aside: ") +
                               path_);
    qWarning().noquote() << "⚠️ [SECURE STORE] Arquivo danificado guardado como" << aside;
    return {};
}

void FileSecureStore::save(const QJsonObject &entries) {
    PrivateFiles::makeFolder(QFileInfo(path_).absolutePath());
    // Written 0600 from its first byte; a failed write (a full disk) leaves the old file as it was.
    try {
        DurableFiles::writeAll(path_, QJsonDocument(entries).toJson(QJsonDocument::Compact),
                               FileAccess::SellerAlone);
    } catch (const std::exception &e) {
        throw SecureStoreError(
            QStringLiteral("Could not write %1: %2").arg(path_, QString::fromUtf8(e.what())));
    }
}
