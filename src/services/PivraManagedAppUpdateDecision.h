#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The newest package the identity platform publishes for this product, platform and channel.
struct PivraManagedAppUpdatePackage {
    QString version{};
    QString downloadUrl{};
    std::optional<qint64> buildNumber{};
    std::optional<QString> releaseNotes{};

    // Wrongly typed fields never fail: texts are converted, a number is truncated, an
    // unparseable build number is absent.
    static PivraManagedAppUpdatePackage fromJson(const QJsonObject &json);
};

// The identity platform's word on this version: whether an update exists and whether it is
// required.
struct PivraManagedAppUpdateDecision {
    static inline const QString kNotConfigured = QStringLiteral("not_configured");

    QString status{};
    bool updateAvailable = false; // only the JSON value true
    bool forceUpdate = false;     // only the JSON value true
    QString message{};
    std::optional<PivraManagedAppUpdatePackage> latest{};

    bool isConfigured() const { return status != kNotConfigured; }
    bool shouldNotify() const { return isConfigured() && (updateAvailable || forceUpdate); }

    static PivraManagedAppUpdateDecision fromJson(const QJsonObject &json);
};
