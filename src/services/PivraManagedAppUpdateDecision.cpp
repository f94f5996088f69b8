/*
 * Turns the update answer into plain values without rejecting it for a missing or oddly typed
 * field. Required texts fall back to empty, optional ones stay absent, and the package is read
 * only when "latest" is an object. Both structures share the same helpers for text.
 */
#include "services/PivraManagedAppUpdateDecision.h"

#include "utils/JsonValues.h"

#include <cmath>

namespace {

// A field as text, whatever JSON type it came as; absent and null give nothing.
std::optional<QString> textOf(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return JsonValues::toDisplayText(value);
}

std::optional<qint64> buildNumberOf(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        // The limit keeps the cast within the range of qint64, and NaN fails the comparison too.
        // 42.9 gives 42.
        return std::abs(number) < 9.0e18 ? std::optional<qint64>(qint64(number)) : std::nullopt;
    }
    const std::optional<QString> text = textOf(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Text is not truncated as a number is: "42.5" does not parse and gives no build number.
    const qint64 parsed = text->toLongLong(&ok, 10);
    return ok ? std::optional(parsed) : std::nullopt;
}

} // namespace

PivraManagedAppUpdatePackage PivraManagedAppUpdatePackage::fromJson(const QJsonObject &json) {
    return PivraManagedAppUpdatePackage{
        .version = textOf(json.value(QStringLiteral("version"))).value_or(QString()),
        .downloadUrl = textOf(json.value(QStringLiteral("downloadUrl"))).value_or(QString()),
        .buildNumber = buildNumberOf(json.value(QStringLiteral("buildNumber"))),
        .releaseNotes = textOf(json.value(QStringLiteral("releaseNotes"))),
    };
}

PivraManagedAppUpdateDecision PivraManagedAppUpdateDecision::fromJson(const QJsonObject &json) {
    const QJsonValue latest = json.value(QStringLiteral("latest"));
    // A missing status becomes empty, which differs from kNotConfigured, so isConfigured() is then
    // true. The flags are compared with a JSON boolean, so the text "true" or the number 1 cannot
    // force an update.
    return PivraManagedAppUpdateDecision{
        .status = textOf(json.value(QStringLiteral("status"))).value_or(QString()),
        .updateAvailable = json.value(QStringLiteral("updateAvailable")) == QJsonValue(true),
        .forceUpdate = json.value(QStringLiteral("forceUpdate")) == QJsonValue(true),
        .message = textOf(json.value(QStringLiteral("message"))).value_or(QString()),
        .latest = latest.isObject() ? std::optional(PivraManagedAppUpdatePackage::fromJson(latest.toObject()))
                                    : std::nullopt,
    };
}
