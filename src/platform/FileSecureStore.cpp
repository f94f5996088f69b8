#include "platform/FileSecureStore.h"

#include "platform/AppPaths.h"
#include "platform/PrivateFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

FileSecureStore::FileSecureStore(const QString &path)
    : path_(path) {}

QString FileSecureStore::defaultPath() {
    return QDir(AppPaths::dataDirectory()).filePath(fileName());
}

std::optional<QString> FileSecureStore::read(const QString &key) {
    std::lock_guard lock(mutex_);
    const QJsonValue value = load(false).value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void FileSecureStore::write(const QString &key, const QString &value) {
    std::lock_guard lock(mutex_);
    QJsonObject entries = load(true);
    entries.insert(key, value);
    save(entries);
}

void FileSecureStore::remove(const QString &key) {
    std::lock_guard lock(mutex_);
    QJsonObject entries = load(true);
    if (!entries.contains(key))
        return;
    entries.remove(key);
    save(entries);
}

QJsonObject FileSecureStore::load(bool forRewrite) {
    if (!QFileInfo::exists(path_))
        return {};

    QFile file(path_);
    QJsonParseError error{};
    QJsonDocument document;
    if (QFileInfo(path_).isFile() && file.open(QIODevice::ReadOnly))
        document = QJsonDocument::fromJson(file.readAll(), &error);
    if (file.isOpen() && error.error == QJsonParseError::NoError && document.isObject())
        return document.object();

    if (!forRewrite)
        throw SecureStoreError(QStringLiteral("The secure store file is unreadable or damaged: ") + path_);

    const QString aside = path_ + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFileInfo::exists(aside) || !QDir().rename(path_, aside))
        throw SecureStoreError(QStringLiteral("The damaged secure store file could not be moved aside: ") +
                               path_);
    qWarning().noquote() << "⚠️ [SECURE STORE] Arquivo danificado guardado como" << aside;
    return {};
}

void FileSecureStore::save(const QJsonObject &entries) {
    PrivateFiles::makeFolder(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    // Restrict the temporary file before any secret is written into it; the rename keeps the mode.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw SecureStoreError(QStringLiteral("Could not write %1: %2").arg(path_, file.errorString()));
    // Checked before the rename: QSaveFile renames even after a failed write (a full disk).
    const QByteArray bytes = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw SecureStoreError(QStringLiteral("Could not write %1: %2").arg(path_, file.errorString()));
}
