/*
 * Asks the API for a person's branches and reduces the answer to a list plus a flag that tells a
 * refusal from a failed request. The listing method catches what the request throws and passes
 * only an accepted answer on to the extraction, which keeps no state.
 */
#include "services/UsuarioPermissaoService.h"

#include "services/DrevantApiService.h"
#include "utils/LogText.h"

#include <QDebug>

UsuarioPermissaoService &UsuarioPermissaoService::instance() {
    static UsuarioPermissaoService service(DrevantApiService::instance());
    return service;
}

UsuarioPermissaoService::UsuarioPermissaoService(DrevantApiService &api)
    : api_(api) {}

QJsonArray UsuarioPermissaoService::extrairFiliais(const QJsonObject &answer) {
    static const char *const kKeys[] = {"filiais",           "lojas",   "stores", "authorizedStores",
                                        "authorized_stores", "branches"};
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (data.isArray())
        return data.toArray();
    if (data.isObject()) {
        const QJsonObject object = data.toObject();
        // The order of the keys decides when several hold lists: with both "stores" and "lojas"
        // present, "lojas" is returned. An empty list also ends the search.
        for (const char *key : kKeys)
            if (object.value(QLatin1String(key)).isArray())
                return object.value(QLatin1String(key)).toArray();
        if (object.value(QStringLiteral("companies")).isArray())
            return object.value(QStringLiteral("companies")).toArray();
    }
    for (const char *key : kKeys)
        if (answer.value(QLatin1String(key)).isArray())
            return answer.value(QLatin1String(key)).toArray();
    return {};
}

UsuarioPermissaoService::FiliaisDisponiveis
UsuarioPermissaoService::listarFiliaisDisponiveis(qint64 idPessoa) {
    try {
        const QJsonObject answer = api_.get(QStringLiteral("users/%1/filiais").arg(idPessoa));
        // Only a JSON true counts, not 1 or "true". A refusal is not offline, since the server did
        // reply.
        if (answer.value(QStringLiteral("success")) != QJsonValue(true))
            return {QJsonArray(), false};
        return {extrairFiliais(answer), false};
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [PERMISSOES] Filiais da pessoa" << idPessoa
                             << "não consultadas; segue offline:" << LogText::failure(e);
        return {QJsonArray(), true};
    }
}
