/*
 * Turns a theme mode into its stored name and back; the reverse lookup compares with the forward
 * function's own output, so each spelling stands in one place and both directions agree.
 */
#include "providers/AppThemeMode.h"

QString appThemeModeName(AppThemeMode mode) {
    switch (mode) {
    case AppThemeMode::system:
        return QStringLiteral("system");
    case AppThemeMode::light:
        return QStringLiteral("light");
    case AppThemeMode::dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("light");
}

std::optional<AppThemeMode> appThemeModeFromName(const QString &name) {
    for (const AppThemeMode mode : {AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark}) {
        if (name == appThemeModeName(mode))
            return mode;
    }
    return std::nullopt;
}
