/*
 * Implements the typed getters over the virtual value() and manages the process-wide default
 * store. instance() hands out a forwarder that owns no settings; its calls go through installed()
 * to the current store. setInstance swaps that store behind the forwarder, so references already
 * handed out stay usable.
 */
#include "platform/PreferenceStore.h"

#include "platform/FilePreferenceStore.h"
#include "platform/ReplaceableDefault.h"

PreferenceError::PreferenceError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

namespace {

// Gives the value only when the stored alternative is exactly T, with no conversion: a qint64 1
// asked for as bool yields nullopt.
template <typename T> std::optional<T> valueAs(const std::optional<PreferenceStore::Value> &value) {
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return std::nullopt;
}

ReplaceableDefault<PreferenceStore> &installed() {
    // The path is worked out when the factory runs, not when it is registered.
    static ReplaceableDefault<PreferenceStore> store(
        [] { return std::make_shared<FilePreferenceStore>(FilePreferenceStore::defaultPath()); });
    return store;
}

// Looks up the installed store on each call and must not cache it, or a later setInstance would go
// unnoticed.
class DefaultPreferenceStore final : public PreferenceStore {
public:
    std::optional<Value> value(const QString &key) const override { return installed().get()->value(key); }
    void setValue(const QString &key, const Value &value) override {
        installed().get()->setValue(key, value);
    }
    void remove(const QString &key) override { installed().get()->remove(key); }
};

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
    static DefaultPreferenceStore forwarder;
    return forwarder;
}

void PreferenceStore::setInstance(std::shared_ptr<PreferenceStore> store) {
    installed().set(std::move(store));
}
