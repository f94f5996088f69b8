#pragma once

#include <QString>

#include <optional>

// Version of the running executable, read once at start-up. Readers get "0.0.0" and "0"
// when nothing is known.
class AppVersion {
public:
    // Takes the version and build number this executable was built with.
    static void initialize();
    static void set(const std::optional<QString> &version, const std::optional<QString> &buildNumber);

    static QString version();
    static QString buildNumber();
    // "2.3.1+17"
    static QString getFullVersion();

private:
    static std::optional<QString> version_;
    static std::optional<QString> buildNumber_;
};
