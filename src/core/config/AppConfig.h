#pragma once

#include <QString>

// Rules for the server addresses the application is configured with.
class AppConfig {
public:
    // The address trimmed, with one trailing "/" removed (only one: "x//" gives "x/").
    static QString normalizeBaseUrl(const QString &text);
};
