#include "platform/PreferenceStore.h"

#include "platform/FilePreferenceStore.h"

#include <mutex>

PreferenceError::PreferenceError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

namespace {

template <typename T> std::optional<T> valueAs(const std::optional<PreferenceStore::Value> &value) {
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return std::nullopt;
}

std::mutex instanceMutex;
std::shared_ptr<PreferenceStore> defaultInstance;

} // namespace

std::optional<qint64> PreferenceStore::getInt(const QString &key) const {
    return valueAs<qint64>(value(key));
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const {
    return valueAs<bool>(value(key));
}

std::optional<QString> PreferenceStore::getString(const QString &key) const {
    return valueAs<QString>(value(key));
}

PreferenceStore &PreferenceStore::instance() {
    std::lock_guard lock(instanceMutex);
    if (!defaultInstance)
        defaultInstance = std::make_shared<FilePreferenceStore>(FilePreferenceStore::defaultPath());
    return *defaultInstance;
}

void PreferenceStore::setInstance(std::shared_ptr<PreferenceStore> store) {
    std::lock_guard lock(instanceMutex);
    defaultInstance = std::move(store);
}
