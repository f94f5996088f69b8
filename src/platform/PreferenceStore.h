#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

// A preference file could not be written. The value in memory has already changed.
class PreferenceError : public std::runtime_error {
public:
    explicit PreferenceError(const QString &message);
};

// Typed key-value settings of the user (selected store, theme, cooldowns, ...). Each key holds
// an integer, a boolean or a text; an absent key is not the same as an empty text. Reading a
// key as another type than it was written with gives nothing.
//
// Services receive a PreferenceStore by reference; instance() is the process-wide default.
class PreferenceStore {
public:
    using Value = std::variant<qint64, bool, QString>;

    virtual ~PreferenceStore() = default;

    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    bool contains(const QString &key) const { return value(key).has_value(); }

    // Setters change the value at once and then persist it; a failed write throws PreferenceError.
    void setInt(const QString &key, qint64 value) { setValue(key, Value(value)); }
    void setBool(const QString &key, bool value) { setValue(key, Value(value)); }
    void setString(const QString &key, const QString &value) { setValue(key, Value(value)); }
    virtual void remove(const QString &key) = 0;

    virtual std::optional<Value> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const Value &value) = 0;

    // The store of the running application (a file in the data directory, made on first use).
    // The reference stays valid for good and always reaches the store installed now.
    static PreferenceStore &instance();
    // Replaces the default store (tests); nullptr goes back to a new file store in the data
    // directory of that moment.
    static void setInstance(std::shared_ptr<PreferenceStore> store);
};
