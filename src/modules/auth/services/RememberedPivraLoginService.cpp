#include "modules/auth/services/RememberedPivraLoginService.h"

#include "core/config/AppConfig.h"
#include "models/ConfigPostgres.h"
#include "platform/Clock.h"
#include "platform/PreferenceStore.h"
#include "utils/DateTimeCodec.h"

RememberedPivraLoginService::RememberedPivraLoginService()
    : RememberedPivraLoginService(PreferenceStore::instance(), Clock::system()) {}

RememberedPivraLoginService::RememberedPivraLoginService(PreferenceStore &preferences, const Clock &clock)
    : preferences_(preferences)
    , clock_(clock) {}

bool RememberedPivraLoginService::looksLikeStaffLogin(const QString &login) {
    return login.trimmed().toLower().endsWith(AppConfig::staffEmailSuffix());
}

void RememberedPivraLoginService::save(const QString &cnpj, bool isStaff, const QString &login) {
    const QString trimmed = login.trimmed();
    const QString digits = ConfigPostgres::somenteDigitos(cnpj);
    if (isStaff || trimmed.isEmpty() || looksLikeStaffLogin(trimmed) || digits.size() != 14) {
        clear();
        return;
    }
    const QDateTime now = clock_.now().toLocalTime();
    preferences_.setString(kUserLoginKey, trimmed);
    preferences_.setString(kCnpjKey, digits);
    preferences_.setString(kIssuedAtKey, DateTimeCodec::toIso(now));
    preferences_.setString(kExpiresAtKey, DateTimeCodec::toIso(now.addSecs(kValiditySecs)));
}

std::optional<RememberedPivraLogin> RememberedPivraLoginService::read() const {
    const QString login = preferences_.getString(kUserLoginKey).value_or(QString()).trimmed();
    const QString digits =
        ConfigPostgres::somenteDigitos(preferences_.getString(kCnpjKey).value_or(QString()));
    const std::optional<QDateTime> issuedAt =
        DateTimeCodec::fromIso(preferences_.getString(kIssuedAtKey).value_or(QString()));
    const std::optional<QDateTime> expiresAt =
        DateTimeCodec::fromIso(preferences_.getString(kExpiresAtKey).value_or(QString()));
    if (login.isEmpty() || looksLikeStaffLogin(login) || digits.size() != 14 || !issuedAt || !expiresAt)
        return std::nullopt;
    return RememberedPivraLogin{.userLogin = login, .expiresAt = *expiresAt};
}

std::optional<RememberedPivraLogin> RememberedPivraLoginService::loadValid() {
    const std::optional<RememberedPivraLogin> remembered = read();
    if (!remembered)
        return std::nullopt;
    if (remembered->isValidAt(clock_.now()))
        return remembered;
    clear();
    return std::nullopt;
}

void RememberedPivraLoginService::clear() {
    for (const QString &key : {kUserLoginKey, kCnpjKey, kIssuedAtKey, kExpiresAtKey})
        preferences_.remove(key);
}
