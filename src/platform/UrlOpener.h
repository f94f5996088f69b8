#pragma once

#include <QUrl>

#include <stdexcept>

// The platform's opening of a web address in the application registered for it (the browser, a
// map application). Only http and https addresses are ever handed to the platform: anything
// else (file, javascript, custom schemes) is refused without asking it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Whether the platform opened the address; false for a refused scheme. A platform failure
    // may throw.
    bool open(const QUrl &url);
    static bool isWebAddress(const QUrl &url);

protected:
    virtual bool openExternal(const QUrl &url) = 0;
};
