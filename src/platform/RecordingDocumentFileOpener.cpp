/*
 * Stands in for the system's opener by keeping each address and returning the preset answer.
 */
#include "platform/RecordingDocumentFileOpener.h"

bool RecordingDocumentFileOpener::openExternal(const QUrl &url) {
    opened.append(url);
    return answer;
}
