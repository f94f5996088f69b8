/*
 * Gives a direction its fixed text; whatever is not upload gets the download text.
 */
#include "models/SyncProgressDirection.h"

QString syncProgressDirectionText(SyncProgressDirection direction) {
    return direction == SyncProgressDirection::upload ? QStringLiteral("SyncProgressDirection.upload")
                                                      : QStringLiteral("SyncProgressDirection.download");
}
