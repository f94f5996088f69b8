/*
 * Turns an import's outcome into a QVariantMap, copying both counter maps key by key, so a reader
 * must take an absent key as zero.
 */
#include "services/V1BackupImportResult.h"

namespace {

QVariantMap counters(const QMap<QString, int> &counts) {
    QVariantMap map;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

QVariantMap V1BackupImportResult::toMap() const {
    return {{QStringLiteral("success"), success},
            {QStringLiteral("message"), message},
            {QStringLiteral("imported"), counters(imported)},
            {QStringLiteral("skipped"), counters(skipped)}};
}
