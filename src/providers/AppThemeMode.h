#pragma once

#include <QString>

#include <optional>

// The user's choice of look. Stored by name. `system` does not follow the operating system: it
// selects the brand theme (warm surfaces, the secondary colour leading).
enum class AppThemeMode { system, light, dark };

QString appThemeModeName(AppThemeMode mode);
// Exact, case-sensitive names only; anything else gives nothing.
std::optional<AppThemeMode> appThemeModeFromName(const QString &name);
