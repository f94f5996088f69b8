/*
 * Answers a test's HTTP requests with JSON shaped like the platform's. The constructor hands the
 * options to the loopback server, sets a 404 fallback for requests that no route takes, and gives
 * the update route a first answer. The static builders only assemble values from their arguments,
 * so a test can call them without a server and pass the result to a route's reply.
 */
#include "support/pivra/FakePivraServer.h"

FakePivraServer::FakePivraServer(ScriptedLoopbackServer::Options options)
    : http_(options) {
    http_.setFallback([](const LoggedRequest &request) {
        // Both places are filled in one arg() call, so a "%1" or "%2" inside the method or path is
        // not substituted again.
        return errorReply(404,
                          QStringLiteral("Rota nao encontrada: %1 %2").arg(request.method, request.path));
    });
    updatesRoute().reply(ScriptedReply::json(200, updateAnswer(false, false)));
}

ScriptedReply FakePivraServer::errorReply(int status, const QString &message) {
    return ScriptedReply::json(status, QJsonObject{{"error", QJsonObject{{"message", message}}}});
}

QJsonObject FakePivraServer::loginAnswer(const FakePivraAccount &account) {
    QJsonObject erp{
        {"businessGroupId", account.businessGroupId}, {"tenantId", account.tenantId},
        {"businessGroupName", account.tenantName},    {"principalCnpj", account.cnpj},
        {"operationalAccessAllowed", true},           {"requiresTenantSelection", false},
        {"authorizedStores", account.stores},
    };
    if (!account.drevantUrl.isEmpty())
        erp.insert("drevant", QJsonObject{{"url", account.drevantUrl}});
    if (account.staff)
        erp.insert("isStaff", true);
    // Gathered apart so that "user" appears only when at least one id is set. The tests look at
    // presence, not value, so an id of 0 is still sent.
    QJsonObject hadrelUser;
    if (account.hadrelPersonId)
        hadrelUser.insert("idPessoa", *account.hadrelPersonId);
    if (account.hadrelUserId)
        hadrelUser.insert("idUsuarioHadrel", *account.hadrelUserId);
    if (!hadrelUser.isEmpty())
        erp.insert("user", hadrelUser);
    return QJsonObject{
        {"accessToken", account.accessToken},
        {"refreshToken", account.refreshToken},
        {"user", QJsonObject{{"id", "u-1"}, {"name", account.name}, {"email", account.email}}},
        {"tenant", QJsonObject{{"id", account.tenantId}, {"name", account.tenantName}}},
        {"erpContext", erp},
    };
}

QJsonObject FakePivraServer::updateAnswer(bool updateAvailable, bool forceUpdate, const QString &version,
                                          const QString &downloadUrl, const QString &status) {
    // Either flag is enough for the new-version message: updateAnswer(false, true) sends it with
    // updateAvailable false.
    QJsonObject answer{{"status", status.isEmpty() ? QStringLiteral("ok") : status},
                       {"updateAvailable", updateAvailable},
                       {"forceUpdate", forceUpdate},
                       {"message", updateAvailable || forceUpdate
                                       ? QStringLiteral("Nova versao disponivel.")
                                       : QStringLiteral("Aplicativo atualizado.")}};
    // A downloadUrl given without a version is left out, because both travel in "latest".
    if (!version.isEmpty())
        answer.insert("latest",
                      QJsonObject{{"version", version}, {"downloadUrl", downloadUrl}, {"buildNumber", 7}});
    return answer;
}
