/*
 * Holds the version and build number of the running executable in two static optionals, which
 * initialize() fills through set() from the build settings; until then the readers fall back to
 * their defaults.
 */
#include "utils/AppVersion.h"

#include "BuildSettings.h"

std::optional<QString> AppVersion::version_;
std::optional<QString> AppVersion::buildNumber_;

void AppVersion::initialize() {
    set(QString::fromLatin1(BuildSettings::kVersion), QString::fromLatin1(BuildSettings::kBuildNumber));
}

void AppVersion::set(const std::optional<QString> &version, const std::optional<QString> &buildNumber) {
    // Blank text counts as unknown, so "  " clears the stored value and the reader answers "0.0.0"
    // or "0".
    const auto present = [](const std::optional<QString> &text) {
        return text && !text->trimmed().isEmpty() ? std::optional(text->trimmed()) : std::nullopt;
    };
    version_ = present(version);
    buildNumber_ = present(buildNumber);
}

QString AppVersion::version() {
    return version_.value_or(QStringLiteral("0.0.0"));
}

QString AppVersion::buildNumber() {
    return buildNumber_.value_or(QStringLiteral("0"));
}

QString AppVersion::getFullVersion() {
    return version() + QLatin1Char('+') + buildNumber();
}
