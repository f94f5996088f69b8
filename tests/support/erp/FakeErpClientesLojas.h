#pragma once

// The ERP API's client-store links. "POST clientes-lojas/sync" keeps each item under its client
// ids and branch code and answers it as applied (data.details.applied), or, for a branch given to
// rejectBranch(), leaves it out and answers it as rejected with the reason (data.details.rejected,
// with "motivo"). "GET
// clientes-lojas" serves the rows given with setRows(): with pagination (page/limit slices and
// {page, totalPages}) or, like the ERP's cursor form, without it (the rows changed after "since",
// up to "limit", and the last one's "updatedAt" as "nextSince"). Single answers are queued on
// postRoute() / getRoute().

#include "support/erp/FakeErpServer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <mutex>

namespace fakeerp {

class FakeErpClientesLojas {
public:
    using Hook = std::function<void(const LoggedRequest &request)>;
    struct Options {
        QString listKey = QStringLiteral("vinculos"); // or "clientesLojas"
        bool pagination = true;
        // Every answer gives the same "nextSince" and ignores "since" (a server stuck on a cursor).
        bool repeatCursor = false;
    };

    explicit FakeErpClientesLojas(FakeErpServer &erp);

    void setRows(const QJsonArray &rows, const Options &options);
    // Called on the server's thread before a POST is stored and answered.
    void setPostHook(Hook hook);
    // Every item of that branch is rejected with this reason from now on; an empty one ends it.
    void rejectBranch(qint64 codFilial, const QString &motivo);
    // The next POST is turned down as `kind` says, before anything is stored.
    void refuseNextPost(FakeErpServer::Refusal kind, const QString &message);
    // The n-th GET (from 1) gets this answer instead.
    void failGet(int requestNumber, ScriptedReply reply);
    // What the uploads left: one object per (client, branch), the last item sent for it.
    QJsonArray links() const;

    ScriptedLoopbackServer::Route &postRoute() { return post_; }
    ScriptedLoopbackServer::Route &getRoute() { return get_; }

private:
    struct Shared {
        mutable std::mutex mutex;
        QJsonArray rows;
        Options options;
        QMap<QString, QJsonObject> links;
        QMap<qint64, QString> rejections;
        Hook hook;
        QMap<int, ScriptedReply> getFailures;
        int gets = 0;
    };
    ScriptedLoopbackServer::Route &post_;
    ScriptedLoopbackServer::Route &get_;
    std::shared_ptr<Shared> shared_;
};

// A link row as the ERP lists it: client person id, branch code, active flag and change time.
QJsonObject vinculo(qint64 idPessoa, qint64 codFilial, const QJsonValue &ativo, const QString &updatedAt);

} // namespace fakeerp
