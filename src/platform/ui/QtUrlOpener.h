#pragma once

#include "platform/UrlOpener.h"

// Opens addresses with the desktop's registered application (QDesktopServices).
class QtUrlOpener : public UrlOpener {
protected:
    bool openExternal(const QUrl &url) override;
};
