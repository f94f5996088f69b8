/*
 * Talks to the identity platform over HTTP: it signs in, lists company groups and turns a
 * signed-in session into one for a chosen group. Public calls that need the network build an
 * ApiClient from the configured address, and PivraSessionReader turns the JSON answers into
 * results, groups or sessions. The token is missing for the login and two-factor calls and comes
 * from the session afterwards. Choosing a group ends in one of two requests: a post by
 * business-group number, or a read of the tenant's runtime context, which may first need the
 * tenant looked up.
 */
#include "modules/auth/services/PivraAuthService.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiException.h"
#include "modules/auth/services/PivraPayload.h"
#include "modules/auth/services/PivraSessionReader.h"

namespace {

// Holds "tenant ERP" but not "nao encontrado", so isTenantNotFound does not match it and
// selectCompanyGroup passes this failure on without a second try.
const QString kNoTenant = QStringLiteral("O Pivra nao retornou o tenant ERP deste grupo.");

// The whole trimmed text must be a base-10 number that fits 64 bits: "42" gives 42, while "", "4a"
// and an overflow give nothing.
std::optional<qint64> integerOf(const QString &text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// A group whose tenant id merely repeats its numeric business-group id is resolved first: the
// platform's tenant ids are not numbers (a leading zero marks a real tenant id).
bool shouldResolveTenantFromBusinessGroup(const CompanyGroupAccess &group) {
    // Compared as text, not as numbers: id "42" with tenant "42" is resolved first, but "042" with
    // "042" is used as it stands.
    const QString tenant = group.tenantId.trimmed();
    const QString id = group.id.trimmed();
    return !tenant.isEmpty() && integerOf(id) && tenant == id && !tenant.startsWith(QLatin1Char('0'));
}

// Recognised by the message text, not by a status code, so a reworded message would end the retry
// in selectCompanyGroup. Lowercasing comes first, which is why only lowercase accented letters are
// replaced: "Tenant ERP não encontrado" becomes "tenant erp nao encontrado".
bool isTenantNotFound(const ApiException &e) {
    QString text = e.message().toLower();
    for (const QChar c : {QChar(0xE3), QChar(0xE1), QChar(0xE2)})
        text.replace(c, QLatin1Char('a'));
    for (const QChar c : {QChar(0xE9), QChar(0xEA)})
        text.replace(c, QLatin1Char('e'));
    return text.contains(QLatin1String("tenant erp")) && text.contains(QLatin1String("nao encontrado"));
}

} // namespace

// The HTTP client is kept as a plain pointer and never deleted here; one that is passed in must
// outlive the calls.
PivraAuthService::PivraAuthService(EndpointConfigRepository repository, HttpClient *http)
    : repository_(repository)
    , http_(http) {}

EndpointConfig PivraAuthService::requireConfig() const {
    const EndpointConfig config = repository_.value_or(EndpointConfigRepository()).load();
    if (config.pivraApiBaseUrl.trimmed().isEmpty())
        throw ApiException(QStringLiteral("Configure a API do Pivra."));
    return config;
}

// Every request gets its address through requireConfig, so a blank address fails here before
// anything is sent.
ApiClient PivraAuthService::client(const QString &accessToken) const {
    return ApiClient(requireConfig().pivraApiBaseUrl, accessToken, http_);
}

// Only the e-mail is trimmed; the password goes out exactly as typed, since spaces may belong to
// it.
PivraLoginResult PivraAuthService::login(const QString &email, const QString &password) const {
    const ApiClient api = client();
    return PivraSessionReader::loginResult(
        api.post(QStringLiteral("/api/erp/auth/login"),
                 QJsonObject{{"email", email.trimmed()}, {"password", password}}));
}

PivraLoginResult PivraAuthService::verifyTwoFactor(const QString &challengeId, const QString &code) const {
    const ApiClient api = client();
    // The id comes from the server: encoded as one path segment, it cannot reach another path.
    const QString path = QStringLiteral("/api/erp/auth/2fa/challenges/") +
                         UrlEncoding::encodeComponent(challengeId) + QStringLiteral("/verify");
    return PivraSessionReader::loginResult(api.post(path, QJsonObject{{"code", code.trimmed()}}));
}

QList<CompanyGroupAccess> PivraAuthService::listGroups(const ApiClient &api, const QString &path) const {
    QList<CompanyGroupAccess> groups;
    for (const QJsonObject &item : PivraPayload::list(api.getList(path))) {
        // Either identifier is enough to keep a group, because selectCompanyGroup can start from a
        // tenant id or from a numeric business-group id.
        const CompanyGroupAccess group = PivraSessionReader::groupFromTenantMap(item);
        if (!group.id.trimmed().isEmpty() || !group.tenantId.trimmed().isEmpty())
            groups.append(group);
    }
    return groups;
}

QList<CompanyGroupAccess> PivraAuthService::loadSelectableCompanyGroups(const PivraSession &session) const {
    // A user who is not staff gets the groups already in the session, without a request.
    if (!session.isStaff)
        return session.companyGroups;
    const ApiClient api = client(session.accessToken);
    QList<CompanyGroupAccess> groups;
    try {
        groups = listGroups(api, QStringLiteral("/api/erp/governance/staff-business-groups"));
    } catch (const ApiException &e) {
        // Platforms without the staff listing answer 404 or 405; the tenants listing serves then.
        if (e.statusCode() != 404 && e.statusCode() != 405)
            throw;
    }
    // Reached both after a 404 or 405 and after an empty staff listing. A failure of this second
    // request is not caught.
    if (groups.isEmpty())
        groups = listGroups(api, QStringLiteral("/api/erp/governance/tenants"));
    if (groups.isEmpty())
        return session.companyGroups;
    return PivraSessionReader::uniqueGroups(groups);
}

CompanyGroupAccess PivraAuthService::resolveGroupTenant(const ApiClient &api,
                                                        const CompanyGroupAccess &group) const {
    // Both callers have checked that the id is an integer, so this path segment is never blank.
    const QJsonObject answer = PivraPayload::payload(
        api.get(QStringLiteral("/api/erp/governance/business-groups/") +
                UrlEncoding::encodeComponent(group.id.trimmed()) + QStringLiteral("/tenant")));
    const QString tenantId = PivraPayload::readString(answer, {"tenantId", "pivraTenantId"});
    if (tenantId.isEmpty())
        throw ApiException(kNoTenant);
    // The answer's id and name replace the group's only when filled; the stores are always the
    // group's own.
    const QString id = PivraPayload::readString(answer, {"businessGroupId"});
    const QString name = PivraPayload::readString(answer, {"businessGroupName"});
    return CompanyGroupAccess{.id = id.isEmpty() ? group.id : id,
                              .name = name.isEmpty() ? group.name : name,
                              .tenantId = tenantId,
                              .stores = group.stores};
}

PivraSession PivraAuthService::runtimeContext(const ApiClient &api, const CompanyGroupAccess &group,
                                              const PivraSession &session) const {
    // Checked before the request because a blank id would leave an empty path segment. A group
    // with no tenant and a non-numeric id ends here.
    const QString tenantId = group.tenantId.trimmed();
    if (tenantId.isEmpty())
        throw ApiException(kNoTenant);
    const QJsonObject answer = api.get(QStringLiteral("/api/erp/runtime/tenants/") +
                                       UrlEncoding::encodeComponent(tenantId) + QStringLiteral("/context"));
    return PivraSessionReader::sessionFromRuntimeContext(session, group, answer);
}

PivraSession PivraAuthService::selectCompanyGroup(const CompanyGroupAccess &group,
                                                  const PivraSession &session) const {
    const ApiClient api = client(session.accessToken);
    const std::optional<qint64> businessGroupId = integerOf(group.id);
    if (group.tenantId.trimmed().isEmpty() && businessGroupId) {
        // With only a number to go by, the platform settles the tenant itself; the id is sent as a
        // JSON number, not as text.
        const QJsonObject answer = api.post(QStringLiteral("/api/erp/auth/context"),
                                            QJsonObject{{"businessGroupId", *businessGroupId}});
        return PivraSessionReader::sessionFromRuntimeContext(session, group, answer);
    }
    // For id "42" and tenant "abc" this reads the context of "abc"; if the tenant is not found,
    // the tenant of business group 42 is looked up and its context read instead.
    try {
        const CompanyGroupAccess target =
            shouldResolveTenantFromBusinessGroup(group) ? resolveGroupTenant(api, group) : group;
        return runtimeContext(api, target, session);
    } catch (const ApiException &e) {
        // The platform may know the group only by its business group: one more try through it.
        if (!isTenantNotFound(e) || !businessGroupId)
            throw;
    }
    // Outside the try, so a second failure reaches the caller and there is no further retry.
    return runtimeContext(api, resolveGroupTenant(api, group), session);
}
