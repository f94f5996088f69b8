#pragma once

#include "platform/SecureStore.h"

#include <QJsonObject>

#include <mutex>

// Fallback secret store for machines without a keyring (headless, CI): one JSON file that
// only its owner may read or write (mode 0600), replaced atomically on every change. It is
// no stronger than the user account's own file protection.
class FileSecureStore : public SecureStore {
public:
    explicit FileSecureStore(const QString &path);

    static QString fileName() { return QStringLiteral("secure-store.json"); }
    // fileName() in the data directory.
    static QString defaultPath();

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    // A file that cannot be read or parsed throws, unless replacing it is what we are about to
    // do: then it is moved aside first.
    QJsonObject load(bool forRewrite);
    void save(const QJsonObject &entries);

    const QString path_;
    std::mutex mutex_;
};
