/*
 * Keeps the counters in a list searched from the front, so a key holds the place of its first
 * set() and a later set() only replaces its value.
 */
#include "modules/sync/models/SyncRun.h"

#include <QStringList>

void SyncCounters::set(const QString &key, int value) {
    for (auto &item : items_) {
        if (item.first == key) {
            item.second = value;
            return;
        }
    }
    items_.append({key, value});
}

int SyncCounters::value(const QString &key) const {
    for (const auto &item : items_)
        if (item.first == key)
            return item.second;
    // A counter set to 0 gives the same answer; contains() tells the two apart.
    return 0;
}

bool SyncCounters::contains(const QString &key) const {
    for (const auto &item : items_)
        if (item.first == key)
            return true;
    return false;
}

QStringList SyncCounters::keys() const {
    QStringList result;
    for (const auto &item : items_)
        result.append(item.first);
    return result;
}
