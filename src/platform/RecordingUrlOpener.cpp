/*
 * Records each address first, then returns or throws as preset, so failed attempts are recorded
 * too.
 */
#include "platform/RecordingUrlOpener.h"

#include <stdexcept>

bool RecordingUrlOpener::openExternal(const QUrl &url) {
    opened.append(url);
    switch (answer) {
    case Answer::opened:
        return true;
    case Answer::notOpened:
        return false;
    case Answer::fails:
        throw std::runtime_error("PlatformException(launch_error)");
    }
    return false;
}
