#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Clock;
class PreferenceStore;

// A login remembered for the next start: who, and until when.
struct RememberedPivraLogin {
    QString userLogin{};
    QDateTime expiresAt{};

    bool isValidAt(const QDateTime &time) const { return time < expiresAt; }
};

// Remembers the login of a user who is not staff for seven days, so that the next start enters
// without e-mail and password. It keeps no token and no password: entering relies on the local
// user, the stored ERP API host and the stored ERP API tokens. Preference failures reach the
// caller; malformed entries simply give no remembered login.
class RememberedPivraLoginService {
public:
    static inline const QString kUserLoginKey = QStringLiteral("tarnelo_v2.pivra_session.user_login");
    static inline const QString kCnpjKey = QStringLiteral("tarnelo_v2.pivra_session.cnpj");
    static inline const QString kIssuedAtKey = QStringLiteral("tarnelo_v2.pivra_session.issued_at");
    static inline const QString kExpiresAtKey = QStringLiteral("tarnelo_v2.pivra_session.expires_at");
    static constexpr qint64 kValiditySecs = 7 * 24 * 60 * 60;

    // The process-wide preference store and the system clock.
    RememberedPivraLoginService();
    RememberedPivraLoginService(PreferenceStore &preferences, const Clock &clock);

    // Remembers the login (trimmed) with the company CNPJ (its digits); forgets instead for
    // staff, a login that looks like staff, an empty login or a CNPJ that is not 14 digits.
    void save(const QString &cnpj, bool isStaff, const QString &login);
    // The remembered login while it is valid; an expired one is forgotten. Malformed entries give
    // nothing and stay as they are.
    std::optional<RememberedPivraLogin> loadValid();
    void clear();

    static bool looksLikeStaffLogin(const QString &login);

private:
    std::optional<RememberedPivraLogin> read() const;

    PreferenceStore &preferences_;
    const Clock &clock_;
};
