#pragma once

#include "platform/PreferenceStore.h"

#include <QHash>

// Preferences that live only in memory (tests). failWrites makes every later change throw
// PreferenceError after changing the value, as a full disk would.
class InMemoryPreferenceStore : public PreferenceStore {
public:
    std::optional<Value> value(const QString &key) const override;
    void setValue(const QString &key, const Value &value) override;
    void remove(const QString &key) override;

    void setFailWrites(bool fail) { failWrites_ = fail; }
    int writeCount() const { return writeCount_; }

private:
    void written();

    QHash<QString, Value> values_;
    bool failWrites_ = false;
    int writeCount_ = 0;
};
