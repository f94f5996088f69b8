#pragma once

#include "platform/PreferenceStore.h"
#include "providers/AppThemeMode.h"

#include <QObject>

#include <array>

// A colour as 32-bit ARGB (0xAARRGGBB), the form kept in the preferences.
using Argb = quint32;

// The theme the user chose: mode and the two brand colours, kept in the preference store.
// Made once by the application root; every change notifies at once and is then written.
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    static constexpr Argb kDefaultPrimary = 0xFF006B76;
    static constexpr Argb kDefaultSecondary = 0xFFFB8C00;
    // Offered as dots on the theme screen, in this order.
    static constexpr std::array<Argb, 8> kPresetColors = {0xFF006B76, 0xFFFB8C00, 0xFFFFB347, 0xFFE65100,
                                                          0xFF007B83, 0xFF1565C0, 0xFF2E7D32, 0xFFC62828};

    static constexpr const char *kModeKey = "app_theme_mode";
    static constexpr const char *kMigrationKey = "app_theme_migrate_system_to_light_v1";
    static constexpr const char *kUseCustomColorsKey = "app_theme_use_custom_colors";
    static constexpr const char *kPrimaryColorKey = "app_theme_primary_color";
    static constexpr const char *kSecondaryColorKey = "app_theme_secondary_color";

    // Which of the three built themes the application shows, and with which colours.
    enum class Variant { light, lightSystem, dark };
    struct ActiveTheme {
        Variant variant;
        Argb primary;
        Argb secondary;
        bool operator==(const ActiveTheme &) const = default;
    };

    explicit ThemeProvider(PreferenceStore &preferences = PreferenceStore::instance(),
                           QObject *parent = nullptr);

    // Loads the stored choice (once; later calls do nothing) and notifies.
    void initialize();
    bool isInitialized() const { return initialized_; }

    AppThemeMode mode() const { return mode_; }
    bool useCustomColors() const { return useCustomColors_; }
    Argb primaryColor() const { return primaryColor_; }
    Argb secondaryColor() const { return secondaryColor_; }

    // Each setter changes the value, notifies, then writes it; a failed write throws
    // PreferenceError with the new value already in effect.
    void setMode(AppThemeMode mode);
    void setUseCustomColors(bool use);
    void setPrimaryColor(Argb color);
    void setSecondaryColor(Argb color);

    // The stored custom colours only count while custom colours are on; the mode picks the
    // variant and never follows the operating system's dark setting.
    ActiveTheme activeTheme() const;

signals:
    void changed();

private:
    void migrateSystemToLightOnce();

    PreferenceStore &preferences_;
    AppThemeMode mode_ = AppThemeMode::light;
    bool useCustomColors_ = false;
    Argb primaryColor_ = kDefaultPrimary;
    Argb secondaryColor_ = kDefaultSecondary;
    bool initialized_ = false;
};
