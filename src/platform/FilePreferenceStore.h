#pragma once

#include "platform/PreferenceStore.h"

#include <QHash>

#include <mutex>

// Preferences kept in one JSON file. Every change replaces the file in one step
// (DurableFiles::writeAll), so a crash leaves either the old or the new file, never half of one,
// and a link under its name is replaced itself, never written through.
//
// A file that cannot be read or parsed must not stop the application: its values read as
// absent (with a warning), and before the first write replaces it the file is moved aside
// under a ".corrupt-<time>" name so that nothing is lost for good.
class FilePreferenceStore : public PreferenceStore {
public:
    explicit FilePreferenceStore(const QString &path);

    static QString fileName() { return QStringLiteral("preferences.json"); }
    // fileName() in the data directory.
    static QString defaultPath();
    QString path() const { return path_; }

    std::optional<Value> value(const QString &key) const override;
    void setValue(const QString &key, const Value &value) override;
    void remove(const QString &key) override;

private:
    void load();
    void save();
    void moveDamagedFileAside();

    const QString path_;
    mutable std::mutex mutex_;
    QHash<QString, Value> values_;
    bool damagedFileInPlace_ = false;
};
