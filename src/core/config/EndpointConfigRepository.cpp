/*
 * Maps the endpoint settings to four secure-store keys and back. Loading reads the keys, fills
 * blanks from the defaults and normalises the result. Saving normalises first and represents a
 * blank address by the absence of its key.
 */
#include "core/config/EndpointConfigRepository.h"

#include "core/config/AppConfig.h"
#include "platform/SecureStore.h"

namespace {

// An absent value and one of spaces alone are treated alike: both give the fallback.
QString pick(const std::optional<QString> &stored, const QString &fallback) {
    const QString trimmed = stored.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

bool parseBool(const std::optional<QString> &stored) {
    // Absent text and other spellings of yes, such as "1", read as false.
    return stored && stored->trimmed().toLower() == QLatin1String("true");
}

void writeOrDelete(SecureStore &store, const QString &key, const QString &value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        store.remove(key);
    else
        store.write(key, trimmed);
}

} // namespace

EndpointConfigRepository::EndpointConfigRepository(SecureStore &store)
    : store_(&store) {}

EndpointConfig EndpointConfigRepository::defaults() {
    return EndpointConfig{.pivraApiBaseUrl = AppConfig::defaultPivraApiBaseUrl()}.normalized();
}

EndpointConfig EndpointConfigRepository::load() const {
    const EndpointConfig fallback = defaults();
    const std::optional<QString> pivra = store_->read(keyPivraApiBaseUrl());
    const std::optional<QString> drevant = store_->read(keyDrevantApiBaseUrl());
    const std::optional<QString> testMode = store_->read(keyDrevantTestMode());
    const std::optional<QString> testUrl = store_->read(keyDrevantTestBaseUrl());
    return EndpointConfig{
        .pivraApiBaseUrl = pick(pivra, fallback.pivraApiBaseUrl),
        .drevantApiBaseUrl = pick(drevant, fallback.drevantApiBaseUrl),
        .drevantTestMode = parseBool(testMode),
        .drevantTestBaseUrl = pick(testUrl, fallback.drevantTestBaseUrl),
    }
        .normalized();
}

void EndpointConfigRepository::save(const EndpointConfig &config) const {
    const EndpointConfig normalized = config.normalized();
    writeOrDelete(*store_, keyPivraApiBaseUrl(), normalized.pivraApiBaseUrl);
    writeOrDelete(*store_, keyDrevantApiBaseUrl(), normalized.drevantApiBaseUrl);
    // Unlike the addresses, the flag has no blank form, so false is written out as text.
    store_->write(keyDrevantTestMode(),
                  normalized.drevantTestMode ? QStringLiteral("true") : QStringLiteral("false"));
    writeOrDelete(*store_, keyDrevantTestBaseUrl(), normalized.drevantTestBaseUrl);
}

void EndpointConfigRepository::saveDrevantTestConfig() const {
    // load has already filled in the defaults, so a platform address that was absent before is
    // stored explicitly by the save that follows.
    const EndpointConfig current = load();
    save(EndpointConfig{.pivraApiBaseUrl = current.pivraApiBaseUrl,
                        .drevantApiBaseUrl = current.drevantApiBaseUrl,
                        .drevantTestMode = false,
                        .drevantTestBaseUrl = QString()});
}
