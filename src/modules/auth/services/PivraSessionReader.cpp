#include "modules/auth/services/PivraSessionReader.h"

#include "core/config/AppConfig.h"
#include "core/network/ApiException.h"
#include "modules/auth/services/PivraPayload.h"

using P = PivraPayload;

namespace {

const QString kNoOperationalAccess =
    QStringLiteral("O Pivra autenticou o usuario, mas nao liberou acesso operacional.");

bool present(const QJsonValue &value) {
    return !value.isUndefined() && !value.isNull();
}

// The first present of the values.
QJsonValue firstOf(std::initializer_list<QJsonValue> values) {
    for (const QJsonValue &value : values)
        if (present(value))
            return value;
    return QJsonValue(QJsonValue::Undefined);
}

QJsonObject hadrelUserOf(const QJsonObject &context, const QJsonObject &payload = {}) {
    return P::map(firstOf({P::readValue(context, "user"), P::readValue(context, "usuario"),
                           P::readValue(context, "hadrelUser"), P::readValue(payload, "hadrelUser")}));
}

// "operationalAccessAllowed" decides only when the context holds exactly that key; a null there
// reads as false.
bool operationalOf(const QJsonObject &context) {
    return context.contains(QStringLiteral("operationalAccessAllowed"))
               ? P::readBool(context, {"operationalAccessAllowed"})
               : true;
}

QJsonObject singleGroup(const QJsonObject &payload, const QJsonObject &erp) {
    QJsonValue group = P::readValue(payload, "companyGroup");
    if (!present(group))
        group = P::readValue(payload, "group");
    const QJsonObject single = P::map(group);
    if (!single.isEmpty())
        return single;
    const QString businessGroupId = P::readString(erp, {"businessGroupId"});
    if (businessGroupId.isEmpty())
        return {};
    return QJsonObject{{"businessGroupId", businessGroupId},
                       {"businessGroupName", P::readString(erp, {"businessGroupName"})},
                       {"tenantId", P::readString(erp, {"tenantId"})},
                       {"stores", P::erpStores(erp)}};
}

QList<CompanyGroupAccess> companyGroups(const QJsonObject &payload, const QJsonObject &tenant,
                                        const QJsonObject &erp, const QJsonObject &user) {
    QList<CompanyGroupAccess> groups;
    const QList<QJsonObject> listed = P::list(
        firstOf({P::readValue(payload, "companyGroups"), P::readValue(payload, "groups"),
                 P::readValue(payload, "gruposEmpresariais"), P::readValue(erp, "availableTenants")}));
    if (!listed.isEmpty()) {
        for (const QJsonObject &group : listed)
            groups.append(P::groupFromMap(group, tenant));
        return groups;
    }
    const QJsonObject single = singleGroup(payload, erp);
    if (!single.isEmpty())
        return {P::groupFromMap(single, tenant)};
    QJsonValue companies = P::readValue(erp, "authorizedCompanies");
    if (!present(companies))
        companies = P::readValue(user, "operatingCompanies");
    for (const QJsonObject &group : P::list(companies))
        groups.append(P::groupFromMap(group, tenant));
    return groups;
}

} // namespace

bool PivraSessionReader::isStaffPayload(const QJsonObject &payload) {
    const QJsonObject user = P::map(P::readValue(payload, "user"));
    const QJsonObject erp = P::map(P::readValue(payload, "erpContext"));
    if (P::readBool(erp, {"isStaff"}))
        return true;
    if (P::readString(user, {"type", "kind"}).toLower() == QLatin1String("staff"))
        return true;
    QString email = P::readString(payload, {"email", "userName"});
    if (email.isEmpty())
        email = P::readString(user, {"email", "userName", "username"});
    return email.toLower().endsWith(AppConfig::staffEmailSuffix());
}

