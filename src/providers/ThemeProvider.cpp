#include "providers/ThemeProvider.h"

#include <QDebug>

namespace {
QString key(const char *name) {
    return QString::fromLatin1(name);
}
} // namespace

ThemeProvider::ThemeProvider(PreferenceStore &preferences, QObject *parent)
    : QObject(parent)
    , preferences_(preferences) {}

void ThemeProvider::initialize() {
    if (initialized_)
        return;
    migrateSystemToLightOnce();

    mode_ = appThemeModeFromName(preferences_.getString(key(kModeKey)).value_or(QStringLiteral("light")))
                .value_or(AppThemeMode::light);
    useCustomColors_ = preferences_.getBool(key(kUseCustomColorsKey)).value_or(false);
    // Older stores may hold a colour as a negative 32-bit number; only the low 32 bits count.
    primaryColor_ = static_cast<Argb>(preferences_.getInt(key(kPrimaryColorKey)).value_or(primaryColor_));
    secondaryColor_ =
        static_cast<Argb>(preferences_.getInt(key(kSecondaryColorKey)).value_or(secondaryColor_));

    initialized_ = true;
    emit changed();
}

// Installations from before the brand theme was renamed stored "system" without meaning the
// brand look; they start in the plain light theme once. A later choice of "system" stays.
void ThemeProvider::migrateSystemToLightOnce() {
    if (preferences_.getBool(key(kMigrationKey)).value_or(false))
        return;
    try {
        const std::optional<QString> stored = preferences_.getString(key(kModeKey));
        if (!stored || *stored == appThemeModeName(AppThemeMode::system))
            preferences_.setString(key(kModeKey), appThemeModeName(AppThemeMode::light));
        preferences_.setBool(key(kMigrationKey), true);
    } catch (const PreferenceError &e) {
        // The values are in effect for this run; the start must not fail over a disk error.
        qWarning().noquote() << "⚠️ [THEME] Migração do tema não gravada:" << e.what();
    }
}

void ThemeProvider::setMode(AppThemeMode mode) {
    mode_ = mode;
    emit changed();
    preferences_.setString(key(kModeKey), appThemeModeName(mode));
}

void ThemeProvider::setUseCustomColors(bool use) {
    useCustomColors_ = use;
    emit changed();
    preferences_.setBool(key(kUseCustomColorsKey), use);
}

void ThemeProvider::setPrimaryColor(Argb color) {
    primaryColor_ = color;
    emit changed();
    preferences_.setInt(key(kPrimaryColorKey), qint64(color));
}

void ThemeProvider::setSecondaryColor(Argb color) {
    secondaryColor_ = color;
    emit changed();
    preferences_.setInt(key(kSecondaryColorKey), qint64(color));
}

ThemeProvider::ActiveTheme ThemeProvider::activeTheme() const {
    const Argb primary = useCustomColors_ ? primaryColor_ : kDefaultPrimary;
    const Argb secondary = useCustomColors_ ? secondaryColor_ : kDefaultSecondary;
    switch (mode_) {
    case AppThemeMode::dark:
        return {Variant::dark, primary, secondary};
    case AppThemeMode::system:
        return {Variant::lightSystem, primary, secondary};
    case AppThemeMode::light:
        break;
    }
    return {Variant::light, primary, secondary};
}
