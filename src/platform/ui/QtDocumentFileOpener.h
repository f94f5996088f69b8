#pragma once

#include "platform/DocumentFileOpener.h"

// Opens documents with the desktop's registered application (QDesktopServices).
class QtDocumentFileOpener : public DocumentFileOpener {
public:
    using DocumentFileOpener::DocumentFileOpener;

protected:
    bool openExternal(const QUrl &url) override;
};
