/*
 * Keeps route backups in memory, one per seller and branch, with a POST handler that writes and a
 * GET handler that reads the same map under a mutex.
 */
#include "support/erp/FakeErpRotas.h"

#include <QHash>
#include <QMutex>

#include <memory>

void serveRotasBackup(FakeErpServer &erp) {
    struct Copias {
        QMutex mutex;
        QHash<QString, QJsonArray> porChave;
    };
    // Both handlers share ownership, so the map outlives this call.
    auto copias = std::make_shared<Copias>();
    erp.appRoute("POST", QStringLiteral("rotas/backup")).handle([copias](const LoggedRequest &request) {
        const QJsonObject corpo = request.jsonBody();
        // Numbers 7 and 1 give the key "7/1"; a missing or textual id counts as 0.
        const QString chave = QStringLiteral("%1/%2")
                                  .arg(corpo.value(QStringLiteral("id_pessoa_vendedor")).toInteger())
                                  .arg(corpo.value(QStringLiteral("cod_filial")).toInteger());
        const QJsonArray rotas = corpo.value(QStringLiteral("rotas")).toArray();
        QMutexLocker lock(&copias->mutex);
        copias->porChave.insert(chave, rotas);
        return FakeErpServer::okReply(QJsonObject{{QStringLiteral("quantidade_rotas"), rotas.size()}});
    });
    erp.appRoute("GET", QStringLiteral("rotas/backup")).handle([copias](const LoggedRequest &request) {
        // The query text is used unconverted, so "07" would not find what was stored under "7".
        const QString chave = request.queryValue(QStringLiteral("id_pessoa_vendedor")).value_or(QString()) +
                              "/" + request.queryValue(QStringLiteral("cod_filial")).value_or(QString());
        QMutexLocker lock(&copias->mutex);
        return FakeErpServer::okReply(QJsonObject{{QStringLiteral("rotas"), copias->porChave.value(chave)}});
    });
}
