#pragma once

#include <QString>

// Address rules shared by the endpoint settings and the identity platform's client. The
// platform's direct address and public host are build settings.
class AppConfig {
public:
    // The identity platform's API address used when the device stores none.
    static QString defaultPivraApiBaseUrl();
    // The platform's public host name; addresses on it are replaced by the direct address.
    static QString pivraPublicHost();
    // "@" and the e-mail domain of the maker's staff, lower case.
    static QString staffEmailSuffix();

    // Trimmed, and one trailing "/" removed (only one: "x//" keeps a slash).
    static QString normalizeBaseUrl(const QString &text);
    // normalizeBaseUrl, then an address on the public host (any letter case, any path) becomes
    // the default address. Text that does not parse as an address is kept as normalised.
    static QString normalizePivraApiBaseUrl(const QString &text);
};