std::optional<TwoFactorChallenge> PivraSessionReader::twoFactorChallenge(const QJsonObject &payload) {
    const QJsonObject t =
        P::map(firstOf({payload.value(QStringLiteral("twoFactor")), payload.value(QStringLiteral("mfa")),
                        payload.value(QStringLiteral("challenge"))}));
    const bool required = P::readBool(payload, {"requiresTwoFactor", "requiresMfa"}) ||
                          P::readBool(t, {"required", "requiresTwoFactor"});
    const QString id = P::readString(t, {"challengeId", "id", "token"});
    if (!required && id.isEmpty())
        return std::nullopt;
    if (id.isEmpty())
        throw ApiException(QStringLiteral("O Pivra nao retornou o desafio de 2 fatores."));
    return TwoFactorChallenge{
        .challengeId = id, .deliveryTarget = P::readString(t, {"deliveryTarget", "maskedEmail", "target"})};
}

PivraLoginResult PivraSessionReader::loginResult(const QJsonObject &answer) {
    const QJsonObject payload = P::payload(answer);
    // A challenge for someone who is not staff is ignored; a challenge without id fails for all.
    const std::optional<TwoFactorChallenge> challenge = twoFactorChallenge(payload);
    if (challenge && isStaffPayload(payload))
        return PivraLoginResult{.challenge = challenge};
    return PivraLoginResult{.session = sessionFromPayload(payload)};
}

PivraSession PivraSessionReader::sessionFromPayload(const QJsonObject &payload) {
    const QJsonObject user = P::map(P::readValue(payload, "user"));
    const QJsonObject tenant = P::map(P::readValue(payload, "tenant"));
    const QJsonObject erp = P::map(P::readValue(payload, "erpContext"));
    const QJsonObject hadrelUser = hadrelUserOf(erp, payload);
    const QList<CompanyGroupAccess> groups = companyGroups(payload, tenant, erp, user);
    const bool selectionDemanded = P::readBool(erp, {"requiresTenantSelection"});
    const bool isStaff = isStaffPayload(payload);
    const QString message = P::readString(erp, {"message", "mensagem"});
    const bool operational = operationalOf(erp);

    if (!operational && groups.isEmpty() && !selectionDemanded && !isStaff)
        throw ApiException(message.isEmpty() ? kNoOperationalAccess : message);
    const QString accessToken = P::readString(payload, {"accessToken", "token", "jwt"});
    if (accessToken.isEmpty())
        throw ApiException(message.isEmpty() ? QStringLiteral("O Pivra nao retornou token de acesso.")
                                             : message);

    QString tenantId = P::readString(tenant, {"id", "tenantId", "pivraTenantId"});
    if (tenantId.isEmpty())
        tenantId = P::readString(erp, {"tenantId"});
    QString tenantName = P::readString(tenant, {"name", "tenantName"});
    if (tenantName.isEmpty())
        tenantName = P::readString(erp, {"businessGroupName"});
    const QJsonValue permissions =
        firstOf({payload.value(QStringLiteral("permissions")), erp.value(QStringLiteral("permissions"))});

    std::optional<qint64> hadrelUserId = P::readHadrelUserId(hadrelUser);
    if (!hadrelUserId)
        hadrelUserId = P::readHadrelUserId(erp);
    if (!hadrelUserId)
        hadrelUserId = P::readHadrelUserId(user);
    std::optional<qint64> hadrelPersonId = P::readHadrelPersonId(hadrelUser);
    if (!hadrelPersonId)
        hadrelPersonId = P::readHadrelPersonId(erp);
    if (!hadrelPersonId)
        hadrelPersonId = P::readHadrelPersonId(user);

    return PivraSession{
        .accessToken = accessToken,
        .refreshToken = P::readString(payload, {"refreshToken", "refresh_token"}),
        .userId = P::readString(user, {"id", "userId"}),
        .userName = P::readString(user, {"name", "fullName", "username", "email"}),
        .email = P::readString(user, {"email", "userName", "username"}),
        .tenantId = tenantId,
        .tenantName = tenantName,
        .companyGroups = groups,
        .permissions = P::permissions(permissions),
        .cnpj = P::readString(erp, {"principalCnpj", "cnpj", "document", "documento"}),
        .operationalAccessAllowed = operational,
        .requiresTenantSelection = selectionDemanded || isStaff,
        .isStaff = isStaff,
        .message = message,
        .drevantBaseUrl = P::readDrevantBaseUrl(payload, erp),
        .hadrelUserId = hadrelUserId,
        .hadrelPersonId = hadrelPersonId,
    };
}

