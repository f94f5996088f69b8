#pragma once

#include "platform/SecureStore.h"

#include <QHash>

// Secrets in memory only (tests). setFailing makes every call throw SecureStoreError, as a
// locked or broken keyring would.
class InMemorySecureStore : public SecureStore {
public:
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    void setFailing(bool failing) { failing_ = failing; }
    int writeCount() const { return writeCount_; }

private:
    void failIfAsked() const;

    QHash<QString, QString> values_;
    bool failing_ = false;
    int writeCount_ = 0;
};
