#pragma once

#include "platform/DocumentFileOpener.h"

#include <QList>

// Records the files it is asked to open and answers as told (tests).
class RecordingDocumentFileOpener : public DocumentFileOpener {
public:
    using DocumentFileOpener::DocumentFileOpener;

    bool answer = true;
    QList<QUrl> opened;

protected:
    bool openExternal(const QUrl &url) override;
};