CompanyGroupAccess PivraSessionReader::groupFromTenantMap(const QJsonObject &item) {
    QJsonObject group{{"businessGroupId", P::readString(item, {"businessGroupId"})},
                      {"businessGroupName", P::readString(item, {"businessGroupName"})},
                      {"tenantId", P::readString(item, {"tenantId"})}};
    const QJsonValue companies = P::readValue(item, "companies");
    if (!companies.isUndefined())
        group.insert(QStringLiteral("companies"), companies);
    return P::groupFromMap(group, item);
}

QList<CompanyGroupAccess> PivraSessionReader::uniqueGroups(const QList<CompanyGroupAccess> &groups) {
    QList<CompanyGroupAccess> unique;
    QStringList keys;
    for (const CompanyGroupAccess &group : groups) {
        const QString tenant = group.tenantId.trimmed();
        const QString key = tenant.isEmpty() ? group.id.trimmed() : tenant;
        const qsizetype at = keys.indexOf(key);
        if (at >= 0) {
            unique[at] = group;
        } else {
            keys.append(key);
            unique.append(group);
        }
    }
    return unique;
}

PivraSession PivraSessionReader::sessionFromRuntimeContext(const PivraSession &old,
                                                           const CompanyGroupAccess &group,
                                                           const QJsonObject &answer) {
    QJsonValue context = P::readValue(answer, "loginContext");
    if (!present(context))
        context = P::readValue(answer, "erpContext");
    const QJsonObject ctx = P::map(context);
    const QJsonObject hadrelUser = hadrelUserOf(ctx);
    if (ctx.isEmpty())
        throw ApiException(QStringLiteral("O Pivra nao retornou o contexto operacional do grupo."));

    const auto orElse = [](const QString &value, const QString &fallback) {
        return value.isEmpty() ? fallback : value;
    };
    const CompanyGroupAccess confirmed{
        .id = orElse(P::readString(ctx, {"businessGroupId"}), group.id),
        .name = orElse(P::readString(ctx, {"businessGroupName"}), group.name),
        .tenantId = orElse(P::readString(ctx, {"tenantId"}), group.tenantId),
        .stores = P::stores(P::erpStores(ctx)),
    };
    const QString message = P::readString(ctx, {"message", "mensagem"});
    if (!operationalOf(ctx))
        throw ApiException(message.isEmpty() ? kNoOperationalAccess : message);

    PivraSession session = old;
    session.tenantId = confirmed.tenantId;
    session.tenantName = confirmed.name;
    session.companyGroups = {confirmed};
    const QStringList permissions = P::permissions(P::readValue(ctx, "permissions"));
    if (!permissions.isEmpty())
        session.permissions = permissions;
    session.cnpj = P::readString(ctx, {"principalCnpj", "cnpj", "document", "documento"});
    session.operationalAccessAllowed = true;
    session.requiresTenantSelection = false;
    session.message = message;
    const QString drevant = P::readDrevantBaseUrl(answer, ctx);
    if (!drevant.isEmpty())
        session.drevantBaseUrl = drevant;
    if (const std::optional<qint64> id =
            P::readHadrelUserId(hadrelUser) ? P::readHadrelUserId(hadrelUser) : P::readHadrelUserId(ctx))
        session.hadrelUserId = id;
    if (const std::optional<qint64> id = P::readHadrelPersonId(hadrelUser) ? P::readHadrelPersonId(hadrelUser)
                                                                           : P::readHadrelPersonId(ctx))
        session.hadrelPersonId = id;
    return session;
}
