/*
 * Reduces a configured address to its bare host and compares that with the production address from
 * the build settings to choose the sync icon.
 */
#include "utils/DrevantHost.h"

#include "BuildSettings.h"

std::optional<QString> normalizeDrevantHost(const std::optional<QString> &host) {
    if (!host || host->trimmed().isEmpty())
        return std::nullopt;
    QString text = host->trimmed().toLower();
    if (text.startsWith(QLatin1String("https://")))
        text.remove(0, 8);
    else if (text.startsWith(QLatin1String("http://")))
        text.remove(0, 7);
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        text.truncate(slash);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        text.truncate(colon);
    return text.trimmed();
}

bool isDrevantHostProducaoCorvenne(const std::optional<QString> &host) {
    // No host compares unequal, so it counts as not production.
    return normalizeDrevantHost(host) == QString::fromLatin1(BuildSettings::kDrevantProductionAddress);
}

DrevantSyncIcon drevantSyncButtonIcon(const std::optional<QString> &host) {
    return isDrevantHostProducaoCorvenne(host) ? DrevantSyncIcon::CloudSync : DrevantSyncIcon::Sync;
}
