/*
 * Serves the upload and the listing of client-store links from one state block that the object and
 * both route handlers share through a shared_ptr, guarded by its mutex. Uploaded items go into a
 * map that links() reads back, while the GET handler answers from the rows given to setRows(), so
 * an uploaded link does not show up in a listing. The hook, the rejections and the GET failures
 * are looked up per request, so a test can change them between requests.
 */
#include "support/erp/FakeErpClientesLojas.h"

namespace fakeerp {

namespace {

using L = QLatin1StringView;

// A missing id or branch counts as -1: person 500001 with branch 2 and no remote id gives
// "500001/-1/2". The same person sent with a remote id is therefore a second link.
QString chave(const QJsonObject &item) {
    return QStringLiteral("%1/%2/%3")
        .arg(item.value(L("idPessoaHadrel")).toInteger(-1))
        .arg(item.value(L("idClienteRemoto")).toInteger(-1))
        .arg(item.value(L("codFilial")).toInteger(-1));
}

} // namespace

FakeErpClientesLojas::FakeErpClientesLojas(FakeErpServer &erp)
    : post_(erp.appRoute("POST", QStringLiteral("clientes-lojas/sync")))
    , get_(erp.appRoute("GET", QStringLiteral("clientes-lojas")))
    , shared_(std::make_shared<Shared>()) {
    post_.handle([shared = shared_](const LoggedRequest &request) {
        Hook hook;
        {
            // Copied out so that the hook runs with the mutex released: it may call links() or
            // rejectBranch() without deadlocking, and such a change already counts for this
            // request.
            std::lock_guard lock(shared->mutex);
            hook = shared->hook;
        }
        if (hook)
            hook(request);
        QJsonArray applied;
        QJsonArray rejected;
        std::lock_guard lock(shared->mutex);
        for (const QJsonValue &valor : request.jsonBody().value(L("items")).toArray()) {
            const QJsonObject item = valor.toObject();
            QJsonObject entrada{{QStringLiteral("codFilial"), item.value(L("codFilial"))}};
            for (const char *k : {"idPessoaHadrel", "idClienteRemoto"})
                if (item.contains(QLatin1String(k)))
                    entrada.insert(QLatin1String(k), item.value(QLatin1String(k)));
            const QString motivo = shared->rejections.value(item.value(L("codFilial")).toInteger(-1));
            if (!motivo.isEmpty()) {
                entrada.insert(QStringLiteral("motivo"), motivo);
                rejected.append(entrada);
                continue;
            }
            // A later item with the same key replaces the earlier one. A rejected item does not
            // get here, so a link stored before the rejection stays.
            shared->links.insert(chave(item), item);
            applied.append(entrada);
        }
        QJsonObject details{{QStringLiteral("applied"), applied}};
        if (!rejected.isEmpty())
            details.insert(QStringLiteral("rejected"), rejected);
        return FakeErpServer::okReply(QJsonObject{{QStringLiteral("details"), details}});
    });
    get_.handle([shared = shared_](const LoggedRequest &request) {
        std::lock_guard lock(shared->mutex);
        // The count rises before the lookup, so failed GETs count too and each number matches
        // once. It runs from construction, not from the failGet() call.
        if (const auto falha = shared->getFailures.constFind(++shared->gets);
            falha != shared->getFailures.constEnd())
            return *falha;
        const Options &o = shared->options;
        const int page = request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toInt();
        const int limit = request.queryValue(QStringLiteral("limit")).value_or(QStringLiteral("500")).toInt();
        const QString since = request.queryValue(QStringLiteral("since")).value_or(QString());
        QJsonObject data;
        if (o.pagination) {
            // Rounded up: 1001 rows at a limit of 500 give (1001 + 499) / 500 = 3 pages. No rows
            // still make one page.
            const int total = std::max<int>(1, (shared->rows.size() + limit - 1) / std::max(limit, 1));
            QJsonArray pagina;
            for (qsizetype i = qsizetype(page - 1) * limit;
                 i < shared->rows.size() && i < qsizetype(page) * limit; ++i)
                pagina.append(shared->rows[i]);
            data.insert(o.listKey, pagina);
            data.insert(QStringLiteral("pagination"),
                        QJsonObject{{QStringLiteral("page"), page}, {QStringLiteral("totalPages"), total}});
            return FakeErpServer::okReply(data);
        }
        QJsonArray pagina;
        for (const QJsonValue &row : std::as_const(shared->rows)) {
            if (pagina.size() >= limit)
                break;
            // Stamps are compared as text, so they need one sortable format, and the rows must be
            // in ascending order because the last one served becomes the cursor. A row stamped
            // exactly at "since" is left out.
            const QString stamp = row.toObject().value(L("updatedAt")).toString();
            if (o.repeatCursor || since.isEmpty() || stamp > since)
                pagina.append(row);
        }
        data.insert(o.listKey, pagina);
        if (o.repeatCursor)
            data.insert(QStringLiteral("nextSince"), QStringLiteral("cursor-fixo"));
        else if (!pagina.isEmpty())
            data.insert(QStringLiteral("nextSince"), pagina.last().toObject().value(L("updatedAt")));
        return FakeErpServer::okReply(data);
    });
}

void FakeErpClientesLojas::setRows(const QJsonArray &rows, const Options &options) {
    std::lock_guard lock(shared_->mutex);
    shared_->rows = rows;
    shared_->options = options;
}

void FakeErpClientesLojas::failGet(int requestNumber, ScriptedReply reply) {
    std::lock_guard lock(shared_->mutex);
    shared_->getFailures.insert(requestNumber, std::move(reply));
}

void FakeErpClientesLojas::rejectBranch(qint64 codFilial, const QString &motivo) {
    std::lock_guard lock(shared_->mutex);
    if (motivo.isEmpty())
        shared_->rejections.remove(codFilial);
    else
        shared_->rejections.insert(codFilial, motivo);
}

void FakeErpClientesLojas::refuseNextPost(FakeErpServer::Refusal kind, const QString &message) {
    post_.then(FakeErpServer::refusalReply(kind, message));
}

void FakeErpClientesLojas::setPostHook(Hook hook) {
    std::lock_guard lock(shared_->mutex);
    shared_->hook = std::move(hook);
}

QJsonArray FakeErpClientesLojas::links() const {
    std::lock_guard lock(shared_->mutex);
    QJsonArray lista;
    // Ordered by the key's text, not by arrival: person 10 comes before person 9.
    for (const QJsonObject &link : shared_->links)
        lista.append(link);
    return lista;
}

QJsonObject vinculo(qint64 idPessoa, qint64 codFilial, const QJsonValue &ativo, const QString &updatedAt) {
    QJsonObject row{{QStringLiteral("idPessoaHadrel"), idPessoa}, {QStringLiteral("codFilial"), codFilial}};
    // Only an undefined value drops the field; a JSON null is written as null.
    if (!ativo.isUndefined())
        row.insert(QStringLiteral("ativo"), ativo);
    if (!updatedAt.isEmpty())
        row.insert(QStringLiteral("updatedAt"), updatedAt);
    return row;
}

} // namespace fakeerp
